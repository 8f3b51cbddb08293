#include "symbologies/linear/road/line_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/saturate.h"
#include "symbologies/linear/codabar/codabar_reader.h"
#include "symbologies/linear/code128/code128_reader.h"
#include "symbologies/linear/code39/code39_reader.h"
#include "symbologies/linear/code93/code93_reader.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/ean/ean_road.h"
#include "symbologies/linear/itf/itf_reader.h"
#include "symbologies/linear/linear_chars.h"
#include "symbologies/linear/multibar.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/linear/road/symbol_extent.h"
#include "symbologies/linear/std2of5/std2of5_reader.h"
#include "symbologies/stacked/composite/composite_join.h"

namespace vistrel {

namespace {

// The LinearTry entries in the order a swept line tries them.
struct TryEntry {
    uint16_t kind;
    LinearTryEntry entry;
    ContinueLineEntry cont;    // continues a symbol read in part on earlier lines
    FinalCheckEntry final;     // checks a symbol assembled over several lines
    CopyResultEntry copy;      // the data of a complete read (null: the kind writes it itself)
    int charElements;          // elements of one symbol character
};
constexpr TryEntry kTries[] = {
    {kKindEanUpc, LinearTryEanUpc, EanContinueLine, EanBuildResult, nullptr, 4},
    {kKindCode39, LinearTryCode39, Code39ContinueLine, Code39FinalCheck, Code39CopyResult, 10},
    {kKindCodabar, LinearTryCodabar, CodabarContinueLine, CodabarFinalCheck, CodabarCopyResult, 8},
    {kKindItf, LinearTryItf, ItfContinueLine, ItfFinalCheck, ItfCopyResult, 10},
    {kKindCode128, LinearTryCode128, Code128ContinueLine, Code128FinalCheck, nullptr, 6},
    {kKindDataBar, LinearTryDataBar, DataBarContinueLine, DataBarFinalCheck, nullptr, 8},
    {kKindStd2of5, LinearTryStd2of5, Std2of5ContinueLine, Std2of5FinalCheck, Std2of5CopyResult, 10},
    {kKindCode93, LinearTryCode93, Code93ContinueLine, Code93FinalCheck, Code93CopyResult, 6},
};

}  // namespace

int VoteRead(EngineContext& ctx, const uint8_t* data, int length) {
    LinearRoadState& road = ctx.Linear.Road;
    length = std::clamp(length, 0, kReadTableBytes);
    for (int i = 0; i < road.ReadTableCount; ++i) {
        ReadTableEntry& e = road.ReadTable[i];
        if (e.Length == length && std::memcmp(e.Data, data, static_cast<size_t>(length)) == 0) {
            ++e.Lines;
            return i;
        }
    }
    if (ctx.Linear.RequiredReads == 1) road.ReadTableCount = 0;
    if (road.ReadTableCount >= kReadTableEntries) return -1;
    ReadTableEntry& e = road.ReadTable[road.ReadTableCount];
    std::memcpy(e.Data, data, static_cast<size_t>(length));
    e.Length = length;
    e.Lines = 1;
    e.Found = 0;
    return road.ReadTableCount++;
}

namespace {

// The point of the traced first bar edge at `along` (a row for dir 0, a column for dir 1).
void EdgePointAt(const EngineContext& ctx, int dir, int y, int x, int along, int& py, int& px) {
    const LinearRoadState& road = ctx.Linear.Road;
    const WorkBuffer<int32_t>& offsets = ctx.Linear.EdgeOffsets;
    const int k = road.EdgeOffsetBase + along - (dir == 1 ? x : y);
    const int offset = k >= 0 && static_cast<size_t>(k) < offsets.size ? offsets[k] : 0;
    if (dir == 1) py = y + offset, px = along;
    else py = along, px = x + offset;
}

// Index of the even entry (a space or the margin) at or before the element holding sample s.
int ElementAtSample(const int* widths, int n, int s) {
    int64_t position = 0;
    for (int i = 0; i < n; ++i) {
        position += widths[i];
        if (position > static_cast<int64_t>(s) * 16) return i & ~1;
    }
    return (n - 1) & ~1;
}

// The elements of the swept line sampled into ScanGrey: in `mode`, else with no quiet zone.
int SweptLineEdges(EngineContext& ctx, int mode, int samples, int* widths, int capacity) {
    WorkBuffer<uint8_t>& greys = ctx.Linear.ScanGrey;
    const bool start = PointOnImageBorder(ctx, ctx.Profile.StartRow, ctx.Profile.StartColumn);
    const bool end = ctx.Linear.LineEndsAtBorder != 0;
    if (mode == kEdgesBothQuietZones)
        return ExtractBorderLineEdges(ctx, kEdgesQuietZonesElseNone, greys.get(), samples, greys.size, start, end,
                                      widths, capacity);
    const int count = ExtractBorderLineEdges(ctx, mode, greys.get(), samples, greys.size, start, end, widths, capacity);
    if (count != 0) return count;
    return ExtractBorderLineEdges(ctx, kEdgesNoQuietZone, greys.get(), samples, greys.size, start, end, widths, capacity);
}

// Runs the final steps of a read that enough lines agree on; its data length, or -1.
int FinishRead(EngineContext& ctx, uint16_t kind) {
    LinearWorkArea& lin = ctx.Linear;
    if (kind == kKindCode128) {
        uint8_t values[kCode128KeptMax];
        const int count = std::clamp(lin.ReadResult, 0, kCode128KeptMax);
        std::memcpy(values, ctx.Symbol.SymbolData, static_cast<size_t>(count));
        Code128CopyResult(ctx, values, count, lin.Code128.Kept);
        lin.Code128.KeptCount = count;
        if (Code128Interpret(ctx, values, count) < 0) return -1;
        ctx.Symbol.CodeKindLetter = lin.Code128.Gs1Flag ? 'W' : 'K';
        if (lin.Road.CompositeLinkFlag != 1 && !(lin.LinearEnableMask & kKindCode128)) return -1;
        if (lin.Code128.DataLength <= 0) return -1;  // FNC3: no data
        return lin.Code128.DataLength;
    }
    const bool eanComposite = kind == kKindEanUpc && (lin.Road.CompositePending & 0x030);
    if (lin.Road.CompositeLinkFlag != 1 && !eanComposite && !(lin.LinearEnableMask & kind)) return -1;
    if (kind == kKindEanUpc) return EanFinishRead(ctx);
    return FinishBarsRead(ctx, kind);
}

// The element index of `at` (y, x) on a line that starts at (sy, sx) in the current direction.
int ElementAtPoint(const EngineContext& ctx, int dir, const int* widths, int count, int sy, int sx, int y, int x) {
    const DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    const int major = std::abs(dir == 1 ? y - sy : x - sx);
    const int sample = set.Cos > 0 ? static_cast<int>(static_cast<int64_t>(major) * 1024 / set.Cos) : major;
    return ElementAtSample(widths, count, sample);
}

// Continues a symbol read in part on the last swept line over lines swept along the bar edge
// at its resume point. Returns the character count of a complete symbol (its values in the
// symbol's data buffer and its ends placed), or -1 when the continuation ends without one.
int ContinueSymbol(EngineContext& ctx, const TryEntry& t, int dir, int sense, const int* rect, int resumeY,
                   int resumeX) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    int* widths = lin.Elements.get() + std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    const int capacity = std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    const DirectionSet saved = set;
    for (int step = 0; step < 12; ++step) {
        // The bar edge at the resume point gives the direction of the next lines.
        if (TraceBarEdge(ctx, dir, -sense, resumeY, resumeX, 240) < 0) break;
        const BarEdgeTrace& e = ctx.BarEdge;
        const int low = dir == 1 ? e.FirstEndColumn : e.FirstEndRow, high = dir == 1 ? e.SecondEndColumn : e.SecondEndRow;
        const int span = high - low;
        if (span <= 0) break;
        const int cross = dir == 1 ? e.SecondEndRow - e.FirstEndRow : e.SecondEndColumn - e.FirstEndColumn;
        const int m = cross * 1024 / span;
        if (m < -1220 || m > 1220) break;
        const double tn = -m / 1024.0, q = std::sqrt(1.0 + tn * tn);
        set = {-m, SaturatingTrunc(tn / q * 1024.0), SaturatingTrunc(1024.0 / q)};
        const int minimum = std::max(2, span / 10);
        bool progressed = false;
        const int centre = low + span / 2;
        // The middle of the edge, then a quarter and an eighth of it to either side.
        int along[5], positions = 0;
        along[positions++] = centre;
        for (int parts = 4; parts <= 8 && span / parts >= minimum; parts *= 2) {
            along[positions++] = centre - span / parts;
            along[positions++] = centre + span / parts;
        }
        for (int p = 0; p < positions && !progressed; ++p) {
            const int a = along[p];
            // The point of the traced edge at this position.
            const int py = dir == 1 ? e.FirstEndRow + (a - low) * cross / span : a;
            const int px = dir == 1 ? a : e.FirstEndColumn + (a - low) * cross / span;
            int sy, sx;
            const int extent = ScanLineEnds(ctx, dir, sense, py, px, rect, sy, sx);
            if (extent < 20) continue;
            const int n = SampleScanLine(ctx, dir, sense, sy, sx, extent, lin.ScanGrey.get(), lin.ScanGrey.size);
            if (n < 20) continue;
            lin.LineEndsAtBorder = PointOnImageBorder(ctx, ctx.Profile.EndRow, ctx.Profile.EndColumn) ? 1 : 0;
            int count = SweptLineEdges(ctx, kEdgesRightQuietZone, n, widths, capacity);
            if (count < 8) continue;
            const int resume = std::max(0, ElementAtPoint(ctx, dir, widths, count, sy, sx, py, px));
            const int kept = lin.LinearCharCount;
            lin.SymbolMayContinue = 0;
            const int r = t.cont(ctx, widths + resume, count - resume, resume,
                                 lin.LinearChars + std::min(kept, kLinearCharsMax));
            const int consumed = resume - std::min(2, resume) + lin.ElementsConsumed;
            int dy = 0, dx = 0;
            if (r >= 0) {
                if (t.kind == kKindEanUpc) EanContinuedAddOn(ctx, widths, count, consumed);
                const int total = t.final ? t.final(ctx) : -1;
                if (total <= 0 || !ElementToPoint(ctx, t.kind, consumed, widths, count, dir, sense, dy, dx)) break;
                road.SymbolEndEdge[0] = sy + dy;
                road.SymbolEndEdge[1] = sx + dx;
                set = saved;
                return total;
            }
            if (lin.LinearCharCount > kept) {
                // More characters: resume on the last of them on this line.
                const int last = std::max(0, consumed - t.charElements);
                if (!ElementToPoint(ctx, t.kind, last + 1, widths, count, dir, sense, dy, dx)) break;
                resumeY = sy + dy;
                resumeX = sx + dx;
                progressed = true;
            }
        }
        if (!progressed) break;
    }
    set = saved;
    return -1;
}

}  // namespace

int LinearMinElements(int n, uint16_t kinds) {
    if (kinds & kKindCode128) return n >= 7 ? 0 : -1;
    if (kinds & (kKindEanUpc | kKindCodabar)) return n >= 8 ? 0 : -1;
    if (kinds & kKindCode39) return n >= 10 ? 0 : -1;
    if (kinds & kKindItf) return n >= 15 ? 0 : -1;
    if (kinds & kKindCode93) return n >= 7 ? 0 : -1;
    if (kinds & kKindStd2of5) return n >= 11 ? 0 : -1;
    if (kinds & kKindDataBar) return n >= 11 ? 0 : -1;
    return 0;
}

int LineEdgeStats(EngineContext& ctx, int dir, int minSpread, int w, int startY, int startX, int endY,
                  int endX) {
    LinearRoadState& road = ctx.Linear.Road;
    if (w < 0 || w >= road.ReadTableCount) return 0;
    ReadTableEntry& e = road.ReadTable[w];
    const int k = e.Lines;
    if (k < 1 || k > kReadTableLines) return 0;
    e.StartY[k - 1] = startY;
    e.StartX[k - 1] = startX;
    e.EndY[k - 1] = endY;
    e.EndX[k - 1] = endX;
    if (k == 1) return 0;
    auto spread = [&](const int* values) {
        int v[kReadTableLines];
        std::copy(values, values + k, v);
        std::sort(v, v + k);
        int counted = 1, last = v[0];
        for (int i = 1; i < k; ++i)
            if (v[i] >= last + minSpread) ++counted, last = v[i];
        return counted >= ctx.Linear.RequiredReads;
    };
    const bool start = spread(dir == 1 ? e.StartX : e.StartY);
    const bool end = spread(dir == 1 ? e.EndX : e.EndY);
    return start && end ? 1 : 0;
}

int LinearDecodeLine(EngineContext& ctx, int dir, int sense, int y, int x) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    road.SweepLineLength = 0;
    if (IsTriedCell(ctx, y, x)) return -1;
    if (ScanLineFromBarEdges(ctx, dir, road.TraceFarEdge ? -sense : sense, y, x, 240) < 0) return -1;
    road.SweepLineLength = road.BarEdgeLength;
    // An edge over a symbol the MultiBar list already holds is not read again.
    if (lin.Found.Count > 0 && MultiBarInsideFound(ctx, dir, road.BarEdgeEnds[0], road.BarEdgeEnds[1],
                                                   road.BarEdgeEnds[2], road.BarEdgeEnds[3]))
        return -1;
    // A short traced edge aims worse than the line that already read the symbol completely, or
    // than the line that reached a DataBar's end guard over bars too short to trace well; a
    // DataBar keeps its traced aim over an edge of 15 pixels or more while its linkage is open.
    const bool dataBar = road.HitKind == kKindDataBar;
    bool hitAim = (road.FullReadAtPosition && road.BarEdgeLength < 30) ||
                  (dataBar && lin.DataBar.DataBarEndCode == 9 && road.ShortBarEdge);
    if (dataBar) hitAim = hitAim && (road.BarEdgeLength < 15 || road.CompositeLinkFlag == 0);
    if (hitAim && road.HitDirection.Valid && road.RowScanActive == 0)
        (dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor) = road.HitDirection.Set;
    const bool hitValid = road.HitDirection.Valid != 0;
    const int end1 = dir == 1 ? road.BarEdgeEnds[1] : road.BarEdgeEnds[0];
    const int end2 = dir == 1 ? road.BarEdgeEnds[3] : road.BarEdgeEnds[2];
    const int span = end2 - end1 + 1;
    if (span <= 0) return -1;

    // Positions along the edge: the middle, then alternately either side at span / 4, then the
    // positions between at span / 8, span / 16, ... while the spacing is at least the minimum.
    const int minimum = std::max(road.ShortBarEdge ? 2 : 4, span / 10);
    uint8_t* visited = lin.VisitedRuns.get();
    const int visitedSize = static_cast<int>(lin.VisitedRuns.size);
    const int visitedBase = visitedSize / 2 - (dir == 1 ? x : y);
    for (int a = end1; a <= end2; ++a) {
        const int k = visitedBase + a;
        if (k >= 0 && k < visitedSize) visited[k] = 0;
    }
    const int maxLines = hitValid ? 64 : 5;
    int lines = 0;
    int along[128], positions = 0;
    auto plan = [&](int centre) {
        positions = 0;
        along[positions++] = centre;
        for (int parts = 4; positions < 128; parts *= 2) {
            const int spacing = span / parts;
            if (parts > 4 && spacing < minimum) break;
            if (spacing <= 0) break;
            for (int j = 1; j * spacing <= span / 2 + spacing && positions + 2 <= 128; ++j) {
                if (parts > 4 && j % 2 == 0) continue;  // visited at the coarser spacing
                along[positions++] = centre - j * spacing;
                along[positions++] = centre + j * spacing;
            }
        }
    };
    plan(end1 + span / 2);
    bool shifted = false;
    int* widths = lin.Elements.get() + std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    const int capacity = std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    const uint16_t kinds = road.LineMask;
    // Swept lines run to the image border along the scan axis: the region may hold only a
    // part of the symbol.
    const ImageGeometry& g = ctx.Geometry;
    int sweepRect[4] = {road.ScanRect[0], road.ScanRect[1], road.ScanRect[2], road.ScanRect[3]};
    if (dir == 0) sweepRect[2] = 1, sweepRect[3] = g.ImageWidth - 2;
    else sweepRect[0] = lin.LinearScanRowLimits[0], sweepRect[1] = g.ImageHeight - 2;
    for (int p = 0;; ++p) {
        if (p >= positions) {
            // A read that waits for its second line: once more, the sweep shifted by 6 pixels.
            if (shifted || road.ReadTableCount == 0) break;
            shifted = true;
            plan(end1 + span / 2 + 6);
            p = 0;
        }
        const int a = along[p];
        if (a < end1 || a > end2) continue;
        const int vk = visitedBase + a;
        if (vk >= 0 && vk < visitedSize) {
            if (visited[vk]) continue;
            visited[vk] = 1;
        }
        if (++lines > maxLines) return -1;
        int py, px, sy, sx;
        EdgePointAt(ctx, dir, y, x, a, py, px);
        const int extent = ScanLineEnds(ctx, dir, sense, py, px, sweepRect, sy, sx);
        if (extent < 20) continue;
        if (IsTriedCell(ctx, sy, sx)) continue;
        const int n = SampleScanLine(ctx, dir, sense, sy, sx, extent, lin.ScanGrey.get(), lin.ScanGrey.size);
        if (n < 20) continue;
        road.SampleSense = sense;
        lin.LineEndsAtBorder = PointOnImageBorder(ctx, ctx.Profile.EndRow, ctx.Profile.EndColumn) ? 1 : 0;
        const int count = SweptLineEdges(ctx, kEdgesBothQuietZones, n, widths, capacity);
        if (count == 0 || LinearMinElements(count, kinds) < 0) continue;

        // The decoders start a few elements before the traced edge's point on this line.
        const DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
        const int major = std::abs(dir == 1 ? py - sy : px - sx);
        const int sample = set.Cos > 0 ? static_cast<int>(static_cast<int64_t>(major) * 1024 / set.Cos) : major;
        const int first = std::max(0, ElementAtSample(widths, count, sample) - 4);
        LineDecodeState state;
        state.Kinds = kinds;
        state.Elements = widths + first;
        state.ElementCount = count - first;
        state.LineList = widths;
        state.LineCount = count;
        state.LineStartY = sy;
        state.LineStartX = sx;
        state.SampleCount = n;
        for (const TryEntry& t : kTries) {
            if (!(kinds & t.kind)) continue;
            lin.LineStartElement = first;
            lin.ReadResult = -1;
            if (t.entry(ctx, dir, sense, py, px, state) == 0) return -1;
            // (A GS1 DataBar Expanded read under way continues from the last character it kept
            // when the line did not reach the end of the row.)
            const DataBarState& db = lin.DataBar;
            const bool dataBar = t.kind == kKindDataBar;
            const bool partial = dataBar ? db.DataBarMode == 3 && db.DataBarReadUnderWay > 0 && db.DataBarPairsRead > 0 &&
                                               db.DataBarEndCode != 9
                                         : lin.LinearCharCount >= 3;
            if (lin.ReadResult <= 0 && partial && t.cont) {
                // A partial read: continue the symbol over lines along the bar edge where it stopped.
                const int end = dataBar ? db.LastCharElement + 8 : lin.LineStartElement + lin.ElementsConsumed;
                const int resume = std::max(0, end - t.charElements);
                int dy = 0, dx = 0;
                if (ElementToPoint(ctx, t.kind, resume + 1, widths, count, dir, sense, dy, dx)) {
                    const int startY = sy, startX = sx;
                    int sdy = 0, sdx = 0;
                    ElementToPoint(ctx, t.kind, lin.LineStartElement + 1, widths, count, dir, sense, sdy, sdx);
                    const int total = ContinueSymbol(ctx, t, dir, sense, sweepRect, sy + dy, sx + dx);
                    if (total > 0) {
                        lin.ReadResult = total;
                        ctx.Symbol.DataLength = total;
                        road.SymbolStartEdge[0] = startY + sdy;
                        road.SymbolStartEdge[1] = startX + sdx;
                        road.LineDirection = lin.Code128.Direction;
                        LinearSymbolCorners(ctx, dir, sense);
                    }
                }
            }
            if (lin.ReadResult <= 0) {
                // Pairs of a GS1 DataBar row filed without completing the symbol: its other
                // rows are read row by row.
                if (t.kind == kKindDataBar && DataBarRowsMissing(ctx)) return -9;
                continue;
            }
            if (t.copy) {
                ctx.Symbol.DataLength = t.copy(ctx);
                if (ctx.Symbol.DataLength <= 0) continue;
            }

            // A complete read on this line: vote for it.
            road.LinearCandidateSeen = 1;
            const int length = t.kind == kKindCode128 ? lin.ReadResult : ctx.Symbol.DataLength;
            const int w = VoteRead(ctx, ctx.Symbol.SymbolData, length);
            if (w < 0) return -1;
            // ITF, with no check character of its own by default, needs its agreeing lines
            // further apart (half as far on a short bar edge).
            // Bars too short for that spread are told apart by where their reads end instead.
            const int spread = t.kind == kKindItf ? ItfLineSpread(ctx) : 3;
            const int spreadOk = LineEdgeStats(ctx, dir, spread, w, road.SymbolStartEdge[0], road.SymbolStartEdge[1],
                                               road.SymbolEndEdge[0], road.SymbolEndEdge[1]) ||
                                 (t.kind == kKindItf && ItfDuplicateTest(ctx));
            if (road.ReadTableCount >= lin.MultiBarCount + 3) return -1;
            if (road.ReadTable[w].Lines < lin.RequiredReads || (lin.RequiredReads > 1 && !spreadOk)) break;
            RemeasureSymbolEdges(ctx, dir, sense, road.BarEdgeEnds, road.SymbolStartEdge, road.SymbolEndEdge);
            // A DataBar assembled from several rows: its corners are those of its outer rows.
            if (t.kind == kKindDataBar) DataBarStackedCorners(ctx, dir, sense);
            int finished = FinishRead(ctx, t.kind);
            if (finished == 0) break;  // the read waits for more lines (an EAN/UPC add-on)
            if (finished > 0) finished = CompositeJoinLinear(ctx, t.kind, finished, dir);
            if (finished == -9) return -9;
            const int r = MultiBarStep(ctx, finished, dir, sense);
            if (r == 0) break;  // the list's answer is kept with an EAN/UPC main code
            return r > 0 || r == -9 ? r : -1;
        }
    }
    return -1;
}

}  // namespace vistrel
