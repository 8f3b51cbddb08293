// The edge extraction against a plain per-sample reference: the profile statistics, the quiet
// zones and the slope-extremum walk written as one straight loop each, on random and crafted
// profiles under every mode and the settings the walk reads; and the statistics and quiet
// zones alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// b is the mean amplitude, and 0 marks a profile without usable statistics. left and right count
// from the start of the profile; right is one past its peak sample, or the length if there is
// none.
struct Levels {
    int b = 0, contrast = 0, imbalance = 0, dark = 0, light = 0, runs = 0, largest = 0;
    int left = 0, right = 0, leftNoise = 0, rightNoise = 0;
};

// A run goes from one turn to the next and is closed only when the slope changes sign, so plateaus
// do not end it and the run still open at the end is not counted. Runs below 15 are left out of
// the mean but still compete for the largest.
int ReferenceStatistics(const std::vector<uint8_t>& s, std::vector<int>& D, Levels& l) {
    const int n = static_cast<int>(s.size());
    D.assign(n, 0);
    // Starting as rising from s[0] means that a profile which begins with a fall first closes a
    // rise of 0. That rise is not counted, but it does enter s[0] as a peak level.
    bool rising = true;
    int runStart = s[0], highest = 0, lowest = 255, big = 0, rises = 0, falls = 0;
    int64_t sum = 0, afterPeaks = 0, afterValleys = 0;
    for (int k = 1; k < n; ++k) {
        const int d = s[k] - s[k - 1];
        D[k] = d;
        if (rising && d < 0) {
            const int rise = s[k - 1] - runStart;
            runStart = s[k - 1];
            highest = std::max(highest, runStart);
            if (rise >= 15) ++rises, sum += rise, afterPeaks += s[k];
            big = std::max(big, rise);
            rising = false;
        } else if (!rising && d > 0) {
            const int fall = runStart - s[k - 1];
            runStart = s[k - 1];
            lowest = std::min(lowest, runStart);
            if (fall >= 15) ++falls, sum += fall, afterValleys += s[k];
            big = std::max(big, fall);
            rising = true;
        }
    }
    // Besides asking for four runs, this keeps the two divisions by rises and falls below from
    // dividing by zero. On this return l is left as it was.
    if (rises + falls < 4 || rises == 0 || falls == 0) return 0;
    const int range = highest - lowest;
    l.contrast = static_cast<int>(afterPeaks / rises - afterValleys / falls);
    l.imbalance = std::abs(rises - falls);
    // The dark and light limits lie an eighth of the range inside the extremes: peaks at 210 and
    // valleys at 40 give 170 >> 3 = 21, so 61 and 189.
    l.dark = lowest + (range >> 3);
    l.light = highest - (range >> 3);
    l.runs = rises + falls;
    l.largest = big;
    return static_cast<int>(sum / l.runs);
}

// The peak index (counted from the start, or from the end when reversed) of the first fall
// of at least 15 whose 4-sample means differ by at least 7; -1 when none.
int ReferenceFirstFall(const std::vector<uint8_t>& p, bool reversed, int& noise) {
    const int n = static_cast<int>(p.size());
    auto at = [&](int i) {
        // The clamp repeats the end samples, so that the mean can reach two samples before k and
        // one after it at either end.
        i = std::clamp(i, 0, n - 1);
        return static_cast<int>(p[reversed ? n - 1 - i : i]);
    };
    auto mean = [&](int k) { return (at(k - 2) + at(k - 1) + at(k) + at(k + 1)) / 4; };
    noise = 0;
    bool rising = true, first = true;
    int peak = at(0), peakIndex = 0, peakMean = peak;
    for (int k = 1; k < n; ++k) {
        const int d = at(k) - at(k - 1);
        if (rising && d < 0) {
            peak = at(k - 1), peakIndex = k - 1, peakMean = mean(k), rising = false;
        } else if (!rising && d > 0) {
            const int fall = peak - at(k - 1);
            // A fall is judged when the slope turns up again, so one that is still open at the end
            // of the profile yields -1. Comparing the means rejects deep but narrow dips.
            if (fall >= 15 && peakMean - mean(k) >= 7) return peakIndex;
            // Rejected falls raise the noise level, except the first one, which is passed over.
            if (!first && fall > noise) noise = fall;
            first = false;
            rising = true;
        }
    }
    return -1;
}

// Unlike ReferenceFirstFall, this tests the depth at every sample, so a fall still open at the end
// counts too. Any small rise starts a new peak: in 200, 190, 191, 60 the last fall is measured
// from 191 at index 2.
int ReferenceDeepFall(const std::vector<uint8_t>& p, bool reversed, int amplitude) {
    const int n = static_cast<int>(p.size());
    auto at = [&](int i) { return static_cast<int>(p[reversed ? n - 1 - i : i]); };
    int peak = at(0), peakIndex = 0;
    bool rising = true;
    for (int i = 1; i < n; ++i) {
        if (rising && at(i) < at(i - 1)) peak = at(i - 1), peakIndex = i - 1, rising = false;
        else if (!rising && at(i) > at(i - 1)) rising = true;
        if (!rising && peak - at(i) >= amplitude) return peakIndex;
    }
    return -1;
}

// A floor of 256 means that no floor applies.
struct Settings {
    int stacked = 0, lineKind = 0, floor = 256;
};

// clean stays -1 when the walk gives up before judging the profile, or is not run at all. widths
// is cut to count before comparing, so what a failed walk left behind does not matter.
struct Result {
    std::vector<int> widths;
    int count = 0, mean = 0, clean = -1;
    bool operator==(const Result& o) const {
        return count == o.count && mean == o.mean && clean == o.clean && widths == o.widths;
    }
};

// One walk of the slope extrema from `start` to `end`, every sample in turn.
int ReferenceWalk(const Settings& set, int mode, const std::vector<uint8_t>& s, const std::vector<int>& D,
                  const Levels& lv, std::vector<int>& widths, int capacity, int& cleanOut) {
    const int length = static_cast<int>(s.size());
    const bool both = mode == kEdgesBothQuietZones;
    const bool leftZone = both || mode == kEdgesLeftQuietZone;
    const bool rightZone = both || mode == kEdgesRightQuietZone;
    const int start = leftZone ? lv.left : 0;
    // right equals the length when no zone was found, which would be one past the last slope.
    const int end = rightZone ? std::min(lv.right, length - 1) : length - 1;
    const int m0 = both ? std::max(lv.leftNoise, lv.rightNoise)
                        : leftZone ? lv.leftNoise : rightZone ? lv.rightNoise : 10;
    // A left zone needs at least 5 samples before its peak, and the first sample must not lie
    // below the midpoint of the peak and the dark limit: with 200 and 68, s[0] must be at least
    // 134. A zone that was not found has left = 0 and fails here.
    if (leftZone && (start <= 4 || 2 * s[0] < s[start] + lv.dark)) return 0;
    // The division is valid because a non-zero mean amplitude implies at least four runs. Sharp
    // edges give a low or negative contrast and so do not count as clean; blurred ones do better,
    // as the sample after a peak is still light.
    const bool clean = !((set.stacked && set.lineKind) || (end - start) / lv.runs < 4 || lv.contrast < lv.b / 2 ||
                         lv.imbalance > 5);
    cleanOut = clean;
    const int b = lv.b;
    int T;
    if (b <= 9) T = b / 2;
    else if (clean) {
        const bool flat = lv.largest < 2 * b;
        // T is the grey difference a turn must exceed to count. With b = 60 and largest = 200 the
        // profile is not flat, 200 / 8 = 25 is compared with m0 = 10, and T becomes 200 / 10 = 20.
        // As the test uses an eighth and the result a tenth, T can end up slightly below m0.
        T = (flat ? b / 6 : lv.largest / 8) >= m0 ? (flat ? b / 6 : lv.largest / 10) : m0;
    } else
        T = b < 40 ? 3 : b < 60 ? 5 : b < 80 ? 10 : b < 120 ? 15 : 20;
    if (set.stacked && set.floor != 256 && T < set.floor) T = set.floor;

    auto slope = [&](int i) { return i < 0 || i >= length ? 0 : D[i]; };
    // Finds where the change of slope crosses zero, in 1/16 sample. With slopes -20, -80, -40 up
    // to k, c = 40 and f = 40 + 60 = 100, so 40 * 32 / 100 = 12, (12 + 1) >> 1 = 6 and the edge
    // lies at 16 * k - 6.
    auto position = [&](int k) {
        const int c = slope(k) - slope(k - 1), f = c - (slope(k - 1) - slope(k - 2));
        return c == 0 || f == 0 ? 16 * k : 16 * k - ((c * 32 / f + 1) >> 1);
    };
    // Looks past zero slopes to the next real one, so a plateau between a rise and a fall gives a
    // single turn, at its first sample. Past the end the answer is false, so a fall followed by a
    // plateau to the end still counts as a turn.
    auto negative = [&](int i) {
        while (i < length && D[i] == 0) ++i;
        return i < length && D[i] < 0;
    };
    int u = 0, n = 0, parity = 0, a1 = 0, a2 = 512, a3 = 512, a4 = 512;
    auto place = [&](int p) {
        // Two slots stay free for the closing widths. A full list makes the whole walk return 0
        // instead of a shortened list.
        if (n >= capacity - 2) return false;
        widths[n++] = p - u, u = p, parity ^= 1, a4 = a3, a3 = a2, a2 = a1;
        return true;
    };
    auto remove = [&]() {
        if (--n < 0) return false;
        // Undoes place: the edge position, the parity and the strengths step back by one edge, so
        // that a following place leaves a consistent history. a4 keeps its value, as nothing older
        // is stored.
        parity ^= 1, a2 = a3, a3 = a4, u -= widths[n];
        return true;
    };
    // Parity 0 stands for a light element. A profile that begins dark gets an artificial edge at
    // its first sample, so that the list still starts with a light width.
    const bool darkStart = !leftZone && 2 * s[start] < lv.dark + lv.light && 2 * s[start + 1] < lv.dark + lv.light;
    if (darkStart && !place(16 * start + 16)) return 0;
    // Level starts 255 below black, so that the first turn is far from it.
    int kind = 0, level = -255;  // kind: 0 none, 1 minimum, 2 maximum
    int lastExtreme = start, previousExtreme = start, parityAtExtreme = 0, lastSlopeExtremum = -1, cPrev = 0;
    bool f0 = true, pending = false;
    for (int k = start + 1; k <= end; ++k) {
        const int g = s[k - 1];
        int m = g;
        if (negative(k - 1) != negative(k)) {
            // A ripple inside the dark range after a minimum, or inside the light range after a
            // maximum, is no new extreme. m = -1 records that for the edge rules below.
            if ((kind == 1 && g <= lv.dark && g > level) || (kind == 2 && g >= lv.light && g < level)) {
                m = -1;
            } else if (std::abs(level - g) > T) {
                bool repeated = false;
                if (kind == 0) {
                    kind = negative(k) ? 2 : 1;
                } else if (kind == 2 && g > level) {
                    // A higher maximum replaces the last one, so an edge placed since then
                    // belonged to a dip that did not count and is taken back.
                    repeated = true;
                    if (!f0 && !remove()) return 0;
                } else if (kind == 1 && g < level) {
                    repeated = true;
                    if (!f0 && parityAtExtreme == 1 && !remove()) return 0;
                } else {
                    kind = 3 - kind;
                }
                // f0 still describes the previous extreme here: true means no edge has been placed
                // since it. Two opposite extremes with no edge between them need one, hence
                // pending. It must be worked out before the next line sets f0 again.
                pending = !repeated && f0 && (leftZone || n > 0);
                level = g, previousExtreme = lastExtreme, lastExtreme = k, parityAtExtreme = parity, f0 = true;
            } else {
                level = kind == 2 ? std::max(level, g) : std::min(level, g);
                m = -1;
            }
        }
        const int c = D[k] - D[k - 1];
        const int cp = cPrev;
        cPrev = c;
        // The slope keeps changing in the same direction, so k is no slope extremum. A pending
        // edge is now placed at the last slope extremum if that lies between the two extremes; a1
        // still holds its strength.
        if (c != 0 && (cp == 0 || (c > 0) == (cp > 0))) {
            if (pending && lastSlopeExtremum > previousExtreme && lastSlopeExtremum < lastExtreme) {
                if (!place(position(lastSlopeExtremum))) return 0;
                pending = false, f0 = false;
            }
            continue;
        }
        lastSlopeExtremum = k;
        a1 = std::abs(D[k - 1]);
        if (!pending && a1 <= 7 && std::abs(D[k]) <= 7) continue;
        // In a light element the next edge must be a fall, in a dark one a rise.
        const bool agrees = parity == 0 ? D[k - 1] <= 0 : D[k - 1] >= 0;
        int removals = 0;
        bool doPlace = false, flip = false;
        if (!agrees && k == lastExtreme) {
            // A slope that does not agree has the direction of the last edge, so it can only take
            // that edge's place, and only if it is steeper.
            if (a1 > a2) removals = 1, doPlace = true;
        } else if (!f0) {
            // A slope in the expected direction that is steeper than the edge two back replaces
            // the last two edges, which then count as a disturbance.
            if (agrees && D[k - 1] != 0 && a1 > a3 && m >= 0) removals = 2, doPlace = true, flip = true;
            else if (!agrees && a1 > a2) removals = 1, doPlace = true;
        } else if (pending || (agrees && (m >= 0 || !clean))) {
            doPlace = true;
        } else if (!(m <= 0 || (parity == 0 ? g <= level : g >= level) || a2 >= a1)) {
            removals = 1, doPlace = true, flip = true;
        }
        if (!doPlace) continue;
        // Removals come first, since place measures its width from the edge that is then last.
        for (int r = 0; r < removals; ++r)
            if (!remove()) return 0;
        if (flip && kind != 0) kind = 3 - kind;
        const bool wasPending = pending;
        if (!place(c == 0 ? 16 * k : position(k))) return 0;
        pending = false;
        // An edge at the extreme itself closes the stretch before it, so f0 stays true and the
        // stretch after it can still ask for its own edge.
        if (k == lastExtreme) {
            if (wasPending) parityAtExtreme = parity;
        } else {
            f0 = false;
        }
    }
    // n and parity change together, so a finished list has an odd length, with a light width first
    // and last. If the profile ends dark, the last 16 units become that light width: with 42
    // samples and u = 624 the tail is 32 and 16.
    if (parity == 1 && end + 1 >= length) {
        if (n >= capacity - 1) return 0;
        const int w = length * 16 - u - 16;
        widths[n++] = w == 0 ? 1 : w;
        widths[n++] = 16;
    } else {
        if (parity == 1) {
            const int k = end + 1;
            const int c = slope(k) - slope(k - 1), cp = slope(k - 1) - slope(k - 2);
            // The right zone stops before the last sample, so the open dark element is closed just
            // after it, at the interpolated position if the slope has an extremum there.
            if (!place((c > 0 && cp < 0) || (c < 0 && cp > 0) ? position(k) : 16 * k)) return 0;
        }
        if (n >= capacity) return 0;
        const int w = length * 16 - u;
        // A width of 0 is raised to 1.
        widths[n++] = w == 0 ? 1 : w;
    }
    // Gives the artificial first element back to the bar: 16 and 48 become 1 and 63, with the same
    // sum.
    if (darkStart && n >= 2 && widths[0] == 16 * start + 16) widths[1] += widths[0] - 1, widths[0] = 1;
    return n;
}

Result ReferenceExtract(const Settings& set, int mode, const std::vector<uint8_t>& s, int capacity) {
    Result r;
    const int length = static_cast<int>(s.size());
    std::vector<int> D;
    Levels lv;
    lv.b = ReferenceStatistics(s, D, lv);
    if (lv.b == 0) return r;
    r.widths.assign(capacity, 0);
    r.mean = lv.b;
    int peak = ReferenceFirstFall(s, false, lv.leftNoise);
    lv.left = peak < 0 ? 0 : peak;
    peak = ReferenceFirstFall(s, true, lv.rightNoise);
    // peak counts from the end, so length - peak is one past the peak sample: with 56 samples and
    // peak 9 the sample is 46 and right is 47.
    lv.right = peak < 0 ? length : length - peak;
    int first = mode == kEdgesRightQuietZoneElseNone ? kEdgesRightQuietZone : mode;
    if (mode == kEdgesQuietZonesElseNone || mode == kEdgesQuietZonesUnlessDeepFall) {
        first = kEdgesBothQuietZones;
        if (mode == kEdgesQuietZonesUnlessDeepFall) {
            const int deep = std::max(15, lv.b);
            // A side loses its quiet zone when its noise reaches the mean amplitude and a deep
            // fall starts beyond sample 4. Losing the left zone leaves the mode that uses only the
            // right one, and the other way round.
            const bool left = lv.leftNoise >= lv.b && ReferenceDeepFall(s, false, deep) > 4;
            const bool right = lv.rightNoise >= lv.b && ReferenceDeepFall(s, true, deep) > 4;
            first = left ? (right ? kEdgesNoQuietZone : kEdgesRightQuietZone)
                         : (right ? kEdgesLeftQuietZone : kEdgesBothQuietZones);
        }
    }
    r.count = ReferenceWalk(set, first, s, D, lv, r.widths, capacity, r.clean);
    // first differs from mode only for the modes with a fallback, so the plain modes get a single
    // walk.
    if (r.count == 0 && first != mode)
        r.count = ReferenceWalk(set, kEdgesNoQuietZone, s, D, lv, r.widths, capacity, r.clean);
    r.widths.resize(r.count);
    return r;
}

// Profile families, drawn from a seed.
struct Family {
    const char* name;
    std::vector<uint8_t> (*make)(uint32_t seed);
};

// The product wraps modulo 2^32, which is well defined for unsigned values. The low 8 bits are
// dropped because in such a generator they repeat after short periods.
uint32_t Next(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// A random walk of small steps, many of them 0 (plateaus at every level).
std::vector<uint8_t> Noise(uint32_t seed) {
    std::vector<uint8_t> p(20 + Next(seed) % 300);
    int v = 40 + Next(seed) % 180;
    for (auto& x : p) {
        // Without the cast to int, subtracting 6 from a smaller unsigned remainder would wrap to a
        // huge value.
        v = std::clamp(v + static_cast<int>(Next(seed) % 13) - 6, 0, 255);
        x = static_cast<uint8_t>(v);
    }
    return p;
}

// Bars and spaces of 1 to 8 samples between light margins, noisy and sometimes blurred.
std::vector<uint8_t> Bars(uint32_t seed) {
    std::vector<int> v(Next(seed) % 20, 210);
    const int runs = 4 + Next(seed) % 40;
    for (int r = 0; r < runs; ++r) v.insert(v.end(), 1 + Next(seed) % 8, r % 2 == 0 ? 40 : 210);
    v.insert(v.end(), Next(seed) % 20, 210);
    for (int& x : v) x += static_cast<int>(Next(seed) % 31) - 15;
    // Up to two passes work in place, so v[k - 1] is already smoothed when v[k] is computed and
    // the blur leans to one side.
    for (int b = Next(seed) % 3; b > 0; --b)
        for (size_t k = 1; k + 1 < v.size(); ++k) v[k] = (v[k - 1] + 2 * v[k] + v[k + 1] + 2) / 4;
    std::vector<uint8_t> p;
    for (int x : v) p.push_back(static_cast<uint8_t>(std::clamp(x, 0, 255)));
    return p;
}

// Large jumps of any size: textures and the image border.
std::vector<uint8_t> Texture(uint32_t seed) {
    std::vector<uint8_t> p(8 + Next(seed) % 200);
    int v = Next(seed) % 256;
    for (auto& x : p) {
        if (Next(seed) % 3 == 0) v = Next(seed) % 256;
        x = static_cast<uint8_t>(v);
    }
    return p;
}

// Crafted: flat, two samples, ramps, one bar, profiles ending on a plateau or a fall.
std::vector<uint8_t> Crafted(uint32_t seed) {
    // Cases 0 to 6 give the same profile for each seed; only the default case varies with it.
    switch (seed % 8) {
    case 0: return std::vector<uint8_t>(40, 128);
    case 1: return {10, 200};
    case 2: {
        std::vector<uint8_t> p;
        for (int i = 0; i < 60; ++i) p.push_back(static_cast<uint8_t>(4 * i));
        return p;
    }
    case 3: return {200, 200, 200, 200, 200, 200, 30, 30, 30, 200, 200, 200, 200, 200, 200};
    // Ends inside a bar, which leads to the tail for a profile that ends dark.
    case 4: return {200, 200, 200, 200, 200, 200, 30, 30, 200, 200, 30, 30, 200, 200, 30, 30, 30, 30};
    // Starts at 30, below the midpoint of the limits 51 and 179, so modes without a left zone need
    // the artificial first edge.
    case 5: return {30, 30, 200, 200, 30, 30, 200, 200, 30, 30, 200, 200, 200, 200, 200, 200, 200};
    case 6: return {200, 200, 200, 200, 200, 200, 30, 200, 30, 200, 30, 200, 30, 200, 200, 200, 200, 90};
    default: {
        std::vector<uint8_t> p = Bars(seed);
        p.insert(p.end(), 30, p.back());
        return p;
    }
    }
}

class ExtractLineEdgesAgainstReference : public ::testing::TestWithParam<Family> {};

TEST_P(ExtractLineEdgesAgainstReference, WidthsLevelsAndFlags) {
    // In turn: neutral settings; a stacked reading with a line kind, which is not clean; a floor
    // that lifts T to 40; and a line kind alone, which must change nothing.
    const Settings settings[] = {{0, 0, 256}, {1, 1, 256}, {1, 0, 40}, {0, 2, 256}};
    TestImage img(400, 8);
    EngineContext& ctx = img.ctx();
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const std::vector<uint8_t> s = GetParam().make(seed);
        const int length = static_cast<int>(s.size());
        // The loop relies on the modes having consecutive values. The second capacity, 9, makes
        // longer lists fail for want of room.
        for (int mode = kEdgesBothQuietZones; mode <= kEdgesRightQuietZoneElseNone; ++mode)
            for (const Settings& set : settings)
                for (const int capacity : {length + 2, 9}) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(mode) + " stacked " +
                                 std::to_string(set.stacked) + " kind " + std::to_string(set.lineKind) +
                                 " capacity " + std::to_string(capacity));
                    ctx.Stacked.StackedReadingFlag = set.stacked;
                    ctx.Linear.LinearLineKind = set.lineKind;
                    ctx.Stacked.StackedEdgeFloor = set.floor;
                    // Set before each call, so that a value left by the previous mode cannot pass
                    // for a result.
                    ctx.Profile.Clean = -1;
                    Result got;
                    got.widths.assign(capacity, 0);
                    got.count = ExtractLineEdges(ctx, mode, s.data(), length, got.widths.data(), capacity);
                    // A negative count must not turn into a huge size; it then shows up as a
                    // mismatch below.
                    got.widths.resize(std::max(got.count, 0));
                    got.mean = ctx.Profile.MeanAmplitude;
                    got.clean = ctx.Profile.Clean;
                    const Result want = ReferenceExtract(set, mode, s, capacity);
                    ASSERT_TRUE(got == want) << "count " << got.count << " / " << want.count << " mean " << got.mean << " / " << want.mean << " clean " << got.clean << " / " << want.clean;
                }
    }
}

// The statistics and both quiet-zone searches alone, on the same profiles.
TEST_P(ExtractLineEdgesAgainstReference, StatisticsAndQuietZones) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<uint8_t> s = GetParam().make(seed);
        const int length = static_cast<int>(s.size());
        // The filler 99 exposes slopes that were not written. The slopes are compared even when
        // the statistics are refused.
        std::vector<int16_t> D(s.size(), 99);
        Levels got, want;
        got.b = ProfileStatistics(s.data(), length, D.data(), got.contrast, got.imbalance, got.dark, got.light,
                                  got.runs, got.largest);
        std::vector<int> wantD;
        want.b = ReferenceStatistics(s, wantD, want);
        ASSERT_EQ(got.b, want.b);
        ASSERT_EQ(std::vector<int>(D.begin(), D.end()), wantD);
        if (got.b != 0) {
            EXPECT_EQ(got.contrast, want.contrast);
            EXPECT_EQ(got.imbalance, want.imbalance);
            EXPECT_EQ(got.dark, want.dark);
            EXPECT_EQ(got.light, want.light);
            EXPECT_EQ(got.runs, want.runs);
            EXPECT_EQ(got.largest, want.largest);
        }
        int noise = -1;
        const int left = ReferenceFirstFall(s, false, want.leftNoise);
        EXPECT_EQ(FindLeftQuietZone(s.data(), length, 15, noise), left < 0 ? 0 : left);
        EXPECT_EQ(noise, want.leftNoise);
        const int right = ReferenceFirstFall(s, true, want.rightNoise);
        EXPECT_EQ(FindRightQuietZone(s.data(), length, 15, noise), right < 0 ? length : length - right);
        EXPECT_EQ(noise, want.rightNoise);
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, ExtractLineEdgesAgainstReference,
                         ::testing::Values(Family{"Noise", Noise}, Family{"Bars", Bars}, Family{"Texture", Texture},
                                           Family{"Crafted", Crafted}),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
