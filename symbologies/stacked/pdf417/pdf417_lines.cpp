/*
 * Turns one scan line across the image into codeword records, and converts between positions on
 * such a line and image pixels. Sampling comes first: it fills the runs and the line's axis, sense
 * and start in the shared Pdf417State, and reading then turns those runs into records. Marker
 * reads, weak-line re-reads, image points and stored indicators all rely on that state, so they
 * describe the line sampled last. The clipping, quality and run-statistics helpers work on their
 * arguments instead.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

int Pdf417SampleLine(EngineContext& ctx, int axis, int sense, int y, int x, int extent, int mode) {
    Pdf417State& st = ctx.Stacked.Pdf;
    // Both counts are cleared before the first early return, so a failed sampling cannot leave the
    // previous line's runs or records looking current.
    st.RunCount = 0;
    st.LineCount = 0;
    uint8_t* greys = ctx.Linear.ScanGrey.get();
    if (!greys || extent <= 0) return 0;
    const int n = SampleScanLine(ctx, axis, sense, y, x, extent, greys, ctx.Linear.ScanGrey.size);
    st.LineSense = sense > 0 ? 1 : -1;
    st.LineAxis = axis;
    // The start is taken from the profile after sampling, not from the y and x passed in;
    // Pdf417LinePoint measures from it.
    st.LineStartY = ctx.Profile.StartRow;
    st.LineStartX = ctx.Profile.StartColumn;
    st.LineSamples = n;
    if (n < 9) return 0;
    // Both quiet zones, else none: one reading of the profile's levels serves both.
    const int first = mode == kEdgesBothQuietZones ? kEdgesQuietZonesElseNone : mode;
    int m = ExtractLineEdges(ctx, first, greys, n, st.Runs, kStackedRunCapacity);
    // The second pass over the edges runs only for a nonzero line kind; the driver sets 0 for wide
    // start and stop patterns and 2 for its full row scans.
    if (m > 0 && ctx.Linear.LinearLineKind) m = RefineLineEdges(ctx, greys, n, st.Runs, m);
    st.RunCount = m;
    return m;
}

int Pdf417ReadLine(EngineContext& ctx, int lineType, int row) {
    Pdf417State& st = ctx.Stacked.Pdf;
    st.LineCount = Pdf417ReadLineCodewords(ctx, lineType, st.Runs, st.RunCount, st.Line, row);
    return st.LineCount;
}

// Re-reads a weak line after restoring its elements; keeps the better reading.
void Pdf417RereadWeakLine(EngineContext& ctx, int lineType, int row) {
    Pdf417State& st = ctx.Stacked.Pdf;
    if (!st.RereadWeakLines || st.LineCount < 2) return;
    const int q = Pdf417LineQuality(st.Line, st.LineCount);
    // The quality is ten times the mean, so the limit is a mean of about 1.2: qualities 1, 1, 1, 2
    // give 50 / 4 = 12 and are read again, while 1, 1, 2 give 13 and stand. A line with markers
    // only gives -1 and is tried again too.
    if (q > 12) return;
    uint8_t* greys = ctx.Linear.ScanGrey.get();
    if (!greys || st.LineSamples <= 0) return;
    Pdf417LineCodeword saved[kLineCodewordMax];
    const int savedCount = st.LineCount;
    std::copy(st.Line, st.Line + savedCount, saved);
    const Pdf417LineCodeword record0 = st.Line[0];
    RestoreWeakElements(greys, st.LineSamples, st.Runs, st.RunCount, 255, 255);
    st.RunCount = ExtractLineEdges(ctx, 1, greys, st.LineSamples, st.Runs, kStackedRunCapacity);
    st.Line[0] = record0;
    Pdf417ReadLine(ctx, lineType, row);
    // On a tie the first reading stays; the second must be strictly better to replace it.
    if (Pdf417LineQuality(st.Line, st.LineCount) <= q) {
        std::copy(saved, saved + savedCount, st.Line);
        st.LineCount = savedCount;
    }
}

int Pdf417ReadFromMarker(EngineContext& ctx, bool stop, int cluster, int pattern) {
    StackedWorkArea& w = ctx.Stacked;
    w.Symbol.lineSide = stop ? -1 : 1;
    Pdf417LineCodeword& r0 = w.Pdf.Line[0];
    r0 = Pdf417LineCodeword{};
    r0.code = stop ? kCodeStop : kCodeStart;
    // The marker sits one column beyond the row indicator's place. With 10 data columns (0 to 9)
    // the stop marker gets 11, leaving 10 free, and the start marker's -2 leaves -1 free.
    r0.column = stop ? w.Symbol.columns + 1 : -2;
    r0.cluster = static_cast<int8_t>(cluster);
    r0.width = static_cast<int16_t>(pattern);
    r0.position = pattern / 2;
    // The count includes the marker record, so below 2 there is no codeword to judge or re-read.
    if (Pdf417ReadLine(ctx, 1, -1) < 2) return w.Pdf.LineCount;
    Pdf417RereadWeakLine(ctx, 1, -1);
    return w.Pdf.LineCount;
}

void Pdf417LinePoint(EngineContext& ctx, int position, int& y, int& x) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const DirectionSet& d = AxisDirection(ctx, st.LineAxis);
    // 16384 is 16 * 1024: positions are in 1/16 sample and the direction factors in 1/1024.
    // Position 160 with a Cos of 1024 gives 10 pixels, and LineSense turns the offset round for a
    // line read backwards.
    const int64_t along = int64_t{position} * d.Cos / 16384 * st.LineSense;
    const int64_t across = int64_t{position} * d.Sin / 16384 * st.LineSense;
    if (st.LineAxis == 0) {
        y = st.LineStartY + static_cast<int>(across);
        x = st.LineStartX + static_cast<int>(along);
    } else {
        y = st.LineStartY + static_cast<int>(along);
        x = st.LineStartX + static_cast<int>(across);
    }
}

// Side and row index the table directly, so both must be in range on entry. An earlier entry for
// that row is overwritten.
void Pdf417StoreIndicator(EngineContext& ctx, int side, int row, const Pdf417LineCodeword& r, bool nearSide) {
    RapRowEntry& e = ctx.Stacked.Pdf.RowIndicators[side][row];
    int y = 0, x = 0;
    Pdf417LinePoint(ctx, nearSide ? r.position : r.position + r.width, y, x);
    e.value = r.code;
    e.y = static_cast<int16_t>(y);
    e.x = static_cast<int16_t>(x);
    e.width = r.width;
}

void Pdf417PointAlongLine(EngineContext& ctx, int axis, int direction, int y, int x, int distance,
                          int unitShift, int& yOut, int& xOut) {
    const DirectionSet& d = AxisDirection(ctx, axis);
    // Despite its name, unitShift is a divisor, with values below 1 taken as 1: distance 160 with
    // unitShift 16 and a Cos of 1024 moves 10 pixels.
    const int64_t f = int64_t{1024} * std::max(1, unitShift);
    const int64_t s = int64_t{distance} * d.Sin / f, c = int64_t{distance} * d.Cos / f;
    const int sign = direction > 0 ? 1 : -1;
    if (axis == 0) {
        yOut = y + sign * static_cast<int>(s);
        xOut = x + sign * static_cast<int>(c);
    } else {
        yOut = y + sign * static_cast<int>(c);
        xOut = x + sign * static_cast<int>(s);
    }
}

// Moves a line's start forward to where it enters the image, first along the line, then across it.
// Slope is the minor change per major pixel in 1/1024. On axis 0 with x = -9, length 100 and slope
// 512, x becomes 1, y grows by 5 and 90 pixels remain. Only the start is clipped, and y, x and
// remaining may already have changed when 0 is returned.
int Pdf417ClipLineStart(EngineContext& ctx, int axis, int direction, int length, int slope, int& y, int& x,
                        int& remaining) {
    const int w = ctx.Geometry.ImageWidth, h = ctx.Geometry.ImageHeight;
    // Major coordinate along the line, minor across it.
    int& major = axis == 0 ? x : y;
    int& minor = axis == 0 ? y : x;
    const int majorLimit = (axis == 0 ? w : h) - 1, minorLimit = (axis == 0 ? h : w) - 1;
    const int sign = direction > 0 ? 1 : -1;
    remaining = length;
    int target = major;
    if (major < 1) target = 1;
    else if (major > majorLimit) target = majorLimit;
    const int moved = (target - major) * sign;
    if (moved < 0) return 0;  // the line runs away from the image
    if (moved > 0) {
        if (moved >= length) return 0;
        minor += static_cast<int>(int64_t{target - major} * slope / 1024);
        major = target;
        remaining = length - moved;
    }
    if (minor < 1 || minor > minorLimit) {
        // Move along the line until the minor coordinate enters the image.
        if (slope == 0) return 0;
        const int goal = minor < 1 ? 1 : minorLimit;
        const int64_t step = int64_t{goal - minor} * 1024 / slope;
        // A step against the line's direction means it runs away from the image; one that uses up
        // the remaining length means it ends before entering. A step that truncates to 0 is
        // refused as well.
        if (step * sign <= 0 || step * sign >= remaining) return 0;
        major += static_cast<int>(step);
        minor = goal;
        remaining -= static_cast<int>(step * sign);
        if (major < 1 || major > majorLimit) return 0;
    }
    return 1;
}

int Pdf417LineQuality(const Pdf417LineCodeword* list, int count) {
    int sum = 0, n = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].code == kCodeStart || list[i].code == kCodeStop) continue;
        sum += list[i].quality;
        ++n;
    }
    // Scaling by ten before the division keeps one decimal of the mean; -1 marks a list without
    // codewords, below any mean of non-negative qualities.
    return n ? sum * 10 / n : -1;
}

int Pdf417LineRunStats(EngineContext& ctx, int, Pdf417RunStats& s, const Pdf417LineCodeword* list, int count) {
    s = Pdf417RunStats{};
    int last = count - 1;
    const bool closing = last > 0 && (list[last].code == kCodeStart || list[last].code == kCodeStop);
    if (closing) --last;
    // Record 0 is taken as the opening marker, so runs are counted from record 1, and a list with
    // nothing after it returns 0.
    int runStart = 1;
    bool leadingOpen = true;
    for (int i = 1; i <= last; ++i) {
        const Pdf417LineCodeword& r = list[i];
        if (s.firstCluster < 0) s.firstCluster = r.cluster;
        else if (s.secondCluster < 0 && r.cluster != s.firstCluster) s.secondCluster = r.cluster;
        if (i > 1 && std::abs(r.column - list[i - 1].column) >= 4) s.smallSteps = 0;
        // A codeword spans 8 elements, so neighbours in one run lie exactly 8 apart and share a
        // cluster. Element indexes 8, 16, 24, 40 in one cluster give a run of 3, then a new run at
        // the fourth record.
        const bool breaks = i > 1 && (r.elementIndex - list[i - 1].elementIndex != 8 || r.cluster != list[i - 1].cluster);
        if (breaks) {
            runStart = i;
            leadingOpen = false;
        }
        const int len = i - runStart + 1;
        if (leadingOpen) {
            s.leading = len;
            s.leadingInSequence = len;
        }
        // The strict comparison keeps the earliest of equally long runs.
        if (len > s.longest) {
            s.longest = len;
            s.longestCluster = r.cluster;
            s.longestFirst = runStart;
        }
        if (i == last && closing) {
            s.trailing = len;
            s.trailingLast = i;
        }
    }
    if (s.longest > 1) ctx.Stacked.Reader.StackedCandidateSeen = 1;
    return s.longest;
}

}  // namespace vistrel
