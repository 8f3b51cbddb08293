// Rows of a symbol that spans several scan rows (a stacked GS1 DataBar, the linear component
// of a composite): the row just read is tracked and lines are laid beyond it, row by row.
#include "symbologies/linear/road/row_scan.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/linear/road/scan_dispatch.h"
#include "symbologies/stacked/composite/composite_join.h"

namespace vistrel {

namespace {

constexpr int kMaxTrackedRows = 12;
constexpr int kRowScanLines = 50;
constexpr int kPhaseLines = 10;
constexpr int kAfterComponentLines = 8;  // at most, a phase of the search beyond a 2D component
constexpr int kTraceLimit = 240;         // the line decoder's bar-edge trace
constexpr int kRectWidening = 100;

const DirectionSet& DirectionOf(const EngineContext& ctx, int dir) {
    return dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
}

// A row scan's first position beyond the scan rectangle moves that edge of it 100 pixels
// outwards, inside the image.
void WidenScanRectTo(EngineContext& ctx, int dir, int position) {
    int* rect = ctx.Linear.Road.ScanRect;
    const ImageGeometry& g = ctx.Geometry;
    int& low = rect[dir == 0 ? 0 : 2];
    int& high = rect[dir == 0 ? 1 : 3];
    const int limit = (dir == 0 ? g.ImageHeight : g.ImageWidth) - 2;
    if (position < low) low = std::max(1, low - kRectWidening);
    if (position > high) high = std::min(limit, high + kRectWidening);
}

// Where the other component of a composite lies against the component just read: the side
// (+1 beyond its rows, -1 before them, 0 not known), the distance from them to the first line,
// and the rows' extent across the lines (low, high on the centre line), in pixels.
struct CompositeSearch {
    int side;
    int distance;
    int low, high;
};

CompositeSearch CompositeSearchPlan(const EngineContext& ctx, int dir) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    const LinearRoadState& road = ctx.Linear.Road;
    const int across = dir == 0 ? 1 : 0;
    CompositeSearch plan{0, 0, road.TrackedSpanLow, road.TrackedSpanHigh};
    if (c.LinearKind > 0) {
        // The 2D component stands over the linear component's top side: the corners of the
        // read just finished are in reading order. The first line lies two narrow elements
        // beyond the symbol (six for an EAN/UPC, whose guard bars reach into the separator).
        const int* l = road.StoredCorners;  // TL, TR, BL, BR (x, y)
        const int top = l[across] + l[2 + across], bottom = l[4 + across] + l[6 + across];
        plan.side = top < bottom ? -1 : top > bottom ? 1 : 0;
        // A GS1 DataBar of several rows may have been finished on a lower row: its corners
        // give the whole symbol.
        if (c.LinearKind <= 3 && ctx.Linear.DataBar.RowsCornered)
            for (int k = 0; k < 4; ++k) {
                int y, x;
                ProjectToCentreLine(ctx, dir, l[2 * k + 1], l[2 * k], y, x);
                plan.low = std::min(plan.low, dir == 0 ? y : x);
                plan.high = std::max(plan.high, dir == 0 ? y : x);
            }
        const int factor = c.LinearKind == 5 && ctx.Linear.DataBar.DataBarMode == 0 ? 6 : 2;
        plan.distance = factor * std::max(road.EdgeNarrowDark, 0) / 16;
        return plan;
    }
    // A parked 2D component: the linear component lies beyond its last row, two rows on.
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const int h1 = std::abs(s.leftRowPitch), h2 = std::abs(s.rightRowPitch);  // 1/32 pixel
    plan.distance = h1 > 0 && h2 > 0 ? (h1 + h2) * 2 / 64 : (h1 + h2) * 2 / 32;
    plan.side = s.axis == dir ? s.orientation : 0;
    return plan;
}

// A phase of the composite search: its line budget and the spacing of its lines. A phase over
// a distance d has d / 2 lines 2 pixels apart, at least 1 and at most `cap`; past 10 lines
// the spacing grows to d / 10 instead.
struct SearchPhase {
    int budget;
    int spacing;
};

SearchPhase PhaseOver(int d, int cap) {
    d = std::max(d, 0);
    return {std::clamp(d / 2, 1, cap), d / 2 > kPhaseLines ? d / 10 : 2};
}

// The other component of a composite whose first component was just read: lines from the
// planned distance beyond the component's rows on the side the plan gives (both sides, the
// side before the rows first, when it gives none), 10 lines 2 pixels apart after a linear
// component, at most 8 over the planned distance after a 2D component. A line that reads a
// further row of the symbol (a stacked GS1 DataBar) tracks it and the search goes on beyond
// that row. A side ends where a parked EAN/UPC is met again.
int CompositeRowScanLines(EngineContext& ctx, int dir) {
    LinearRoadState& road = ctx.Linear.Road;
    const bool linearRead = ctx.Stacked.Composite.LinearKind > 0;
    if (linearRead) road.LinearCandidateSeen = 1;
    else ctx.Stacked.Reader.StackedCandidateSeen = 0;
    const int* rect = road.ScanRect;
    const CompositeSearch plan = CompositeSearchPlan(ctx, dir);
    const int cap = linearRead ? kPhaseLines : kAfterComponentLines;
    int lines = 0;
    for (int side = -1; side <= 1; side += 2) {
        if (plan.side != 0 && side != plan.side) continue;
        int position = RowStartOffset(side, 1, plan.distance, plan.low, plan.high);
        WidenScanRectTo(ctx, dir, position);
        SearchPhase phase = linearRead ? SearchPhase{kPhaseLines, 2} : PhaseOver(plan.distance, cap);
        // The lines that a jump over a tracked row passed by: from `skipped`, `skippedLength`
        // pixels on.
        int skipped = 0, skippedLength = 0;
        int previousY = -1, previousX = -1;
        for (int k = 0;; ++k) {
            if (k >= phase.budget) {
                if (skippedLength <= 0) break;
                // Nothing beyond the row: the bar edge that tracked it may have run on through
                // a separator into the next row, which the jump then passed.
                position = skipped;
                phase = PhaseOver(skippedLength, cap);
                skippedLength = 0;
                k = 0;
            }
            if (ctx.Trace.StopWord || road.LinearAreaDone != 0 || ++lines > kRowScanLines)
                return LinearAreaResult(ctx, -1);
            int sy, sx;
            const int extent = dir == 1 ? ScanLineEnds(ctx, 1, 1, road.ScanCentreY, position, rect, sy, sx)
                                        : ScanLineEnds(ctx, 0, 1, position, road.ScanCentreX, rect, sy, sx);
            if (sy == previousY && sx == previousX) break;
            previousY = sy;
            previousX = sx;
            const int r = ScanLineDispatch(ctx, dir, 1, sy, sx, extent);
            if (r > 0) return LinearAreaResult(ctx, r);
            if (road.RefoundMarker == kRefound) {
                road.RefoundMarker = 1;
                break;
            }
            if (road.LinearAreaDone == 9) road.LinearAreaDone = 0;
            else if (road.LinearAreaDone != 0) return LinearAreaResult(ctx, -1);
            if (r == -9 && road.TrackedRowCount < kMaxTrackedRows) {
                // A further row was read: the search goes on beyond it.
                const int* band = road.RowBands[TrackRow(ctx, dir, 1)];
                const int a = dir == 0 ? band[0] : band[2], b = dir == 0 ? band[1] : band[3];
                const int low = std::min(a, b), high = std::max(a, b);
                const int next = RowStartOffset(side, 0, 0, low, high);
                skipped = position + 2 * side;
                skippedLength = std::max(0, (next - skipped) * side);
                phase = PhaseOver(std::abs(next - (side > 0 ? high : low)), cap);
                position = next;
                WidenScanRectTo(ctx, dir, position);
                k = -1;
                continue;
            }
            position += phase.spacing * side;
        }
    }
    return LinearAreaResult(ctx, -1);
}

int CompositeRowScan(EngineContext& ctx, int dir) {
    LinearRoadState& road = ctx.Linear.Road;
    road.RowScanMode = kRowScanComposite;
    road.RowScanContrast = road.LineContrast;
    road.RefoundMarker = ctx.Stacked.Composite.LinearKind == 5 ? 1 : 0;
    const int r = CompositeRowScanLines(ctx, dir);
    road.RowScanMode = 0;
    road.RefoundMarker = 0;
    return r;
}

}  // namespace

bool RowScanWanted(const EngineContext& ctx) {
    const LinearRoadState& road = ctx.Linear.Road;
    const DataBarState& bar = ctx.Linear.DataBar;
    const char letter = ctx.Symbol.CodeKindLetter;
    if (ctx.Linear.Found.Count > 0) return false;  // a -9 of a symbol matched to the MultiBar list
    if ((bar.DataBarMode == 1 || bar.DataBarMode == 3) && (bar.DataBarReadUnderWay > 0 || road.CompositeLinkFlag > 0))
        return true;
    if (bar.DataBarMode == 2 && road.CompositeLinkFlag > 0) return true;
    if (letter == 'W' && road.CompositeLinkFlag > 0) return true;
    if (ctx.Stacked.Composite.State > 0 && ctx.Stacked.Composite.Parked) return true;
    return letter >= 'A' && letter <= 'C' && (road.CompositePending & 0x30) != 0;
}

void ProjectToCentreLine(const EngineContext& ctx, int dir, int y, int x, int& outY, int& outX) {
    const LinearRoadState& road = ctx.Linear.Road;
    if (dir == 0) {
        outY = static_cast<int>(y + static_cast<int64_t>(road.ScanCentreX - x) * DirectionOf(ctx, 0).Tan / 1024);
        outX = road.ScanCentreX;
    } else {
        outY = road.ScanCentreY;
        outX = static_cast<int>(x + static_cast<int64_t>(road.ScanCentreY - y) * DirectionOf(ctx, 1).Tan / 1024);
    }
}

int TrackRow(EngineContext& ctx, int dir, int updateSpan) {
    LinearRoadState& road = ctx.Linear.Road;
    const int row = std::min(road.TrackedRowCount + 1, kMaxTrackedRows);
    road.TrackedRowCount = row;
    // An edge traced up to the line decoder's limit is traced again to its ends.
    const int along = dir == 1 ? road.BarEdgeEnds[3] - road.BarEdgeEnds[1] : road.BarEdgeEnds[2] - road.BarEdgeEnds[0];
    if (std::abs(along) >= kTraceLimit)
        ScanLineFromBarEdges(ctx, dir, road.SampleSense, road.BarEdgePoint[0], road.BarEdgePoint[1],
                             ctx.Geometry.ImageHeight);
    int y1, x1, y2, x2;
    ProjectToCentreLine(ctx, dir, road.BarEdgeEnds[0], road.BarEdgeEnds[1], y1, x1);
    ProjectToCentreLine(ctx, dir, road.BarEdgeEnds[2], road.BarEdgeEnds[3], y2, x2);
    int* band = road.RowBands[row];
    band[0] = y1;  // row-low
    band[1] = y2;  // row-high
    band[2] = x1;  // column-low
    band[3] = x2;  // column-high
    if (updateSpan) {
        road.TrackedSpanLow = std::min(road.TrackedSpanLow, dir == 0 ? band[0] : band[2]);
        road.TrackedSpanHigh = std::max(road.TrackedSpanHigh, dir == 0 ? band[1] : band[3]);
    }
    return row;
}

int RowOfPoint(const EngineContext& ctx, int dir, int y, int x) {
    const LinearRoadState& road = ctx.Linear.Road;
    if (road.TrackedRowCount <= 0) return -1;
    int py, px;
    ProjectToCentreLine(ctx, dir, y, x, py, px);
    for (int i = 1; i <= std::min(road.TrackedRowCount, kMaxTrackedRows); ++i) {
        const int* band = road.RowBands[i];
        const int v = dir == 1 ? px : py;
        const int low = dir == 1 ? band[2] : band[0], high = dir == 1 ? band[3] : band[1];
        if (v >= std::min(low, high) && v <= std::max(low, high)) return i - 1;
    }
    return -1;
}

int RowStartOffset(int sense, int fixedMode, int offset, int low, int high) {
    int d;
    if (fixedMode) d = sense < 0 ? -offset : offset;
    else {
        d = offset > 0 ? 2 * (high - low) / 3 : (high - low) / 2;
        if (sense <= 0) d = -d;
    }
    return sense > 0 ? high + d : low + d;
}

namespace {

// The rows of a GS1 DataBar beyond the tracked ones: first on the side the DataBar reader
// expects (phase 1), then on the other side and inside the tracked band (phase 2).
int DataBarRowScan(EngineContext& ctx, int dir, int linePosition) {
    LinearRoadState& road = ctx.Linear.Road;
    road.LinearCandidateSeen = 1;
    const int* rect = road.ScanRect;
    int lines = 0, last = -9, result = -1;
    int previousY = -1, previousX = -1;
    const bool skipsFree = ctx.Linear.DataBar.DataBarReadUnderWay > 0 || road.CompositeLinkFlag > 0;
    enum Step { kGoOn, kEnd, kSameLine, kInTrackedRow };
    int skippedRow = -1;
    // One line through `position` on the centre line; kEnd with the scan's result in `result`.
    // While `skipRows`, a line starting in a tracked row is not laid (kInTrackedRow, the row
    // in `skippedRow`).
    auto lineAt = [&](int position, bool skipRows) {
        if (ctx.Trace.StopWord || road.LinearAreaDone != 0) {
            result = -1;
            return kEnd;
        }
        int sy, sx;
        const int extent = dir == 1 ? ScanLineEnds(ctx, 1, 1, road.ScanCentreY, position, rect, sy, sx)
                                    : ScanLineEnds(ctx, 0, 1, position, road.ScanCentreX, rect, sy, sx);
        skippedRow = skipRows ? RowOfPoint(ctx, dir, sy, sx) : -1;
        if (!(skippedRow >= 0 && skipsFree) && ++lines > kRowScanLines) {
            result = last;
            return kEnd;
        }
        if (skippedRow >= 0) return kInTrackedRow;
        if (sy == previousY && sx == previousX) return kSameLine;
        previousY = sy;
        previousX = sx;
        last = ScanLineDispatch(ctx, dir, 1, sy, sx, extent);
        if (last > 0) {
            result = last;
            return kEnd;
        }
        if (road.LinearAreaDone == 9) {
            road.LinearAreaDone = 0;
        } else if (road.LinearAreaDone != 0) {
            result = -1;
            return kEnd;
        }
        return kGoOn;
    };
    // The rows on the side the DataBar reader expects first (after the tracked ones when it
    // does not know), then those on the other side. On the first side a line that would start
    // in a tracked row jumps beyond that row instead.
    // The first position beyond a tracked row on a side.
    auto beyondRow = [&](int side, int row) {
        const int* band = road.RowBands[row];
        const int low = dir == 0 ? band[0] : band[2], high = dir == 0 ? band[1] : band[3];
        return RowStartOffset(side, 0, 0, std::min(low, high), std::max(low, high));
    };
    const int first = DataBarRowScanSide(ctx, dir) < 0 ? -1 : 1;
    // In the second phase a line that reads a part of a 2D component (a stacked candidate)
    // tracks no row: the scan goes on in the narrowed band.
    bool componentSeen = false;
    for (int side = first; (side == first || side == -first) && !componentSeen; side -= 2 * first) {
        const bool firstPhase = side == first;
        road.RowScanPhase = firstPhase ? 1 : 2;
        int position = RowStartOffset(side, 0, 0, road.TrackedSpanLow, road.TrackedSpanHigh);
        WidenScanRectTo(ctx, dir, position);
        previousY = previousX = -1;
        for (int phase = 0; phase < kPhaseLines; ++phase) {
            const Step step = lineAt(position, firstPhase);
            if (step == kEnd) return LinearAreaResult(ctx, result);
            if (step == kSameLine) break;
            if (step == kInTrackedRow) {
                const int next = beyondRow(side, skippedRow + 1);
                position = (next - position) * side > 0 ? next : position + 2 * side;
                if (skipsFree) --phase;
                continue;
            }
            if (last == -9 && !firstPhase && road.HitKind <= 1) {
                componentSeen = true;
                break;
            }
            if (last == -9 && road.TrackedRowCount < kMaxTrackedRows) {
                // A further row was read: go on beyond it.
                position = beyondRow(side, TrackRow(ctx, dir, 1));
                WidenScanRectTo(ctx, dir, position);
                phase = -1;
                continue;
            }
            position += 2 * side;
        }
    }
    // A bar edge traced on through a separator into the next row of a GS1 DataBar makes the
    // tracked band cover rows not read yet: the band's parts on either side of the line that
    // read the first row are scanned, 2 pixels apart or in 10 lines. A line of the second phase
    // or of the band that reads a part of a 2D component narrows the band to its part on the
    // expected side, and the parts are scanned (again).
    const DataBarState& bar = ctx.Linear.DataBar;
    if ((bar.DataBarMode == 1 || bar.DataBarMode == 3) && bar.DataBarReadUnderWay > 0) {
        int low = road.TrackedSpanLow, high = road.TrackedSpanHigh;
        // Twelfths of the band given up: 5 (7) when an Omnidirectional row ended on an inner
        // (outer) character, else half.
        const int narrowing = bar.DataBarMode != 1 ? 6 : DataBarHalfFlag(ctx) ? 7 : 5;
        auto narrow = [&] {
            const int d = (high - low) * narrowing / 12;
            if (first > 0) low += d;
            else high -= d;
        };
        if (componentSeen) narrow();
        for (int narrowed = 0, again = 1; again && narrowed <= kMaxTrackedRows; ++narrowed) {
            again = 0;
            for (int side = 1; side >= -1 && !again; side -= 2) {
                const int room = side > 0 ? high - linePosition : linePosition - low;
                const int spacing = std::max(2, room / kPhaseLines);
                previousY = previousX = -1;
                for (int k = 1; k * spacing <= room && k <= kPhaseLines; ++k) {
                    const Step step = lineAt(linePosition + side * k * spacing, false);
                    if (step == kEnd) return LinearAreaResult(ctx, result);
                    if (step == kGoOn && last == -9 && road.HitKind <= 1) {
                        narrow();
                        again = 1;
                        break;
                    }
                }
            }
        }
    }
    return LinearAreaResult(ctx, last);
}

}  // namespace

int StackedRowScan(EngineContext& ctx, int dir, int linePosition) {
    LinearRoadState& road = ctx.Linear.Road;
    road.TrackedRowCount = 0;
    road.TrackedSpanLow = 999999;
    road.TrackedSpanHigh = -1;
    TrackRow(ctx, dir, 1);
    road.RowScanActive = 1;
    road.RowScanDirection = DirectionOf(ctx, dir);
    const CompositeJoinState& composite = ctx.Stacked.Composite;
    if (composite.LinearKind > 0 || (composite.State > 0 && composite.Parked)) return CompositeRowScan(ctx, dir);
    // A GS1 DataBar on its own continues only when it may have further rows.
    const int mode = ctx.Linear.DataBar.DataBarMode;
    const char letter = ctx.Symbol.CodeKindLetter;
    if (mode != 1 && mode != 3 && letter != 'W' && !(letter >= 'A' && letter <= 'C')) return -1;
    road.RowScanMode = mode > 0 ? 1 << (mode - 1) : 0;
    road.RowScanContrast = road.LineContrast;
    const int r = DataBarRowScan(ctx, dir, linePosition);
    road.RowScanMode = road.RowScanPhase = 0;
    return r;
}

}  // namespace vistrel
