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
#include "symbologies/linear/road/swept_lines.h"
#include "symbologies/linear/road/symbol_extent.h"
#include "symbologies/linear/std2of5/std2of5_reader.h"
#include "symbologies/stacked/composite/composite_join.h"

namespace vistrel {

namespace {

// The LinearTry entries in the order a swept line tries them.
struct TryEntry {
    uint16_t kind;
    LinearTryEntry entry;
    FinalCheckEntry final;     // checks a symbol assembled over several lines
    CopyResultEntry copy;      // the data of a complete read (null: the kind writes it itself)
};
constexpr TryEntry kTries[] = {
    {kKindEanUpc, LinearTryEanUpc, EanBuildResult, nullptr},
    {kKindCode39, LinearTryCode39, Code39FinalCheck, Code39CopyResult},
    {kKindCodabar, LinearTryCodabar, CodabarFinalCheck, CodabarCopyResult},
    {kKindItf, LinearTryItf, ItfFinalCheck, ItfCopyResult},
    {kKindCode128, LinearTryCode128, Code128FinalCheck, nullptr},
    {kKindDataBar, LinearTryDataBar, DataBarFinalCheck, nullptr},
    {kKindStd2of5, LinearTryStd2of5, Std2of5FinalCheck, Std2of5CopyResult},
    {kKindCode93, LinearTryCode93, Code93FinalCheck, Code93CopyResult},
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

// The elements of the swept line sampled into ScanGrey: with the quiet zones a line needs
// (both, or the right one for a continuation), else with none. One reading of the profile's
// levels serves both walks.
int SweptLineEdges(EngineContext& ctx, bool continuing, int samples, int* widths, int capacity) {
    WorkBuffer<uint8_t>& greys = ctx.Linear.ScanGrey;
    const bool start = PointOnImageBorder(ctx, ctx.Profile.StartRow, ctx.Profile.StartColumn);
    const bool end = ctx.Linear.LineEndsAtBorder != 0;
    const int mode = continuing ? kEdgesRightQuietZoneElseNone : kEdgesQuietZonesElseNone;
    return ExtractBorderLineEdges(ctx, mode, greys.get(), samples, greys.size, start, end, widths, capacity);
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

namespace {

// Positions along a traced bar edge for the swept lines: the middle of its span, then
// alternately either side at span / 4, then the positions between at span / 8, span / 16, ...
// while the spacing is at least the minimum.
struct SweepPlan {
    static constexpr int kPositions = 128;
    int along[kPositions];
    int count = 0;

    void Plan(int centre, int span, int minimum) {
        count = 0;
        along[count++] = centre;
        for (int parts = 4; count < kPositions; parts *= 2) {
            const int spacing = span / parts;
            if (parts > 4 && spacing < minimum) break;
            if (spacing <= 0) break;
            for (int j = 1; j * spacing <= span / 2 + spacing && count + 2 <= kPositions; ++j) {
                if (parts > 4 && j % 2 == 0) continue;  // visited at the coarser spacing
                along[count++] = centre - j * spacing;
                along[count++] = centre + j * spacing;
            }
        }
    }
};

// The bar edge at a continuation's resume point, along which its lines are swept.
struct ResumeEdge {
    int low = 0, span = 0, cross = 0;  // along the bars: first end and extent; across: change
    int firstY = 0, firstX = 0;
    SweepPlan plan;
    int next = 0;
    bool rerun = false;
    uint8_t visited[256] = {};

    // The point of the edge at `along`.
    void PointAt(int dir, int along, int& py, int& px) const {
        const int offset = (along - low) * cross / span;
        if (dir == 1) py = firstY + offset, px = along;
        else py = along, px = firstX + offset;
    }
};

// Traces the bar edge at the resume point against the sense and aims the lines across it;
// false when no usable edge is found.
bool TraceResumeEdge(EngineContext& ctx, int dir, int sense, ResumeEdge& edge) {
    const LinearRoadState& road = ctx.Linear.Road;
    if (TraceKeptBarEdge(ctx, dir, -sense, road.ResumePoint[0], road.ResumePoint[1], kBarEdgeTraceLimit) < 0)
        return false;
    const BarEdgeTrace& e = ctx.BarEdge;
    edge.low = dir == 1 ? e.FirstEndColumn : e.FirstEndRow;
    edge.span = (dir == 1 ? e.SecondEndColumn : e.SecondEndRow) - edge.low;
    edge.cross = dir == 1 ? e.SecondEndRow - e.FirstEndRow : e.SecondEndColumn - e.FirstEndColumn;
    if (edge.span <= 0) return false;
    const int m = edge.cross * 1024 / edge.span;
    if (m < -1220 || m > 1220) return false;
    AxisDirection(ctx, dir) = DirectionFromSlope(-m);
    edge.firstY = e.FirstEndRow;
    edge.firstX = e.FirstEndColumn;
    edge.plan.Plan(edge.low + edge.span / 2, edge.span, std::max(2, edge.span / 10));
    edge.next = 0;
    edge.rerun = false;
    std::fill(std::begin(edge.visited), std::end(edge.visited), 0);
    return true;
}

}  // namespace

int LinearDecodeLine(EngineContext& ctx, int dir, int sense, int y, int x) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    road.SweepLineLength = 0;
    if (IsTriedCell(ctx, y, x)) return -1;
    if (ScanLineFromBarEdges(ctx, dir, road.TraceFarEdge ? -sense : sense, y, x, kBarEdgeTraceLimit) < 0) return -1;
    road.SweepLineLength = road.BarEdgeLength;
    // An edge over a symbol the MultiBar list already holds is not read again.
    if (lin.Found.Count > 0 && MultiBarInsideFound(ctx, dir, road.BarEdgeEnds[0], road.BarEdgeEnds[1],
                                                   road.BarEdgeEnds[2], road.BarEdgeEnds[3]))
        return -1;
    DirectionSet& set = AxisDirection(ctx, dir);
    // A short traced edge aims worse than the line that already read the symbol completely, or
    // than the line that reached a DataBar's end guard over bars too short to trace well; a
    // DataBar keeps its traced aim over an edge of 15 pixels or more while its linkage is open.
    const bool dataBarHit = road.HitKind == kKindDataBar;
    bool hitAim = (road.FullReadAtPosition && road.BarEdgeLength < 30) ||
                  (dataBarHit && lin.DataBar.DataBarEndCode == 9 && road.ShortBarEdge);
    if (dataBarHit) hitAim = hitAim && (road.BarEdgeLength < 15 || road.CompositeLinkFlag == 0);
    if (road.RowScanActive) set = road.RowScanDirection;
    else if (hitAim && road.HitDirection.Valid) set = road.HitDirection.Set;
    const DirectionSet aimed = set;
    const bool hitValid = road.HitDirection.Valid != 0;
    const int end1 = dir == 1 ? road.BarEdgeEnds[1] : road.BarEdgeEnds[0];
    const int end2 = dir == 1 ? road.BarEdgeEnds[3] : road.BarEdgeEnds[2];
    const int span = end2 - end1 + 1;
    if (span <= 0) return -1;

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
    SweepPlan plain;
    plain.Plan(end1 + span / 2, span, minimum);
    int next = 0;
    bool shifted = false;
    ResumeEdge resume;
    int* widths = lin.Elements.get() + std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    const int capacity = std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    // Swept lines run to the image border along the scan axis: the region may hold only a
    // part of the symbol.
    const ImageGeometry& g = ctx.Geometry;
    int sweepRect[4] = {road.ScanRect[0], road.ScanRect[1], road.ScanRect[2], road.ScanRect[3]};
    if (dir == 0) sweepRect[2] = 1, sweepRect[3] = g.ImageWidth - 2;
    else sweepRect[0] = lin.LinearScanRowLimits[0], sweepRect[1] = g.ImageHeight - 2;
    // The dispatch line's complete read is the candidate's first vote: that line is not swept again.
    const bool startKnown = road.SymbolStartPoint[0] < g.ImageHeight;
    LineDecodeState state;
    state.Kinds = road.LineMask;
    auto endContinuation = [&] {
        state.Continuing = 0;
        lin.LinearCharCount = 0;
        set = aimed;
    };
    // A continuation that ends unfinished: true when it was a GS1 DataBar's, whose other rows
    // are then read row by row.
    auto continuationGivenUp = [&] {
        endContinuation();
        return state.Kinds == kKindDataBar && DataBarRowsMissing(ctx);
    };
    for (;;) {
        int py, px;
        const bool continuing = state.Continuing != 0;
        if (continuing) {
            // A symbol read in part: lines swept along the bar edge where its characters stopped.
            if (state.ResumeMoved) {
                state.ResumeMoved = 0;
                if (!TraceResumeEdge(ctx, dir, sense, resume)) {
                    if (continuationGivenUp()) return -9;
                    continue;
                }
            }
            if (resume.next >= resume.plan.count) {
                // Once more on the positions between, when a read waits for its second line.
                if (resume.rerun || road.ReadTableCount == 0) {
                    if (continuationGivenUp()) return -9;
                    continue;
                }
                resume.rerun = true;
                resume.plan.Plan(resume.low + resume.span / 2 + 1, resume.span, std::max(2, resume.span / 10));
                resume.next = 0;
            }
            const int a = resume.plan.along[resume.next++];
            if (a < resume.low || a > resume.low + resume.span) continue;
            const int vk = a - resume.low;
            if (vk < static_cast<int>(sizeof resume.visited)) {
                if (resume.visited[vk]) continue;
                resume.visited[vk] = 1;
            }
            resume.PointAt(dir, a, py, px);
        } else {
            if (next >= plain.count) {
                // A read that waits for its second line: once more, the sweep shifted by 6 pixels.
                if (shifted || road.ReadTableCount == 0) break;
                shifted = true;
                plain.Plan(end1 + span / 2 + 6, span, minimum);
                next = 0;
            }
            const int a = plain.along[next++];
            if (a < end1 || a > end2) continue;
            const int vk = visitedBase + a;
            if (vk >= 0 && vk < visitedSize) {
                if (visited[vk]) continue;
                visited[vk] = 1;
            }
            EdgePointAt(ctx, dir, y, x, a, py, px);
            if (startKnown && std::abs(py - road.SymbolStartPoint[0]) <= 1 &&
                std::abs(px - road.SymbolStartPoint[1]) <= 1 && set.Tan == road.HitDirection.Set.Tan)
                continue;
        }
        if (++lines > maxLines) return -1;
        road.SymbolFirstPoint[0] = py;
        road.SymbolFirstPoint[1] = px;
        int sy, sx;
        int extent = ScanLineEnds(ctx, dir, sense, py, px, sweepRect, sy, sx);
        if (continuing) {
            // A continuation line starts inside the symbol, shortly before the last kept
            // character; it needs no quiet zone there.
            const int along = dir == 1 ? py - sy : px - sx;
            const int skip = std::abs(along) - (state.ResumeBack / 16) * set.Cos / 1024 - 2;
            if (skip > 0) {
                const int step = along >= 0 ? skip : -skip;
                if (dir == 1) sy += step, sx = px + (sy - py) * set.Tan / 1024;
                else sx += step, sy = py + (sx - px) * set.Tan / 1024;
                extent -= skip;
            }
        }
        if (extent < 20) continue;
        if (IsTriedCell(ctx, sy, sx)) continue;
        // A line an earlier candidate swept gives back its greys and elements.
        const SweptLineKey key = SweptLineKeyOf(ctx, dir, sense, sy, sx, extent,
                                                 continuing ? kKeptContinuationLine : kKeptSweptLine, capacity);
        int count = 0;
        int n = FindSweptLine(ctx, key, lin.ScanGrey, widths, capacity, count);
        const bool kept = n >= 0;
        if (!kept) n = SampleScanLine(ctx, dir, sense, sy, sx, extent, lin.ScanGrey.get(), lin.ScanGrey.size);
        if (n < 20) continue;
        road.SampleSense = sense;
        lin.LineEndsAtBorder = PointOnImageBorder(ctx, ctx.Profile.EndRow, ctx.Profile.EndColumn) ? 1 : 0;
        if (!kept) {
            count = SweptLineEdges(ctx, continuing, n, widths, capacity);
            KeepSweptLine(ctx, key, lin.ScanGrey, n, widths, count);
        }
        // A GS1 DataBar of modules wider than two samples, with the contrast floor its end gave:
        // weak elements are merged, judged against that floor and its narrow bar.
        if (count > 0 && road.HitKind == kKindDataBar && road.EdgeContrastFloor < 256 && road.EdgeNarrowDark > 29)
            count = RefineLineEdges(ctx, lin.ScanGrey.get(), n, widths, count);
        if (count == 0 || LinearMinElements(count, state.Kinds) < 0) continue;

        // The elements before the traced edge's point on this line: the decoders start a few
        // elements before it; a continuation finds its last kept character there.
        const int before = CountElementsWithin(sy, sx, py, px, widths, count);
        const int first = std::max(0, (before & ~1) - 4);
        const int eanFirst = lin.AddOnSearch != 0 ? (before > 9 ? (before - 5) & ~1 : 0) : first;
        state.ResumeIndex = std::max(0, before - state.ResumeOffset);
        state.LineList = widths;
        state.LineCount = count;
        state.LineStartY = sy;
        state.LineStartX = sx;
        state.SampleCount = n;
        for (const TryEntry& t : kTries) {
            if (!(state.Kinds & t.kind)) continue;
            const int start = continuing ? 0 : t.kind == kKindEanUpc ? eanFirst : first;
            state.Elements = widths + start;
            state.ElementCount = count - start;
            lin.LineStartElement = start;
            lin.ReadResult = -1;
            if (t.entry(ctx, dir, sense, py, px, state) == 0) return -1;
            if (continuing) {
                if (lin.ReadResult <= 0) {
                    // A GS1 DataBar row read on to its end without completing the symbol: the
                    // continuation ends and the other rows are read row by row.
                    if (t.kind == kKindDataBar && lin.ReadResult == 0 && lin.DataBar.DataBarEndCode == 9 &&
                        continuationGivenUp())
                        return -9;
                    break;
                }
                // The symbol assembled over several lines: its final check ends the continuation.
                endContinuation();
                lin.LinearCharCount = lin.ReadResult;
                const int total = t.final ? t.final(ctx) : -1;
                if (total <= 0) {
                    lin.LinearCharCount = 0;
                    break;
                }
                lin.ReadResult = total;
                ctx.Symbol.DataLength = total;
                if (t.kind == kKindCode128) road.LineDirection = lin.Code128.Direction;
                if (t.kind == kKindEanUpc) road.LineDirection = lin.Ean.Try.Direction;
                if (t.kind == kKindCode128 || t.kind == kKindEanUpc) LinearSymbolCorners(ctx, dir, sense);
            } else if (lin.ReadResult <= 0) {
                if (state.Continuing) break;  // the next lines continue the symbol
                // Pairs of a GS1 DataBar row filed without completing the symbol, and not
                // continued: its other rows are read row by row.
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
