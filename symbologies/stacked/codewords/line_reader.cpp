/*
 * Walks the runs of one scan line and turns them into records with columns and clusters.
 * Pdf417ReadLineCodewords puts a LineWalk behind the line's marker, which it finds itself or gets
 * from the caller, and steps on group by group: eight runs of about the expected width go to
 * AppendCodeword, others to Slide, which looks for the next likely codeword boundary. On lines
 * with row address patterns TestPattern runs between the groups. Direction and scales live in the
 * shared reader state, so they must be set before the first group is decoded.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"

namespace vistrel {
namespace {

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool IsCentre(int number) { return number > kRapCentreBase && number < kRapRightBase; }

// Each of the three number ranges cycles through the clusters: left pattern 5 gives (5 - 1) % 3 =
// 1.
int RapCluster(int number) {
    if (number > kRapRightBase) return (number - kRapRightBase - 1) % 3;
    if (number > kRapCentreBase) return (number - kRapCentreBase - 1) % 3;
    return (number - 1) % 3;
}

// The walk along one line's runs.
struct LineWalk {
    EngineContext& ctx;
    const int* runs;
    int runCount;
    Pdf417LineCodeword* list;
    int row;
    // Record 0 is the marker, so appending begins at 1.
    int count = 1;
    int e = 0;           // element index of the next group
    int sum = 0;         // widths before element e
    int elemShift = 0;   // elements counted for codewords passed without runs
    int est = 0;         // codeword width estimate
    int col = 0, colDir = 1;
    // widthSince is the width passed since the last codeword or pattern, and expectedEnd is where
    // the current group should end on that scale.
    int widthSince = 0, expectedEnd = 0;
    int decoded = 0;
    int lastWidth[2] = {}, lastCol[2] = {}, lastPos = 0;
    bool ended = false;
    // MicroPDF417 and CC-A lines: their row address patterns.
    bool micro = false;
    int startCol = -1;          // the column before the line's first codeword
    bool patternNext = false;   // a row address pattern test comes before the next group
    int patternSet = 3;         // the pattern set of that test
    bool centreSeen = false;
    int held = 0;               // a pattern read where it was not due, held for its group
    bool centreInPlace = false; // a centre pattern took a group's place, no codeword since
    bool closed = false;        // the closing pattern ended the line
    bool failed = false;        // a pattern would overflow the list

    int Width(int from, int n) const {
        // Clipped to the runs there are, so a group cut off by the line's end comes out narrow
        // instead of reading past it.
        const int end = std::min(runCount, from + n);
        int w = 0;
        for (int i = from; i < end; ++i) w += runs[i];
        return w;
    }
    int Reference() const {
        // Averaging evens out the errors of two neighbours; codewords with a gap between them do
        // not qualify.
        if (decoded >= 2 && std::abs(lastCol[0] - lastCol[1]) == 1) return (lastWidth[0] + lastWidth[1]) / 2;
        if (decoded >= 1) return lastWidth[0];
        return est;
    }
    int Cumulative(int groupWidth) const {
        // With est = 170, a passed span of 165 and a group of 172 give 337 * 100 / 340 = 99
        // percent. Measuring from the last codeword keeps the errors of single groups from adding
        // up.
        return expectedEnd > 0 ? static_cast<int>((int64_t{widthSince} + groupWidth) * 100 / expectedEnd) : 0;
    }
    int Local(int groupWidth) const {
        const int r = Reference();
        return r > 0 ? static_cast<int>(int64_t{groupWidth} * 100 / r) : 0;
    }
    // Leaves the column alone, since the callers step it.
    void PassSpan(int elements) {
        const int w = Width(e, elements);
        widthSince += w;
        expectedEnd += est;
        e += elements;
        sum += w;
    }
    void Append(int code, int cluster, int quality, int score, int width) {
        // Writes the present e and sum, so it must run before they advance. Callers check first
        // that the list has room.
        Pdf417LineCodeword& r = list[count++];
        r.code = static_cast<int16_t>(code);
        r.cluster = static_cast<int8_t>(cluster);
        r.column = col;
        r.elementIndex = static_cast<int16_t>(e + elemShift);
        r.width = static_cast<int16_t>(width);
        r.position = sum;
        r.quality = static_cast<int8_t>(quality);
        r.errorScore = static_cast<int16_t>(score);
    }
    // One group of 8 elements at e: decode (or reuse a matrix value) and append.
    void AppendCodeword(bool resync) {
        CodewordReaderState& s = ctx.Stacked.Reader;
        const Pdf417Symbol& sym = ctx.Stacked.Symbol;
        const int w = Width(e, 8);
        int value = -1, cluster = -1, quality = 0, score = 0;
        bool reused = false;
        if (row >= 0 && row < kPdf417MaxRows && col >= 0 && col < sym.columns && col < kPdf417MaxColumns) {
            const Pdf417Cell& cell = ctx.Stacked.Matrix[row][col];
            // A value well established in the matrix is only matched against the widths, in the
            // cluster row % 3, which spares the full decode. Any grade from 0 up will do;
            // otherwise the group is decoded as usual.
            if (cell.value >= 0 && (cell.quality >= 4 || (cell.quality == 3 && cell.readings >= 2))) {
                int ordered[8], scaled[8];
                for (int i = 0; i < 8; ++i) ordered[i] = s.LineDirection <= 0 ? runs[e + 7 - i] : runs[e + i];
                for (int i = 0; i < 8; ++i) scaled[i] = ordered[i] * ((i & 1) ? s.SpaceScale : s.BarScale);
                const int g = Pdf417MatchWidths(ctx, cell.value, row % 3, scaled, nullptr);
                if (g >= 0) {
                    value = cell.value;
                    cluster = row % 3;
                    quality = g;
                    score = s.CodewordErrorScore;
                    reused = true;
                }
            }
        }
        if (!reused) {
            value = Pdf417DecodeCodeword(ctx, s.LineDirection, runs + e, cluster);
            quality = s.CodewordQuality;
            score = s.CodewordErrorScore;
        }
        // A group that Slide sent back at eight elements needs a score below 600, or it is treated
        // as missing.
        if (value >= 0 && !(resync && score >= 600)) {
            if (count >= kLineCodewordMax) {
                ended = true;
                return;
            }
            // The newest codeword sets the width expected of the next, so the walk follows a
            // changing scale along the line.
            est = w;
            Append(value, cluster, quality, score, w);
            lastWidth[1] = lastWidth[0];
            lastCol[1] = lastCol[0];
            lastWidth[0] = w;
            lastCol[0] = col;
            // Taken before sum advances: this is the codeword's start, from which Recolumn
            // measures.
            lastPos = sum;
            ++decoded;
            held = 0;
            centreInPlace = false;
            widthSince = 0;
            expectedEnd = est;
            e += 8;
            sum += w;
            return;
        }
        // Start and stop patterns count only when the marker is not a row address pattern. Either
        // one ends the line, even when the list has no room to record it.
        if ((value == kCodewordIsStop || value == kCodewordIsStart) && list[0].code < 2000) {
            if (count < kLineCodewordMax) {
                const bool stop = value == kCodewordIsStop;
                Append(stop ? kCodeStop : kCodeStart, -1, 3, 100, w);
                s.LinePatternFlags |= stop ? kLineSawStop : kLineSawStart;
                s.StackedCandidateSeen = 1;
            }
            ended = true;
            return;
        }
        if (held) {
            TakeHeld();
            return;
        }
        PassSpan(8);  // a missing codeword
    }
    // Codewords passed on the line so far.
    int Passed() const { return (col - startCol) * colDir; }
    bool PatternDue() const;
    void AppendPattern(int number);
    void TakeHeld() {
        col -= colDir;  // the pattern stands in the group's place, not in a column
        const int n = held;
        held = 0;
        if (IsCentre(n)) centreInPlace = true;
        AppendPattern(n);
    }
    void TestPattern();
    // Re-estimates the column from the distance to the last decoded codeword.
    void Recolumn() {
        // A step of one column is taken as it is; a centre pattern that used up a group's place
        // allows two.
        if (decoded == 0 || std::abs(col - lastCol[0]) <= (centreInPlace ? 2 : 1) || lastWidth[0] <= 0) return;
        // The distance between starts in sixteenths of a codeword, then rounded: 500 at a width of
        // 170 gives 47, and (47 + 8) / 16 = 3 columns.
        const int64_t n16 = int64_t{sum - lastPos} * 16 / lastWidth[0];
        col = lastCol[0] + static_cast<int>((n16 + 8) / 16) * colDir;
    }
    void Slide(int cum8, int local8);
    void Grade();
};

// A group that does not fit: slide its end two elements at a time towards the expected end.
void LineWalk::Slide(int cum8, int local8) {
    // A short group grows and a long one shrinks, in pairs so that the next group starts on the
    // same colour. When the distance already fits, the local width picks the direction and size 8
    // is remembered as a possible answer.
    bool growing = cum8 < 95 || (Within(cum8, 95, 105) && local8 < 95);
    int size = 8, prevRatio = cum8;
    int span = Width(e, size);  // the widths of the group's `size` elements
    int insideSize = Within(cum8, 95, 105) ? 8 : -1, insideRatio = cum8;
    const int colBefore = col, endBefore = expectedEnd;
    while (true) {
        const int prevSize = size;
        if (growing) {
            if (e + size + 2 > runCount) break;
            span += Width(e + size, 2);
            size += 2;
        } else {
            if (size - 2 <= 0) break;
            size -= 2;
            span -= Width(e + size, 2);
        }
        if (held) {
            // The pattern read here was the group's place after all.
            col = colBefore;
            expectedEnd = endBefore;
            TakeHeld();
            return;
        }
        const int r = Cumulative(span);
        if (Within(r, 95, 105)) {
            // 98 to 102 percent settles the size at once. Elsewhere in the window the size is
            // remembered while the next is tried, and the one closer to 100 is kept.
            if (Within(r, 98, 102)) break;
            if (insideSize == prevSize && std::abs(insideRatio - 100) < std::abs(r - 100)) {
                size = prevSize;
                break;
            }
            insideSize = size;
            insideRatio = r;
            prevRatio = r;
            continue;
        }
        // The window has been left again, so the size remembered from inside it stands.
        if (insideSize > 0) {
            size = insideSize;
            break;
        }
        const int after = runCount - (e + size);
        if (!growing && r < 95) {
            // The window fell between two sizes; this one will do when the eight runs after it
            // have a codeword's width.
            if (Within(r, 91, 94) && prevRatio > 110 && after > 8 && Within(Local(Width(e + size, 8)), 95, 105)) break;
            // Eight elements are too wide and six too narrow. Below 125 percent the eight are
            // tried as a codeword after all, from the column and expected end saved on entry.
            if (prevSize == 8 && size == 6 && cum8 < 125) {
                col = colBefore;
                expectedEnd = endBefore;
                AppendCodeword(true);
                return;
            }
            // The pair is put back and the aim moves one codeword further. expectedEnd and col
            // have to advance together, and from here the span grows.
            span += Width(e + size, 2);
            size += 2;
            expectedEnd += est;
            col += colDir;
            growing = true;
            prevRatio = Cumulative(span);
            continue;
        }
        if (growing && r > 105) {
            if (r <= 109 && prevRatio <= 89 && after >= 9 && Within(Local(Width(e + size, 8)), 95, 105)) break;
            // The mirror case: eight are too narrow and ten too wide, so above 75 percent the
            // eight are tried as they stand.
            if (prevSize == 8 && size == 10 && cum8 > 75) {
                col = colBefore;
                expectedEnd = endBefore;
                AppendCodeword(true);
                return;
            }
            expectedEnd += est;
            col += colDir;
        }
        prevRatio = r;
    }
    // No record is written for the span, and the next group is still measured from the same
    // codeword.
    PassSpan(size);
    if (micro) {
        patternNext = true;
        patternSet = 3;
    }
}

// Whether a row address pattern is due after the codewords passed so far (c columns, 0 when
// not known yet).
bool LineWalk::PatternDue() const {
    const int c = ctx.Stacked.Symbol.columns, n = Passed();
    const bool forward = ctx.Stacked.Reader.LineDirection > 0;
    // After the last column the closing pattern is due.
    if (c > 0 && n == c) return true;
    // Reading forward, the centre pattern follows the first of three columns or the second of
    // four. Backward it follows two codewords in both cases.
    if (forward && c == 3 && n == 1) return true;
    if (forward && c == 4 && n == 2) return true;
    if (!forward && c > 2 && n == 2) return true;
    return c <= 0 && n == 2 && !centreSeen;
}

// Appends the pattern at e and passes its six elements; the closing one (a right pattern
// reading forward, a left one reading backward) ends the line.
void LineWalk::AppendPattern(int number) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    if (count >= kLineCodewordMax) {
        // failed makes the reader return 0 for the whole line instead of a list that lacks the
        // pattern.
        failed = ended = true;
        return;
    }
    const int w6 = Width(e, 6);
    const int keptCol = col;
    // Only the record gets column -1; the walk's own column is restored for the codewords that
    // follow.
    col = -1;
    Append(2000 + number, RapCluster(number), 0, 0, w6);
    col = keptCol;
    const bool centre = IsCentre(number);
    s.LinePatternFlags |= number > kRapRightBase ? kLineSawStop : centre ? kLineSawCentre : kLineSawStart;
    centreSeen = centreSeen || centre;
    e += 6;
    sum += w6;
    // Measuring starts afresh behind the pattern. est stays as it was, because the pattern's width
    // says nothing direct about a codeword's.
    widthSince = 0;
    expectedEnd = est;
    patternNext = false;
    if (!centre) closed = ended = true;
}

// The row address pattern test before a group: six elements of a pattern's width that the
// pattern decoder reads (only a centre one, once, or the closing one).
void LineWalk::TestPattern() {
    CodewordReaderState& s = ctx.Stacked.Reader;
    const bool forward = s.LineDirection > 0;
    const int set = patternSet;
    patternNext = false;
    patternSet = centreSeen ? 1 : 3;
    const bool due = PatternDue();
    const int left = runCount - e;
    const int w6 = Width(e, 6);
    // A pattern has 10 modules to a codeword's 17: est = 170 expects 100, accepted from 95 to 105,
    // or from 90 to 110 when fewer than eight runs are left.
    const int64_t expected = int64_t{est} * 10 / 17;
    const int lo = left < 8 ? 90 : 95, hi = left < 8 ? 110 : 105;
    int n = 0;
    if (int64_t{w6} * 100 >= expected * lo && int64_t{w6} * 100 <= expected * hi) {
        int d = s.LineDirection;
        // Reading backward, the decoder also gets the run before e, seven in all.
        n = forward ? MicroPdf417DecodeRap(ctx, set, runs + e, left, d)
                    : MicroPdf417DecodeRap(ctx, set, runs + e - 1, 7, d);
        if (n > 0 && IsCentre(n) && centreSeen) n = 0;
        // The closing pattern must come from the far side: a right one going forward, a left one
        // going backward.
        if (n > 0 && !IsCentre(n) && forward != (n > kRapRightBase)) n = 0;
    }
    // A pattern read out of turn is only held while a codeword still fits behind it. The group is
    // tried as a codeword first, and the held pattern is used if that fails.
    if (n > 0 && (due || left - 6 < 8)) {
        AppendPattern(n);
        return;
    }
    if (n > 0) {
        held = n;
        return;
    }
    // widthSince is left alone, so the distance measure keeps counting codeword widths only.
    if (due) {
        // A due pattern that does not read is passed over.
        e += 6;
        sum += w6;
    }
}

// Lowers the quality of records out of step with the line's columns and cluster.
void LineWalk::Grade() {
    auto lower = [&](int i, int by) {
        int q = list[i].quality;
        // Stops at 1 and leaves 0 unchanged, so a row address pattern at i - 1 is not affected.
        if (q > 1) q = std::max(1, q - by);
        list[i].quality = static_cast<int8_t>(q);
    };
    // (Row address patterns between the codewords are passed over.)
    int last = count - 1;
    while (last > 0 && list[last].code >= kCodeStart) --last;
    int first = 1;
    while (first < last && list[first].code >= kCodeStart) ++first;
    if (last < first) return;
    lower(first, 1);
    if (last > first) lower(last, 1);
    int expected = list[first].column;
    const int cluster = list[first].cluster;
    for (int i = first + 1; i <= last; ++i) {
        if (list[i].code >= kCodeStart) continue;
        // expected counts codewords from the first one, so after a gap the records behind it are
        // out of step too.
        expected += colDir;
        if (list[i].column != expected) {
            lower(i, 1);
            lower(i - 1, 1);
        } else if (list[i].cluster != cluster) {
            lower(i, 2);
            lower(i - 1, 2);
        }
    }
}

}  // namespace

int Pdf417ReadLineCodewords(EngineContext& ctx, int lineType, const int* runs, int runCount,
                            Pdf417LineCodeword* list, int row) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    const int columns = ctx.Stacked.Symbol.columns;
    s.LinePatternFlags = 0;
    if (!runs || !list || runCount <= 0 || lineType < 0 || lineType > 5) return 0;
    list[0].quality = 0;
    LineWalk w{ctx, runs, runCount, list, row};
    bool strictFirst = false;
    int passed = 0;
    if (lineType == 0) {
        int off = 0;
        Pdf417LineCodeword& r0 = list[0];
        if (Pdf417FindStartPattern(ctx, runs, runCount, off)) {
            s.LineDirection = 1;
            r0.code = kCodeStart;
            r0.column = -2;
            r0.width = static_cast<int16_t>(s.StartPatternWidth);
            // Skips the run before the pattern and its eight elements.
            w.e = off + 9;
            w.col = -2;
            s.LinePatternFlags |= kLineSawStart;
        } else if (Pdf417FindStopPattern(ctx, runs, runCount, off)) {
            s.LineDirection = -1;
            r0.code = kCodeStop;
            // The stop pattern has 18 modules. Without runs[off + 1], its closing one-module bar,
            // 17 remain, which makes the width usable as est.
            r0.width = static_cast<int16_t>(s.StopPatternWidth - runs[off + 1]);
            w.e = off + 10;
            if (columns > 0) {
                w.col = columns + 1;
                w.colDir = -1;
            } else {
                // While the column count is unknown, columns are numbered upward from the stop
                // side.
                w.col = -2;
            }
            r0.column = w.col;
            s.LinePatternFlags |= kLineSawStop | kLineBeganOnStop;
        } else {
            return 0;
        }
        r0.cluster = -1;
        r0.elementIndex = static_cast<int16_t>(off + 1);
        r0.position = w.Width(0, off + 1);
        r0.errorScore = 0;
        w.sum = w.Width(0, w.e);
        w.est = r0.width;
    } else if (lineType >= 3) {
        // A row address pattern first, where reading begins.
        Pdf417LineCodeword& r0 = list[0];
        // Type 3 leaves the direction to the pattern decoder; if it is still 0 afterwards the line
        // is refused.
        int direction = lineType == 3 ? 0 : lineType == 4 ? 1 : -1;
        w.e = 1;
        w.sum = runs[0];
        // r0.position comes in as the place to look and is overwritten below with the place found.
        while (w.e + 8 < runCount && w.sum < r0.position) {
            w.sum += runs[w.e] + runs[w.e + 1];
            w.e += 2;
        }
        if (runCount - w.e < 7) return 0;
        const int first = MicroPdf417DecodeRap(ctx, 0, runs + w.e, runCount - w.e, direction);
        if (first <= 0 || direction == 0 || IsCentre(first)) return 0;
        const bool forward = direction > 0;
        if (forward != (first < kRapCentreBase)) return 0;  // a right pattern first reads from the right
        s.LineDirection = direction;
        const int elements = forward ? 6 : 7;
        r0.code = static_cast<int16_t>(2000 + first);
        r0.cluster = static_cast<int8_t>(RapCluster(first));
        r0.column = -1;
        r0.elementIndex = static_cast<int16_t>(w.e);
        r0.width = static_cast<int16_t>(w.Width(w.e, elements));
        r0.position = w.sum;
        r0.errorScore = 0;
        s.LinePatternFlags = forward ? kLineSawStart : (kLineSawStop | kLineBeganOnStop);
        // Scales 10 modules, or 11 reading backward, up to 17: widths of 100 and 110 both give
        // 170.
        w.est = r0.width * 17 / (forward ? 10 : 11);
        if (w.est <= 0) return 0;
        w.sum += r0.width;
        w.e += elements;
        w.micro = true;
        w.col = -1;
        if (!forward && columns > 0) {
            w.col = columns;
            w.colDir = -1;
        }
        w.startCol = w.col;
    } else {
        Pdf417LineCodeword& r0 = list[0];
        // Type 2 keeps the direction already in the reader state.
        if (lineType == 1) s.LineDirection = r0.code == kCodeStop ? -1 : 1;
        const bool fromStart = s.LineDirection > 0;
        w.colDir = fromStart ? 1 : -1;
        w.est = r0.width;
        if (w.est <= 0) return 0;
        int target = r0.position;
        // From the start side the walk begins behind run 0, from the stop side on run 0 itself.
        if (fromStart) {
            w.sum = runs[0];
            w.e = 1;
        }
        int prevSum = w.sum;
        bool skipped = false;
        auto skipTo = [&](int goal) {
            // est / 30 is a little over half a module; being short of the goal by no more than
            // that counts as arrived.
            while (w.e + 2 <= runCount && w.sum + w.est / 30 < goal) {
                prevSum = w.sum;
                w.sum += runs[w.e] + runs[w.e + 1];
                w.e += 2;
                skipped = true;
            }
        };
        skipTo(target);
        if (lineType == 1) {
            // Landing 26 percent of a codeword or more past the target, 45 units at est = 170,
            // gives up that codeword and aims at the next. When sum is a whole codeword ahead no
            // runs are skipped, and elemShift counts the eight elements instead.
            while (int64_t{w.sum - target} * 100 >= int64_t{26} * w.est) {
                const bool full = w.sum - target >= w.est;
                target += w.est;
                ++passed;
                if (full) w.elemShift += 8;
                else skipTo(target);
            }
        }
        const int over = w.sum - target;
        // Give the last pair back when it overshot by far more than it was short before it
        // (a line that skipped nothing has no pair to weigh).
        if (over > 0 && skipped) {
            const int64_t shortfall = target - prevSum;
            // With the earlier position 4 short and this one 10 past, type 1 goes back (10 > 8)
            // and type 2 stays (20 < 28).
            const bool tooFar = lineType == 1 ? over > 2 * shortfall : int64_t{over} * 2 > 7 * shortfall;
            if (tooFar) {
                w.e -= 2;
                w.sum = prevSum;
            }
        }
        const bool stopSide = lineType == 1 && r0.code == kCodeStop;
        // Counts back over the passed codewords and the marker's own elements, so the index points
        // at the marker.
        r0.elementIndex = static_cast<int16_t>(w.e + w.elemShift - 8 * passed - (stopSide ? 9 : 8));
        // Still about a tenth of a codeword past the target, the start is doubtful, and the line
        // is refused unless its first group fits.
        strictFirst = w.sum - target > 3 * (w.est / 30);
        w.col = r0.column + passed * w.colDir;
        if (passed == 0) w.lastPos = w.sum;
    }
    s.LineStartElement = w.e;
    w.expectedEnd = w.est;
    const int startSum = w.sum, startElement = w.e;
    bool firstGroup = true;
    // Seven runs suffice for a pattern test but not for a codeword; the continue below has this
    // condition judged again after the test.
    while (!w.ended && runCount - w.e >= (w.patternNext ? 7 : 8)) {
        if (w.patternNext) {
            w.TestPattern();
            if (w.ended || runCount - w.e < 8) continue;
        }
        // Stepped before the group is read; TakeHeld, Slide and Recolumn correct it where needed.
        w.col += w.colDir;
        const int gw = w.Width(w.e, 8);
        const int cum = w.Cumulative(gw), local = w.Local(gw);
        const int lastDecoded = w.decoded ? w.lastWidth[0] : w.est;
        // A distance of 91 to 94 or 106 to 109 percent is tolerated only when the group's own
        // width fits.
        const bool cumOk = Within(cum, 95, 105) || ((Within(cum, 91, 94) || Within(cum, 106, 109)) && Within(local, 95, 105));
        // A group outside the window for the average still passes if it fits the last decoded
        // codeword alone.
        const bool localOk = Within(local, 95, 105) || (local < 95 && int64_t{gw} * 100 >= int64_t{95} * lastDecoded) ||
                             (local > 105 && int64_t{gw} * 100 <= int64_t{105} * lastDecoded);
        if (cumOk && localOk) {
            w.Recolumn();
            w.AppendCodeword(false);
        } else {
            if (strictFirst && firstGroup) return 0;
            w.Slide(cum, local);
        }
        firstGroup = false;
        // A held pattern serves only the group right behind it.
        w.held = 0;
        if (w.micro && !w.ended) w.patternNext = true;
    }
    if (w.failed) return 0;
    // A first codeword right after the marker fixes the marker's true place and width.
    if ((lineType == 1 || lineType == 2) && passed == 0 && w.count > 2 && list[1].elementIndex == startElement &&
        list[1].column == list[0].column + w.colDir && list[2].column == list[1].column + w.colDir &&
        list[1].cluster == list[0].cluster && list[2].cluster == list[0].cluster) {
        // In these line types position is where the first codeword is looked for. It is corrected
        // only when two codewords follow in step, in the marker's own cluster.
        list[0].position = startSum;
        list[0].width = list[1].width;
    }
    // A line its closing pattern ended is not graded.
    if (!w.closed) w.Grade();
    ctx.Symbol.CodeKindLetter = 'Y';
    // Record 0 is included, so 1 means that only the marker is there.
    return w.count;
}

}  // namespace vistrel
