/*
 * Recognises PDF417 start and stop patterns in run widths and turns eight element widths into a
 * graded codeword value. Sums of neighbouring elements, rounded to modules, form a key for the
 * tables; when that gives no good match, up to seven slightly shifted 17-module grids are tried
 * and their results weighed against each other. The find functions collect bar and space sums,
 * Pdf417BarSpaceScale turns them into scales and decoding applies those, so the calls belong in
 * that order. All share the reader state in the context, where every match overwrites
 * CodewordErrorScore.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/codewords/codeword_tables.h"

namespace vistrel {
namespace {

// The first sum is 9 modules (class 7 in bits 27 to 29) and five sums are 2 (class 0), as in the
// start pattern 8 1 1 1 1 1 1 3.
constexpr int kStartKey = 0x38000000;
// Classes 6 0 2 2 0 0, which are the sums 8 2 4 4 2 2 of the stop pattern.
constexpr int kStopKey = 0x30480000;
constexpr int kKeyMask = 0x3FFFF000;
constexpr int kMaxCandidates = 10;

int ClusterIndex(int key) {
    const int e1 = (key >> 27) & 7, e2 = (key >> 24) & 7, e5 = (key >> 15) & 7, e6 = (key >> 12) & 7;
    // The offset of 2 in each class cancels out in the alternating sum. The remainder lies in
    // -8..8, and adding 18 makes it positive before the final modulo.
    const int c = ((e1 - e2 + e5 - e6) % 9 + 18) % 9;
    return c == 0 ? 0 : c == 3 ? 1 : c == 6 ? 2 : -1;
}

int Search(int cluster, int key) {
    const int32_t* t = Pdf417CodewordKeys.Keys[cluster];
    int lo = 0, hi = 928;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int k = t[mid] & kKeyMask;
        if (k == key) return t[mid] & 0xFFF;
        if (k < key) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// Key of seven edge sums given as module counts 2..9 (classes 0..7); 0 when one is outside.
int KeyFromSums(const int* sums) {
    int key = 0;
    for (int k = 0; k < 6; ++k) {
        if (sums[k] < 2 || sums[k] > 9) return 0;
        // A first sum of 9 gives 7 << 27. The seventh sum is not part of the key; LookUp compares
        // it separately.
        key |= (sums[k] - 2) << (27 - 3 * k);
    }
    return key;
}

void Scale(const CodewordReaderState& s, const int* w, int* scaled) {
    for (int i = 0; i < 8; ++i) scaled[i] = w[i] * ((i & 1) ? s.SpaceScale : s.BarScale);
}

// Value of a key: start and stop keys, then cluster, search and the pattern's last edge sum.
int LookUp(int key, int lastSum, int& cluster) {
    // Both keys are tested before the cluster because the stop key has remainder 6 and would
    // otherwise be searched as a codeword of that cluster.
    if (key == kStartKey) return kCodewordIsStart;
    if (key == kStopKey) return kCodewordIsStop;
    cluster = ClusterIndex(key);
    if (cluster < 0) return -1;
    const int v = Search(cluster, key);
    if (v < 0) return -1;
    const uint8_t* m = Pdf417CodewordKeys.Widths[cluster][v];
    // The first, third, fifth and seventh sums together cover all eight elements, so in a
    // 17-module pattern the seventh follows from the others. A mismatch means the rounded sums do
    // not add up to 17.
    return m[6] + m[7] == lastSum ? v : -1;
}

// One set of module counts tried by the grids.
struct GridCandidate {
    // value is -1 when the counts give no acceptable codeword. grid is the first grid that
    // produced these counts, occurrences how many did, and clean how many of those had fewer than
    // two near misses.
    int value, cluster, grade, score, nearMisses, clean, occurrences, grid;
    int counts[8];
};

}  // namespace

int Pdf417CheckStartPattern(EngineContext& ctx, const int* runs, int count) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    // Cleared first, so that each refusal below leaves -1 behind.
    s.StartPatternWidth = -1;
    if (count < 9) return 0;
    const int* w = runs + 1;
    int total = 0;
    for (int i = 0; i < 8; ++i) total += w[i];
    // Four, two and one modules in run units: a total of 170 gives f = 40, n2 = 20 and n1 = 10.
    // The first sum may be off by n2, the others by n1.
    const int f = (4 * total + 8) / 17, n2 = (f + 1) / 2, n1 = (f + 1) / 4;
    int e[7];
    for (int k = 0; k < 7; ++k) e[k] = w[k] + w[k + 1];
    if (e[1] <= 0) return 0;
    // Nominally 9 modules to 2, which is 45.
    const int ratio = e[0] * 10 / e[1];
    if (ratio < 35 || ratio > 55) return 0;
    if (std::abs(e[0] - (9 * total + 8) / 17) > n2) return 0;
    for (int k = 1; k <= 5; ++k)
        if (std::abs(e[k] - n2) > n1) return 0;
    if (std::abs(e[6] - f) > n1) return 0;
    s.StartPatternWidth = total;
    return 1;
}

namespace {

// The stop pattern in its own order s[0..8] (7 1 1 3 1 1 1 2 1 modules).
bool StopShape(const int* st) {
    // The first eight elements make up 17 modules; the ninth enters only through the last sum.
    int total = 0;
    for (int i = 0; i < 8; ++i) total += st[i];
    // Three quarters of a module. A total of 170 allows 7 either way around sums of 80, 20, 40,
    // 40, 20, 20, 30 and 30.
    const int t = 3 * total / 68;
    const int m8 = (8 * total + 8) / 17, m4 = (m8 + 1) / 2, m2 = (m4 + 1) / 2, m3 = (3 * total + 8) / 17;
    if (st[1] + st[2] <= 0) return false;
    const int ratio = (st[0] + st[1]) * 10 / (st[1] + st[2]);
    if (ratio < 30 || ratio > 50) return false;
    const int expect[8] = {m8, m2, m4, m4, m2, m2, m3, m3};
    for (int k = 0; k < 8; ++k)
        if (std::abs(st[k] + st[k + 1] - expect[k]) > t) return false;
    return true;
}

// A start pattern at w[0..7] for the searches: a wider first-edge ratio window.
bool StartShapeSearch(const int* w, int& total) {
    total = 0;
    for (int i = 0; i < 8; ++i) total += w[i];
    const int f = (4 * total + 8) / 17, n2 = (f + 1) / 2, n1 = (f + 1) / 4;
    int e[7];
    for (int k = 0; k < 7; ++k) e[k] = w[k] + w[k + 1];
    if (e[1] <= 0) return false;
    const int ratio = e[0] * 10 / e[1];
    if (ratio < 35 || ratio > 100) return false;
    // A ratio of 56 to 100 skips the nine-module test, so a first bar wider than nominal can pass
    // as long as the other sums hold.
    if (ratio <= 55 && std::abs(e[0] - (9 * total + 8) / 17) > n2) return false;
    for (int k = 1; k <= 5; ++k)
        if (std::abs(e[k] - n2) > n1) return false;
    return std::abs(e[6] - f) <= n1;
}

void AddStats(CodewordReaderState& s, const int* w, int n, int spaceModules) {
    // Once the bar sum has reached 65535 nothing more is added, which bounds the sums.
    if (s.BarSpaceStats[0] >= 65535) return;
    for (int i = 0; i < n; ++i) s.BarSpaceStats[(i & 1) ? 1 : 0] += w[i];
    // Both patterns have 11 bar modules, 8 1 1 1 and 7 1 1 1 1. Their spaces differ, 1 1 1 3
    // making 6 and 1 3 1 2 making 7, hence the parameter.
    s.BarSpaceStats[2] += 11;
    s.BarSpaceStats[3] += spaceModules;
}

}  // namespace

int Pdf417CheckStopPattern(EngineContext& ctx, const int* runs, int count) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    s.StopPatternWidth = -1;
    if (count < 10) return 0;
    int st[9];
    // The pattern is met from its far end: its 7-module bar is runs[9] and its closing bar
    // runs[1].
    for (int i = 0; i < 9; ++i) st[i] = runs[9 - i];
    if (!StopShape(st)) return 0;
    int total = 0;
    for (int i = 0; i < 9; ++i) total += st[i];
    s.StopPatternWidth = total;
    return 1;
}

int Pdf417FindStartPattern(EngineContext& ctx, const int* runs, int count, int& offset) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    // Steps of two keep runs[i + 1] on the same colour, and the bound leaves two runs beyond the
    // eight tested. The first match wins.
    for (int i = 0; i + 11 <= count; i += 2) {
        int total;
        if (!StartShapeSearch(runs + i + 1, total)) continue;
        s.StartPatternWidth = total;
        offset = i;
        AddStats(s, runs + i + 1, 8, 6);
        return 1;
    }
    s.StartPatternWidth = -1;
    return 0;
}

int Pdf417FindStopPattern(EngineContext& ctx, const int* runs, int count, int& offset) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    for (int i = 0; i + 11 <= count; i += 2) {
        int st[9];
        for (int k = 0; k < 9; ++k) st[k] = runs[i + 9 - k];
        if (!StopShape(st)) continue;
        int total = 0;
        for (int k = 0; k < 9; ++k) total += st[k];
        s.StopPatternWidth = total;
        offset = i;
        AddStats(s, st, 9, 7);
        return 1;
    }
    s.StopPatternWidth = -1;
    return 0;
}

void Pdf417BarSpaceScale(EngineContext& ctx) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    s.BarScale = s.SpaceScale = 10;
    // Without statistics both scales stay at 10, a factor of one.
    if (s.BarSpaceStats[2] <= 0 || s.BarSpaceStats[3] <= 0) return;
    const int b = s.BarSpaceStats[0] / s.BarSpaceStats[2];
    const int sp = s.BarSpaceStats[1] / s.BarSpaceStats[3];
    if (b <= 0 || sp <= 0) return;
    // The thinner kind is scaled up to the other: b = 12 and sp = 8 give a SpaceScale of 15, so a
    // one-module bar and a one-module space both become 120.
    if (b > sp) s.SpaceScale = 10 * b / sp;
    else if (sp > b) s.BarScale = 10 * sp / b;
}

int Pdf417MatchWidths(EngineContext& ctx, int value, int cluster, const int* scaled, const int* counts) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    s.CodewordErrorScore = 0;
    if (value < 0 || value > 928 || cluster < 0 || cluster > 2) return -1;
    const uint8_t* m = Pdf417CodewordKeys.Widths[cluster][value];
    if (counts)
        for (int i = 0; i < 8; ++i)
            if (counts[i] != m[i]) return -1;
    int t = 0;
    for (int i = 0; i < 8; ++i) t += scaled[i];
    if (t <= 0) return -1;
    // Bars and spaces separately must be ordered as their module widths are.
    bool ordered = true;
    for (int i = 0; i < 8 && ordered; ++i)
        for (int j = i + 2; j < 8; j += 2) {
            if (m[i] > m[j] && scaled[i] <= scaled[j]) ordered = false;
            if (m[i] < m[j] && scaled[i] >= scaled[j]) ordered = false;
            if (m[i] == m[j]) {
                const int64_t a = int64_t{scaled[i]} * 128, b = scaled[j];
                // Elements of equal module width may differ, but the earlier one must measure
                // about 0.2 to 1.8 times the later.
                if (a < 25 * b || a > 230 * b) ordered = false;
            }
        }
    // Limits in parts of a module: t = 1700 gives module 100, large 60, medium 50, small 20 and
    // slight 10.
    const int module = t / 17, large = t / 170 + t / 34, medium = t / 34, small = t / 85, slight = t / 170;
    int nLarge = 0, nMedium = 0, nSmall = 0, nSlight = 0;
    int64_t sum = 0;
    for (int i = 0; i < 8; ++i) {
        int measured = scaled[i], nominal = m[i];
        // Neighbours three or more modules apart are judged as one span, because a displaced edge
        // between them leaves their sum unchanged. Elements of 1 and 5 modules are compared with 6
        // together.
        if (i < 7 && std::abs(m[i] - m[i + 1]) >= 3) {
            measured += scaled[i + 1];
            nominal += m[i + 1];
            ++i;
        }
        const int dev = std::abs(measured - nominal * t / 17);
        if (dev >= module) return -1;
        if (dev >= large) ++nLarge;
        else if (dev >= medium) ++nMedium;
        else if (dev > small) ++nSmall;
        else if (dev > slight) ++nSlight;
        sum += dev;
    }
    int grade;
    // 20 / 128 of the total width is about 2.7 modules of summed deviation.
    if (sum * 128 / t >= 20 || nLarge > 0 || nMedium > 2) grade = 0;
    else if (nMedium > 0 || nSmall > 5) grade = 1;
    else if (nSmall >= 4) grade = 2;
    else if (nSmall >= 1) grade = 3;
    else grade = nSlight < 4 ? 5 : 4;
    if (!ordered && grade <= 2) {
        // The added 3000 marks a weak match whose widths are out of order; the fallback rules of
        // Pdf417DecodeCodeword test for it. From grade 3 up the order does not matter.
        sum += 3000;
        grade = 0;
    }
    // Capped because a line record stores the score in an int16_t.
    s.CodewordErrorScore = static_cast<int>(std::min<int64_t>(sum, 0x7fff));
    return grade;
}

// Tries the measured sums first and returns at once on a good grade. Otherwise each distinct set
// of module counts from the grids becomes a candidate, and rules (a) to (f) settle the weak ones.
// cluster is written only along with a codeword value, not for a start pattern, a stop pattern or
// a failure.
int Pdf417DecodeCodeword(EngineContext& ctx, int direction, const int* widths, int& cluster) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    int w[8];
    for (int i = 0; i < 8; ++i) w[i] = direction <= 0 ? widths[7 - i] : widths[i];
    int scaled[8];
    Scale(s, w, scaled);
    int total = 0;
    for (int i = 0; i < 8; ++i) total += w[i];
    s.CodewordQuality = 0;
    s.CodewordErrorScore = 0;
    if (total <= 0) return -1;

    // First stage: the edge key of the measured widths.
    int sums[7];
    bool inRange = true;
    for (int k = 0; k < 7; ++k) {
        // The seventh sum may reach 10 modules (a 6 and a 4 at the end): it is checked
        // against the pattern, not keyed.
        const int64_t e = int64_t{170} * (w[k] + w[k + 1]);
        // e / (10 * total) is the sum in modules, so the accepted range runs from 1.5 up to 9.5,
        // or to 10.5 for the seventh.
        if (e < int64_t{15} * total || e >= int64_t{k == 6 ? 105 : 95} * total) {
            inRange = false;
            break;
        }
        // Rounds to the nearest module: a sum of 36 in a total of 170 is 3.6 modules, and (6120 -
        // 2550) / 1700 = 2, plus 2, makes 4.
        sums[k] = static_cast<int>((e - int64_t{15} * total) / (int64_t{10} * total)) + 2;
    }
    int firstValue = -1, firstGrade = -1, firstScore = 0, firstCluster = -1;
    if (inRange) {
        s.LastEdgeSum = sums[6];
        const int key = KeyFromSums(sums);
        int c = -1;
        const int v = LookUp(key, sums[6], c);
        if (v == kCodewordIsStart || v == kCodewordIsStop) return v;
        if (v >= 0) {
            const int g = Pdf417MatchWidths(ctx, v, c, scaled, nullptr);
            // From samplingMode 3 up the value is taken at whatever grade, without trying the
            // grids.
            if (g >= 3 || ctx.Stacked.Symbol.samplingMode >= 3) {
                cluster = c;
                s.CodewordQuality = g;
                return v;
            }
            // A weak match is kept as a yardstick for the grids and as the last resort in rule
            // (f).
            if (g >= 0) {
                firstValue = v;
                firstGrade = g;
                firstScore = s.CodewordErrorScore;
                firstCluster = c;
            }
        }
    }

    // Module grids: 17 centres counted into the elements, unshifted then shifted.
    // Centres are in widths; e8 is an eighth of a module in widths.
    const int t16 = 16 * total;
    // 2176 is 16 * 17 * 8. Below a total of 136 the quotient is 0, and the minimum of 1 keeps the
    // shifted grids distinct.
    const int e8 = std::max(1, t16 / 2176);
    int ends[8];
    int acc = 0;
    for (int i = 0; i < 8; ++i) ends[i] = (acc += w[i]);
    int centres[17];  // of the unshifted grid, rising with k
    // Half a module plus k modules: a total of 170 gives 5, 15 and so on up to 165.
    for (int k = 0; k < 17; ++k) centres[k] = (t16 / 34 + k * t16 / 17) / 16;
    // A centre lies in the first element it does not reach the end of (the last when none):
    // the centres rise, so the search for the next goes on from there. A near miss lies
    // within an eighth of a module past an element's start or before its end (the outer ends
    // of the first and last elements excepted).
    int stop[8], nearStart[8], nearEnd[8];
    for (int el = 0; el < 8; ++el) {
        // INT_MAX ends the search at the last element, so el stays below 8 even for a centre
        // shifted past the end.
        stop[el] = el < 7 ? ends[el] : INT_MAX;
        nearStart[el] = el > 0 ? ends[el - 1] + e8 : INT_MIN;
        nearEnd[el] = el < 7 ? ends[el] - e8 : INT_MAX;
    }
    GridCandidate cand[kMaxCandidates];
    int nCand = 0;
    int bestGrade = -1, leastScore = 0x7fff;
    bool anyGrade = firstGrade >= 0;
    int gridValue[7];
    int gridCand[7];
    int grids = 0;
    // Later matches overwrite CodewordErrorScore, so the chosen candidate's own score is put back
    // here.
    auto finish = [&](int v, int c, int q, int score) {
        cluster = c;
        s.CodewordQuality = q;
        s.CodewordErrorScore = score;
        return v;
    };
    const int shifts[7] = {0, 1, -1, 2, -2, 3, -3};
    for (int g = 0; g < 7; ++g) {
        const int shift = shifts[g] * e8;
        // With a total of 34 a module is 2 and e8 is 1, so the grids 0, 1 and -1 run and the shift
        // of 2 ends the loop.
        if (std::abs(shift) * 34 > total) break;  // beyond half a module
        // A decoded candidate without a rival after three grids goes straight to the rules below.
        if (g == 3 && nCand == 1 && cand[0].value >= 0) break;
        int counts[8] = {};
        int near = 0;
        bool ok = true;
        for (int k = 0, el = 0; k < 17; ++k) {
            const int c = centres[k] + shift;
            while (c >= stop[el]) ++el;
            ++counts[el];
            near += (c < nearStart[el]) + (c >= nearEnd[el]);
        }
        for (int i = 0; i < 8; ++i)
            if (counts[i] == 0) ok = false;
        int value = -1, cl = -1, grade = -1, score = 0;
        if (ok) {
            int gs[7];
            for (int k = 0; k < 7; ++k) {
                gs[k] = counts[k] + counts[k + 1];
                if (gs[k] < 2 || gs[k] > (k == 6 ? 10 : 9)) ok = false;
            }
            if (ok) {
                const int key = KeyFromSums(gs);
                const int v = LookUp(key, gs[6], cl);
                if (v == kCodewordIsStart || v == kCodewordIsStop) return v;
                if (v >= 0) {
                    // Passing counts demands that the whole pattern equals the grid's counts, not
                    // only the sums in the key.
                    grade = Pdf417MatchWidths(ctx, v, cl, scaled, counts);
                    score = s.CodewordErrorScore;
                    if (grade >= 0) value = v;
                }
            }
        }
        // Unusable grids are recorded too, as -1, so that index g keeps meaning grid g for rules
        // (b) and (d).
        gridValue[grids] = value;
        gridCand[grids] = -1;
        ++grids;
        if (!ok) continue;
        if (g == 0) {
            if (grade > 2) return finish(value, cl, grade, score);
            // Unshifted, a grade of 1 or 2 is enough when no centre is near an edge and it beats
            // the first stage.
            if (grade >= 1 && firstGrade < grade && near == 0) return finish(value, cl, grade, score);
        }
        // The candidate of this set of counts.
        int ci = -1;
        // Candidates are told apart by their counts, so one value found in two clusters makes two
        // candidates.
        for (int i = 0; i < nCand; ++i)
            if (std::equal(counts, counts + 8, cand[i].counts)) ci = i;
        if (ci < 0) {
            if (nCand == kMaxCandidates) return -1;
            ci = nCand++;
            GridCandidate& n = cand[ci];
            n = GridCandidate{value, cl, grade, score, 0, 0, 0, g, {}};
            std::copy(counts, counts + 8, n.counts);
        }
        GridCandidate& cd = cand[ci];
        gridCand[grids - 1] = ci;
        cd.nearMisses += near;
        cd.occurrences += 1;
        if (value >= 0 && near < 2) cd.clean += 1;
        if (grade >= 0) anyGrade = true;
        if (g == 0) {
            if (grade >= 0) {
                bestGrade = grade;
                leastScore = score;
            }
            continue;
        }
        if (grade > 2) return finish(value, cl, grade, score);
        if (grade >= 0) {
            const bool beats = grade > bestGrade || (grade == bestGrade && score <= leastScore);
            bool onlyDecoding = true;
            int othersMax = 0;
            for (int i = 0; i < nCand; ++i) {
                if (i == ci || cand[i].value < 0) continue;
                if (cand[i].value != value) onlyDecoding = false;
                if (cand[i].value != value) othersMax = std::max(othersMax, cand[i].occurrences);
            }
            // A weak shifted grid wins early only without near misses, when it is no worse than
            // earlier grids and either repeats the first-stage value or outgrades it. Any other
            // value seen must trail by at least two occurrences.
            if (beats && near == 0 && (value == firstValue || grade > firstGrade) &&
                (onlyDecoding || cd.occurrences >= othersMax + 2))
                return finish(value, cl, grade, score);
            if (grade > bestGrade || (grade == bestGrade && score < leastScore)) {
                bestGrade = std::max(bestGrade, grade);
                leastScore = std::min(leastScore, score);
            }
        }
    }

    // (a) nothing graded.
    if (!anyGrade) return -1;
    // (b) the unshifted grid and the first two shifted grids agree.
    if (grids >= 3 && gridValue[0] >= 0 && gridValue[0] == gridValue[1] && gridValue[1] == gridValue[2]) {
        const GridCandidate& c = cand[gridCand[0]];
        // Agreement of three grids outweighs the order of the widths, so that penalty is taken off
        // again.
        int score = c.score > 3000 ? c.score - 3000 : c.score;
        return finish(c.value, c.cluster, std::max(c.grade, 2), score);
    }
    // (c) a value seen often with few near misses.
    for (int i = 0; i < nCand; ++i)
        if (cand[i].value >= 0 && cand[i].occurrences > 3 && cand[i].nearMisses < 2 * cand[i].occurrences)
            return finish(cand[i].value, cand[i].cluster, std::max(cand[i].grade, 3), cand[i].score);
    // (d) the first-stage value when the grids back it.
    if (firstValue >= 0) {
        int mostClean = -1;
        for (int i = 0; i < nCand; ++i)
            if (cand[i].value >= 0 && (mostClean < 0 || cand[i].clean > cand[mostClean].clean)) mostClean = i;
        for (int i = 0; i < nCand; ++i) {
            if (cand[i].value != firstValue) continue;
            const bool trusted = cand[i].clean > 2 || i == mostClean;
            for (int g = 0; g < grids; ++g) {
                if (gridCand[g] != i) continue;
                // Few near misses help only a candidate that one of the first three grids
                // produced.
                const bool fewNear = cand[i].nearMisses < 4 && g < 3;
                if ((trusted || fewNear) && cand[i].score < 3000)
                    return finish(cand[i].value, cand[i].cluster, cand[i].grade, cand[i].score);
            }
        }
    }
    // (e) the candidates of the best grade.
    if (bestGrade >= 0) {
        // -2 means no candidate seen yet, -1 that candidates of the best grade name different
        // values.
        int agreed = -2, pick = -1;
        for (int i = 0; i < nCand; ++i) {
            if (cand[i].value < 0 || cand[i].grade != bestGrade) continue;
            if (agreed == -2) {
                agreed = cand[i].value;
                pick = i;
            } else if (agreed != cand[i].value) {
                agreed = -1;
            }
        }
        if (agreed >= 0) {
            const GridCandidate& c = cand[pick];
            bool refuse = false;
            if (c.grade < 2) {
                bool otherClean = false;
                for (int i = 0; i < nCand; ++i)
                    if (cand[i].value >= 0 && cand[i].value != c.value && cand[i].clean > 1) otherClean = true;
                // A weak pick is refused when another value was clean in two or more grids and the
                // pick was never clean or first appeared after the second grid.
                if (otherClean && (c.clean == 0 || c.grid > 1)) refuse = true;
            }
            if (refuse) return -1;
            // A pick with the order penalty is not returned here but falls through to (f).
            if (c.score < 3000) return finish(c.value, c.cluster, c.grade, c.score);
        } else if (agreed == -1) {
            // On disagreement the candidate with strictly the most clean grids wins, whatever its
            // grade; a tie clears single.
            int top = -1;
            bool single = false;
            for (int i = 0; i < nCand; ++i) {
                if (cand[i].value < 0) continue;
                if (top < 0 || cand[i].clean > cand[top].clean) {
                    top = i;
                    single = true;
                } else if (cand[i].clean == cand[top].clean) {
                    single = false;
                }
            }
            if (top >= 0 && single && cand[top].score < 3000)
                return finish(cand[top].value, cand[top].cluster, cand[top].grade, cand[top].score);
            // Next the lowest score within the best grade decides, provided its holders name one
            // value. The result is reported with quality 0.
            int value = -2, pickLeast = -1;
            for (int i = 0; i < nCand; ++i) {
                if (cand[i].value < 0 || cand[i].grade != bestGrade || cand[i].score > leastScore) continue;
                if (value == -2) {
                    value = cand[i].value;
                    pickLeast = i;
                } else if (value != cand[i].value) {
                    value = -1;
                }
            }
            if (value >= 0 && cand[pickLeast].score < 3000)
                return finish(value, cand[pickLeast].cluster, 0, cand[pickLeast].score);
            return -1;
        }
    }
    // (f) the first stage.
    if (firstValue >= 0 && firstScore < 3000) return finish(firstValue, firstCluster, firstGrade, firstScore);
    return -1;
}

}  // namespace vistrel
