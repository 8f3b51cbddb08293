#include "symbologies/linear/road/line_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/saturate.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/road_state.h"
#include "symbologies/linear/road/swept_lines.h"

namespace vistrel {

DirectionSet DirectionFromSlope(int slope) {
    const double t = slope / 1024.0;
    const double q = std::sqrt(1.0 + t * t);
    return {slope, SaturatingTrunc(t / q * 1024.0), SaturatingTrunc(1024.0 / q)};
}

void FillEdgeOffsets(EngineContext& ctx, int dir, int y, int x) {
    LinearRoadState& road = ctx.Linear.Road;
    const int* e = road.BarEdgeEnds;
    const int length = road.BarEdgeLength;
    if (length <= 0) return;
    const int m = (dir == 1 ? e[2] - e[0] : e[3] - e[1]) * 1024 / length;
    WorkBuffer<int32_t>& offsets = ctx.Linear.EdgeOffsets;
    const int capacity = static_cast<int>(offsets.size);
    road.EdgeOffsetBase = capacity / 2;
    const int first = road.EdgeOffsetBase + (dir == 1 ? e[1] - x : e[0] - y);
    for (int i = 0; i < length; ++i) {
        const int k = first + i;
        if (k >= 0 && k < capacity) offsets[k] = i * m / 1024;
    }
    const int own = road.EdgeOffsetBase >= first && road.EdgeOffsetBase < first + length
                        ? offsets[road.EdgeOffsetBase] : 0;
    for (int i = 0; i < length; ++i) {
        const int k = first + i;
        if (k >= 0 && k < capacity) offsets[k] -= own;
    }
}

int ScanLineFromBarEdges(EngineContext& ctx, int dir, int sense, int y, int x, int limit) {
    LinearRoadState& road = ctx.Linear.Road;
    if (TraceKeptBarEdgePolarity(ctx, 1, dir, sense, y, x, limit) < 0) return -1;
    const BarEdgeTrace& t = ctx.BarEdge;
    const int y1 = t.FirstEndRow, x1 = t.FirstEndColumn, y2 = t.SecondEndRow, x2 = t.SecondEndColumn;
    road.BarEdgeEnds[0] = y1;
    road.BarEdgeEnds[1] = x1;
    road.BarEdgeEnds[2] = y2;
    road.BarEdgeEnds[3] = x2;
    const int length = dir == 1 ? x2 - x1 + 1 : y2 - y1 + 1;
    const int cross = dir == 1 ? y2 - y1 : x2 - x1;
    road.BarEdgeLength = length;
    if (length <= 0) return -1;
    const int m = cross * 1024 / length;
    if (m < -1220 || m > 1220) return -1;
    DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    set = DirectionFromSlope(-m);
    FillEdgeOffsets(ctx, dir, y, x);

    road.ShortBarEdge = 0;
    if (length >= 15) return 0;
    if (length >= 8) {
        road.ShortBarEdge = 1;
        return 0;
    }
    if (length + std::abs(x2 - x1) / 2 < 15) return -1;
    road.ShortBarEdge = 1;
    return 0;
}

bool PointOnImageBorder(const EngineContext& ctx, int y, int x) {
    const int* rows = ctx.Linear.LinearScanRowLimits;
    return x <= 2 || x >= ctx.Geometry.ImageWidth - 3 || y <= rows[0] + 1 || y >= rows[1] - 2;
}

bool RunsBeyondLine(const EngineContext& ctx, const int* widths, int count) {
    return ctx.Linear.SymbolMayContinue != 0 && ctx.Linear.LineEndsAtBorder != 0 && widths && count > 0 &&
           widths[count - 1] <= 16;
}

int QuietZoneProfile(EngineContext& ctx, int side, int kind, const LineDecodeState& state, int elementIndex,
                     int role, int addOn) {
    LinearRoadState& road = ctx.Linear.Road;
    const int* widths = state.LineList;
    const int n = state.LineCount;
    // An EAN/UPC add-on on this side: the zone lies beyond its elements.
    const int addOnElements = addOn == 5 ? 32 : addOn == 2 ? 14 : 0;
    elementIndex += side == 0 ? -addOnElements : addOnElements;
    const uint8_t* greys = ctx.Linear.ScanGrey.get();
    const int samples = state.SampleCount;
    if (!widths || !greys || elementIndex < 1 || elementIndex >= n || samples <= 0) return 0;
    int64_t before = 0;
    for (int i = 0; i < elementIndex; ++i) before += widths[i];
    const int edge = static_cast<int>(std::min<int64_t>(before / 16, samples - 1));
    // Start side: from the symbol's first element into it; end side: from its last one back.
    const int first = side == 0 ? elementIndex : elementIndex - 1;
    const int step = side == 0 ? 1 : -1;
    const int sample = side == 0 ? edge : std::max(0, edge - 1);
    const int available = side == 0 ? n - elementIndex : elementIndex - 1;
    EdgeModuleLevels(ctx, kind, role, widths + first, step, available, greys, samples, sample, step);
    const int width = (2 * std::max(0, road.EdgeNarrowDark) + std::max(0, road.EdgeNarrowLight)) / 16;
    int qz = QuietZoneClear(greys, samples, sample, -step, width, road.EdgeDarkLevel, road.EdgeLightLevel);
    // An add-on ends with a digit, not a guard: its last three elements span 3 to 6 modules,
    // and its own quiet zone need only be 5. A zone narrower than those elements is judged on
    // 3 modules of the digit instead, as a main symbol's is on 3 modules of its guard.
    if (!qz && addOnElements > 0 && available >= 4)
        qz = QuietZoneClear(greys, samples, sample, -step, EanAddOnQuietWidth(widths + first, step),
                            road.EdgeDarkLevel, road.EdgeLightLevel);
    return qz;
}

namespace {

// The darkest and lightest of the samples [0, count), read in blocks of 64 (a loop compiled to
// vector instructions) until a block holds a sample of at most `stop`: darkest is at most stop
// then, and the range is that of the samples read.
void GreyRangeAbove(const uint8_t* s, int count, int stop, int& darkest, int& lightest) {
    constexpr int kBlock = 64;
    uint8_t lo = 255, hi = 0;
    int i = 0;
    for (; i + kBlock <= count && lo > stop; i += kBlock)
        for (int j = 0; j < kBlock; ++j) lo = std::min(lo, s[i + j]), hi = std::max(hi, s[i + j]);
    for (; i < count && lo > stop; ++i) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
    darkest = lo;
    lightest = hi;
}

}  // namespace

int ExtractBorderLineEdges(EngineContext& ctx, int mode, uint8_t* greys, int count, size_t room, bool startAtBorder,
                           bool endAtBorder, int* widths, int capacity) {
    constexpr int kPad = 8;  // light samples put beyond the border
    // A bar cut by the border: the run there is as dark as the bars (at most dark, a quarter of
    // the line's grey range above its darkest sample) and no wider than the widest of the runs
    // that follow it (a dark background beyond the symbol is wider).
    int front = 0, back = 0, lightest = 0;
    if (count >= 2 && (startAtBorder || endAtBorder)) {
        // An end sample v lies above dark when 4 v > 3 darkest + lightest. The lightest sample
        // is at most 255, so once a sample of at most (4 v - 256) / 3 is seen for the darker
        // border end, neither end holds a cut bar and the rest of the range is not needed.
        const int v = std::min<int>(startAtBorder ? greys[0] : 255, endAtBorder ? greys[count - 1] : 255);
        const int decisive = (4 * v - 256) / 3;
        int darkest = 255;
        GreyRangeAbove(greys, count, decisive, darkest, lightest);
        const int middle = (darkest + lightest) / 2, dark = darkest + (lightest - darkest) / 4;
        auto cutBar = [&](int from, int step) {
            if (greys[from] > dark) return false;
            int runs[9] = {}, k = 0;
            for (int i = from; i >= 0 && i < count && k < 9; i += step) {
                const bool isDark = greys[i] < middle;
                if ((k % 2 == 0) != isDark) ++k;
                if (k < 9) ++runs[k];
            }
            return k >= 8 && runs[0] <= *std::max_element(runs + 1, runs + 9);
        };
        if (darkest > decisive) {
            front = startAtBorder && cutBar(0, 1) ? kPad : 0;
            back = endAtBorder && cutBar(count - 1, -1) ? kPad : 0;
        }
    }
    const size_t padded = static_cast<size_t>(count) + front + back;
    if ((front == 0 && back == 0) || padded > room || padded > ctx.Linear.ScanDerivative.size) {
        // Narrow elements at a linear symbol's ends must not end a quiet zone inside it. A
        // padded line keeps mode 4: its added light samples are no quiet zone to judge. So do
        // the lines of the stacked and composite readings (no linear symbology enabled): a
        // PDF417 start pattern needs the zone the mode-4 walk gives it.
        const bool linear = ctx.Linear.LinearEnableMask != 0;
        const int m = linear && mode == kEdgesQuietZonesElseNone ? kEdgesQuietZonesUnlessDeepFall : mode;
        return MergeInkGaps(greys, count, widths, ExtractLineEdges(ctx, m, greys, count, widths, capacity));
    }
    std::memmove(greys + front, greys, static_cast<size_t>(count));
    std::fill(greys, greys + front, static_cast<uint8_t>(lightest));
    std::fill(greys + front + count, greys + padded, static_cast<uint8_t>(lightest));
    int n = ExtractLineEdges(ctx, mode, greys, static_cast<int>(padded), widths, capacity);
    n = MergeInkGaps(greys, static_cast<int>(padded), widths, n);
    std::memmove(greys, greys + front, static_cast<size_t>(count));
    if (n < 2) return n;
    // The margins lose the added samples; a bar cut by the border starts within a sample of it.
    widths[0] = std::max(1, widths[0] - 16 * front);
    widths[n - 1] = std::max(1, widths[n - 1] - 16 * back);
    return n;
}

void ClearTriedCells(EngineContext& ctx) {
    WorkBuffer<uint8_t>& map = ctx.Linear.TriedCellMap;
    if (map) std::fill(map.get(), map.get() + map.size, 0);
}

namespace {

// The byte and bit of the cell holding (y, x); false outside the map.
bool CellOf(const EngineContext& ctx, int y, int x, size_t& byte, uint8_t& bit) {
    const LinearWorkArea& lin = ctx.Linear;
    if (x < 0 || y < 0 || x >= ctx.Geometry.ImageWidth || y >= ctx.Geometry.ImageHeight) return false;
    byte = static_cast<size_t>(y / 8) * lin.TriedCellRowBytes + x / 64;
    bit = static_cast<uint8_t>(0x80 >> ((x / 8) & 7));
    return byte < lin.TriedCellMap.size;
}

void MarkCell(EngineContext& ctx, int y, int x) {
    size_t byte;
    uint8_t bit;
    if (CellOf(ctx, y, x, byte, bit)) ctx.Linear.TriedCellMap[byte] |= bit;
}

bool CellMarked(const EngineContext& ctx, int y, int x) {
    size_t byte;
    uint8_t bit;
    return CellOf(ctx, y, x, byte, bit) && (ctx.Linear.TriedCellMap[byte] & bit) != 0;
}

}  // namespace

void MarkTriedCells(EngineContext& ctx, int dir, int, int y, int x) {
    const LinearRoadState& road = ctx.Linear.Road;
    if (!ctx.Linear.TriedCellMap) return;
    if (road.BarEdgeLength == 0) {
        MarkCell(ctx, y, x);
        return;
    }
    const WorkBuffer<int32_t>& offsets = ctx.Linear.EdgeOffsets;
    const int capacity = static_cast<int>(offsets.size);
    const int along = dir == 1 ? x : y;
    const int end1 = dir == 1 ? road.BarEdgeEnds[1] : road.BarEdgeEnds[0];
    const int end2 = dir == 1 ? road.BarEdgeEnds[3] : road.BarEdgeEnds[2];
    const int base = road.EdgeOffsetBase >= 0 && road.EdgeOffsetBase < capacity ? offsets[road.EdgeOffsetBase] : 0;
    for (int side = -1; side <= 1; side += 2) {
        const int end = side < 0 ? end1 : end2;
        if ((end - along) * side < 0) continue;
        const int cells = (std::abs(end - along) + 8) / 8;
        for (int j = 0; j < cells; ++j) {
            const int step = side * 8 * j;
            const int k = road.EdgeOffsetBase + step;
            const int offset = (k >= 0 && k < capacity ? offsets[k] : 0) - base;
            if (dir == 1) MarkCell(ctx, y + offset, x + step);
            else MarkCell(ctx, y + step, x + offset);
        }
    }
}

int IsTriedCell(const EngineContext& ctx, int y, int x) {
    if (!ctx.Linear.TriedCellMap) return 0;
    if (CellMarked(ctx, y, x)) return 1;
    int column = x;
    if (x % 8 == 7 && x + 1 < ctx.Geometry.ImageWidth) column = x + 1;
    else if (x % 8 == 0 && x >= 8) column = x - 1;
    if (column != x && CellMarked(ctx, y, column)) return 1;
    if (y % 8 == 7 && y + 1 < ctx.Geometry.ImageHeight && CellMarked(ctx, y + 1, column)) return 1;
    if (y % 8 == 0 && y >= 8 && CellMarked(ctx, y - 1, column)) return 1;
    return 0;
}

int QuietZoneCheck(const int* widths, int n, int reference) {
    if (reference <= 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += widths[i];
    return sum * 10 < static_cast<int64_t>(reference) * 16 ? 1 : 0;
}

int WidthsBelowLimit(const int* widths, int n, int limit) {
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += widths[i];
        if (sum >= limit) return 0;
    }
    return 1;
}

namespace {

// Elements summed, dark and light divisors and elements scanned at one end of a symbol.
struct EndMeasure {
    int summed, darkDivisor, lightDivisor, scanned;
    bool moduleWidth;  // both results are one module width
};

EndMeasure EndMeasureFor(const EngineContext& ctx, int kind, int role) {
    switch (kind) {
    case 1: return {role ? 7 : 6, role ? 11 : 10, role ? 11 : 10, 6, true};
    case kKindDataBar: {
        const bool limited = ctx.Linear.DataBar.DataBarMode == 2;
        return {limited ? 14 : 5, limited ? 18 : 15, limited ? 18 : 15, limited ? 14 : 5, true};
    }
    case kKindCode93: return {6, 6, 3, 6, false};
    case kKindStd2of5: {
        if (ctx.Linear.Std2of5.StartForm == 2) return {4, role ? 3 : 2, 2, 5, false};  // the three-bar start
        return {5, 5, 2, 5, false};
    }
    case kKindCode128: {
        const bool ab = ctx.Linear.Code128.StartSet == 'A' || ctx.Linear.Code128.StartSet == 'B';
        if (role) return {7, 5, 5, 6, false};
        return {6, ab ? 4 : 6, ab ? 7 : 5, 6, false};
    }
    case kKindItf: return {4, role ? 3 : 2, 2, 7, false};
    case kKindCodabar: return {7, 5, 5, 7, false};
    case kKindCode39: return {9, 7, 5, 9, false};
    case kKindEanUpc: return {3, 3, 3, 7, true};
    default: return {role ? 9 : 8, 11, (role ? 9 : 8) - 2, 8, false};
    }
}

}  // namespace

int EdgeModuleLevels(EngineContext& ctx, int kind, int role, const int* elements, int elementStep, int available,
                     const uint8_t* greys, int count, int start, int sampleStep) {
    LinearRoadState& road = ctx.Linear.Road;
    EndMeasure e = EndMeasureFor(ctx, kind, role);
    e.summed = std::min(e.summed, std::max(available, 1));
    e.scanned = std::min(e.scanned, std::max(available, 0));
    int64_t darkSum = 0, lightSum = 0;
    for (int i = 0; i < e.summed; ++i) (i % 2 == 0 ? darkSum : lightSum) += elements[i * elementStep];
    if (e.moduleWidth) {
        road.EdgeNarrowDark = road.EdgeNarrowLight = static_cast<int>((darkSum + lightSum) / e.darkDivisor);
    } else {
        road.EdgeNarrowDark = static_cast<int>(darkSum / e.darkDivisor);
        road.EdgeNarrowLight = static_cast<int>(lightSum / e.lightDivisor);
    }
    // Extremes of the scanned elements along the profile.
    int extremes[16], at[16], n = 0;
    int position = start * 16;
    int darkMean = 0, lightMean = 0, darks = 0, lights = 0;
    for (int i = 0; i < e.scanned && n < 16; ++i) {
        const int w = elements[i * elementStep];
        const bool dark = i % 2 == 0;
        int best = dark ? 255 : 0, bestAt = position / 16;
        const int samples = std::max(1, w / 16);
        for (int k = 0; k < samples; ++k) {
            const int s = position / 16 + k * sampleStep - (sampleStep < 0 ? 1 : 0);
            if (s < 0 || s >= count) break;
            if (dark ? greys[s] < best : greys[s] > best) best = greys[s], bestAt = s;
        }
        position += sampleStep * w;
        at[n] = bestAt;
        extremes[n++] = best;
        if (dark) darkMean += best, ++darks;
        else lightMean += best, ++lights;
    }
    int t = 256, o = 0;
    for (int i = 1; i < n; ++i) {
        const int d = std::abs(extremes[i] - extremes[i - 1]);
        t = std::min(t, d);
        o = std::max(o, d);
    }
    if (n < 2) t = 0;
    road.EdgeDarkLevel = darks ? darkMean / darks : 0;
    road.EdgeLightLevel = lights ? lightMean / lights : 255;
    if (t > 0 && o * 16 / t <= 32 && darks >= 2 && lights >= 2) {
        // Each level extrapolated from the first two extremes of its colour to one module
        // beyond the edge.
        const int module = (std::max(0, road.EdgeNarrowDark) + std::max(0, road.EdgeNarrowLight)) / 16;
        const int beyond = start - sampleStep * module;
        auto extrapolate = [&](int first) {
            const int span = std::abs(at[first + 2] - at[first]);
            const int v = extremes[first], dv = extremes[first] - extremes[first + 2];
            const int level = span > 0 ? v + dv * std::abs(at[first] - beyond) / span : v;
            return std::clamp(level, 0, 255);
        };
        road.EdgeDarkLevel = extrapolate(0);
        road.EdgeLightLevel = extrapolate(1);
    }
    return kind == 0 ? 256 : t * 35 / 100;
}

int QuietZoneClear(const uint8_t* greys, int count, int start, int sampleStep, int width, int darkLevel,
                   int lightLevel) {
    const int available = sampleStep > 0 ? count - 1 - start : start;
    const int examined = std::min(width, std::max(0, available));
    if (examined <= 0) return 0;
    const int threshold = (darkLevel + lightLevel) / 2;
    int light = 0, darkRun = 0, darkTotal = 0;
    bool seenLight = false, darkAfterLight = false;
    for (int i = 1; i <= examined; ++i) {
        const int s = start + i * sampleStep;
        if (greys[s] < threshold && seenLight) {
            darkAfterLight = true;
            if (++darkRun >= 5 || 2 * ++darkTotal >= examined) return 0;
            continue;
        }
        darkRun = 0;
        seenLight = true;
        if (!darkAfterLight && ++light >= width) return 1;
    }
    return light >= width ? 1 : 0;
}

int ElementToPoint(EngineContext& ctx, int, int n, const int* elements, int available, int dir, int sense,
                   int& dy, int& dx) {
    if (available < n || n < 0) return 0;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += elements[i];
    const DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    const DirectionSet d = DirectionFromSlope(set.Tan);
    const int cosV = sense < 0 ? -d.Cos : d.Cos, sinV = sense < 0 ? -d.Sin : d.Sin;
    if (dir == 1) {
        dy = ClampToInt(cosV * sum / 16384);
        dx = ClampToInt(sinV * sum / 16384);
    } else {
        dy = ClampToInt(sinV * sum / 16384);
        dx = ClampToInt(cosV * sum / 16384);
    }
    return 1;
}

int CountElementsWithin(int y1, int x1, int y2, int x2, const int* widths, int n) {
    const int64_t dy = y2 - y1, dx = x2 - x1;
    const int64_t limit = 16 * static_cast<int64_t>(ISqrt(static_cast<uint32_t>(std::min<int64_t>(dy * dy + dx * dx, UINT32_MAX))));
    int64_t sum = 0;
    int k = 0;
    for (; k < n; ++k) {
        sum += widths[k];
        if (sum > limit) break;
    }
    return k;
}

int RankWidths(const int* widthsEnd, int n) {
    const int m = std::min(n - 1, 14);
    if (m <= 0) return 1;
    int w[14], rank[14];
    for (int i = 0; i < m; ++i) w[i] = widthsEnd[-1 - i];
    int top = 0;
    for (int i = 0; i < m; ++i) {
        rank[i] = 1;
        for (int j = 0; j < m; ++j)
            if (w[j] > w[i]) ++rank[i];
        top = std::max(top, rank[i]);
    }
    if (top <= 2) {
        for (int i = 0; i < m; ++i)
            if (rank[i] == 1) return i == 0 ? 2 : i + 1;
        return 1;
    }
    int best = 0, bestSum = rank[0] + rank[1], ties = 0;
    for (int i = 1; i + 1 < m; ++i) {
        const int sum = rank[i] + rank[i + 1];
        if (sum < bestSum) best = i, bestSum = sum, ties = 0;
        else if (sum == bestSum) ++ties;
    }
    if (ties == 0) return best + 2;
    const int firstLarger = std::max(rank[0], rank[1]);
    int chosen = -1;
    for (int i = 0; i < ties && i + 1 < m; ++i)
        if (std::max(rank[i], rank[i + 1]) < firstLarger) chosen = i;
    return chosen < 0 ? 2 : chosen + 2;
}

}  // namespace vistrel
