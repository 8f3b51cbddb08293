// One scan line of a MicroPDF417 symbol or CC-A / CC-B component read into codeword
// records: the line's first row address pattern, then codewords and the patterns between
// them, up to the closing pattern.
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"

namespace vistrel {
namespace {

int Width(const int* runs, int runCount, int from, int n) {
    int w = 0;
    for (int i = 0; i < n && from + i < runCount; ++i) w += runs[from + i];
    return w;
}

int ClusterOf(int number) {
    if (number > kRapRightBase) return (number - kRapRightBase - 1) % 3;
    if (number > kRapCentreBase) return (number - kRapCentreBase - 1) % 3;
    return (number - 1) % 3;
}

// Whether a row address pattern is due after `read` codewords of the line (c columns, 0 when
// not known yet).
bool PatternDue(int c, int read, int segment, bool forward, bool centreSeen) {
    if (c > 0 && read == c) return true;
    if (centreSeen) return false;
    if (forward && c == 3 && read == 1) return true;
    if (forward && c == 4 && read == 2) return true;
    if (!forward && c > 2 && read == 2) return true;
    return c == 0 && segment == 2;
}

}  // namespace

int MicroPdf417ReadFixedGroups(EngineContext& ctx, int lineType, const int* runs, int runCount,
                               Pdf417LineCodeword* list) {
    CodewordReaderState& s = ctx.Stacked.Reader;
    s.LinePatternFlags = 0;
    if (!runs || !list || runCount < 8 || lineType < 3 || lineType > 5) return 0;
    const int columns = ctx.Stacked.Symbol.columns;
    int direction = lineType == 3 ? 0 : lineType == 4 ? 1 : -1;
    // Skip element pairs up to where reading begins: the first bar whose middle lies past it.
    const int target = list[0].position;
    int e = 1, sum = runs[0];
    while (e + 8 < runCount && sum + runs[e] / 2 < target) {
        sum += runs[e] + runs[e + 1];
        e += 2;
    }
    const int first = MicroPdf417DecodeRap(ctx, 0, runs + e, runCount - e, direction);
    if (first <= 0 || direction == 0 || (first > kRapCentreBase && first < kRapRightBase)) return 0;
    const bool forward = direction > 0;
    if (forward != (first < kRapCentreBase)) return 0;  // a right pattern first reads from the right
    const int firstElements = forward ? 6 : 7;
    Pdf417LineCodeword& r0 = list[0];
    r0.code = static_cast<int16_t>(2000 + first);
    r0.cluster = static_cast<int8_t>(ClusterOf(first));
    r0.column = -1;
    r0.elementIndex = static_cast<int16_t>(e);
    r0.width = static_cast<int16_t>(Width(runs, runCount, e, firstElements));
    r0.position = sum;
    r0.quality = 0;
    r0.errorScore = 0;
    s.LineDirection = direction;
    s.LinePatternFlags = forward ? kLineSawStart : (kLineSawStop | kLineBeganOnStop);
    int est = r0.width * 17 / (forward ? 10 : 11);
    if (est <= 0) return 0;
    sum += r0.width;
    e += firstElements;
    s.LineStartElement = e;
    // Columns count down from c reading from the right with c known, else up from -1.
    int col = !forward && columns > 0 ? columns : -1;
    const int colStep = !forward && columns > 0 ? -1 : 1;
    int count = 1, read = 0, segment = 0;
    bool centreSeen = false;

    auto append = [&](int code, int cluster, int column, int width, int quality, int score) {
        Pdf417LineCodeword& r = list[count++];
        r.code = static_cast<int16_t>(code);
        r.cluster = static_cast<int8_t>(cluster);
        r.column = column;
        r.elementIndex = static_cast<int16_t>(e);
        r.width = static_cast<int16_t>(width);
        r.position = sum;
        r.quality = static_cast<int8_t>(quality);
        r.errorScore = static_cast<int16_t>(score);
    };
    // A row address pattern at e; its number, or 0 when none reads there.
    auto readPattern = [&]() {
        if (runCount - e < 7) return 0;
        const int w6 = Width(runs, runCount, e, 6);
        const int64_t expected = int64_t{est} * 10 / 17;
        const int lo = runCount - e < 8 ? 80 : 85, hi = runCount - e < 8 ? 120 : 115;
        if (int64_t{w6} * 100 < expected * lo || int64_t{w6} * 100 > expected * hi) return 0;
        int d = direction;
        const int n = forward ? MicroPdf417DecodeRap(ctx, centreSeen ? 1 : 3, runs + e, runCount - e, d)
                              : MicroPdf417DecodeRap(ctx, centreSeen ? 1 : 3, runs + e - 1, 7, d);
        if (n <= 0) return 0;
        const bool centre = n > kRapCentreBase && n < kRapRightBase;
        if (centre && centreSeen) return 0;
        if (!centre && forward != (n > kRapRightBase)) return 0;  // only the closing pattern
        return n;
    };
    // Appends a pattern: 1 when it closes the line, 0 when reading goes on, -1 when the
    // list is full (the line fails).
    auto takePattern = [&](int n) {
        if (count >= kLineCodewordMax) return -1;
        const int w6 = Width(runs, runCount, e, 6);
        append(2000 + n, ClusterOf(n), -1, w6, 0, 0);
        const bool centre = n > kRapCentreBase && n < kRapRightBase;
        s.LinePatternFlags |= n > kRapRightBase ? kLineSawStop : centre ? kLineSawCentre : kLineSawStart;
        centreSeen = centreSeen || centre;
        est = (est + w6 * 17 / 10) / 2;
        sum += w6;
        e += 6;
        segment = 0;
        return centre ? 0 : 1;
    };
    // The codeword group at e, appended when it decodes; false when it did not.
    auto takeCodeword = [&]() {
        int cluster = -1;
        const int v = Pdf417DecodeCodeword(ctx, direction, runs + e, cluster);
        if (v < 0 || count >= kLineCodewordMax) return false;
        const int w = Width(runs, runCount, e, 8);
        append(v, cluster, col, w, s.CodewordQuality, s.CodewordErrorScore);
        est = w;
        return true;
    };
    auto passGroup = [&](int elements) {
        sum += Width(runs, runCount, e, elements);
        e += elements;
    };
    int closed = 0;
    while (closed == 0 && runCount - e >= 7) {
        if (segment > 0) {
            const bool due = PatternDue(columns, read, segment, forward, centreSeen);
            const int n = readPattern();
            if (n > 0 && !due && runCount - e >= 9) {
                // Not due: a codeword read at the same place wins.
                col += colStep;
                if (takeCodeword()) {
                    passGroup(8);
                    ++read;
                    ++segment;
                    continue;
                }
                col -= colStep;
            }
            if (n > 0) {
                closed = takePattern(n);
                continue;
            }
            if (due) {
                // A due pattern that does not read is passed over.
                passGroup(6);
                segment = 0;
                if (columns > 0 && read >= columns) break;
                continue;
            }
        }
        // No row holds more than 4 codewords: past them only the closing pattern may follow.
        if (runCount - e < 8 || read >= (columns > 0 ? columns : 4)) break;
        col += colStep;
        takeCodeword();
        passGroup(8);
        ++read;
        ++segment;
        if (count >= kLineCodewordMax) break;
    }
    if (closed < 0) return 0;
    ctx.Symbol.CodeKindLetter = 'Y';
    return count;
}

}  // namespace vistrel
