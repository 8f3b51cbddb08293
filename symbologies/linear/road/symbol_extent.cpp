#include "symbologies/linear/road/symbol_extent.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

namespace {

enum Corner { TL = 0, BL = 1, TR = 2, BR = 3 };

// Which corners the ends of the first and of the last bar edge are, and whether the
// symbol is turned, by scan kind, sample sense and reading direction.
struct CornerPlan {
    Corner first1, first2, last1, last2;
    bool turned;
};

CornerPlan PlanCorners(int dir, int sense, int lineDirection) {
    const bool forward = lineDirection > 0;
    if (dir == 1) {
        if (sense < 0) return forward ? CornerPlan{TL, BL, TR, BR, true} : CornerPlan{BR, TR, BL, TL, false};
        return forward ? CornerPlan{BL, TL, BR, TR, false} : CornerPlan{TR, BR, TL, BL, true};
    }
    if (sense <= 0) return forward ? CornerPlan{BL, TL, BR, TR, true} : CornerPlan{TR, BR, TL, BL, false};
    return forward ? CornerPlan{TL, BL, TR, BR, false} : CornerPlan{BR, TR, BL, TL, true};
}

// tenths of a degree of a slope x 1024, the slope held inside the table's range.
int ArcTangent(const EngineContext& ctx, int64_t numerator, int64_t denominator) {
    if (denominator == 0) return numerator == 0 ? 0 : (numerator > 0 ? 600 : -600);
    const int64_t s = std::clamp<int64_t>(numerator * 1024 / denominator, -1773, 1773);
    const int a = FixedTrig(ctx, 3, static_cast<int>(s));
    return a == kFixedTrigNone ? 0 : a;
}

// The grey step across a bar edge at (along, across): dir 0 edges cross rows (steps along the
// row), dir 1 edges cross columns.
int EdgeStep(const EngineContext& ctx, int dir, int along, int across) {
    return dir == 0 ? WorkingGreyAt(ctx, across - 1, along) - WorkingGreyAt(ctx, across + 1, along)
                    : WorkingGreyAt(ctx, along, across - 1) - WorkingGreyAt(ctx, along, across + 1);
}

// Moves the traced edge's ends on, pixel by pixel, while the edge holds: the tracer stops its
// ends on every fourth line, up to three short of the bar's end.
void ExtendEdgeEnds(const EngineContext& ctx, int dir, int& y1, int& x1, int& y2, int& x2) {
    int a[2] = {dir == 0 ? y1 : x1, dir == 0 ? y2 : x2};
    int c[2] = {dir == 0 ? x1 : y1, dir == 0 ? x2 : y2};
    const int span = a[1] - a[0];
    if (span <= 0) return;
    const int along0 = a[0], across0 = c[0], cross = c[1] - c[0];
    for (int end = 0; end < 2; ++end) {
        const int sign = end == 0 ? -1 : 1;
        const int base = EdgeStep(ctx, dir, a[end], c[end]);
        if (std::abs(base) < 16) continue;
        for (int k = 0; k < 3; ++k) {
            const int along = a[end] + sign;
            const int across = across0 + (along - along0) * cross / span;
            const int step = EdgeStep(ctx, dir, along, across);
            if ((step > 0) != (base > 0) || 2 * std::abs(step) < std::abs(base)) break;
            a[end] = along;
            c[end] = across;
        }
    }
    (dir == 0 ? y1 : x1) = a[0];
    (dir == 0 ? x1 : y1) = c[0];
    (dir == 0 ? y2 : x2) = a[1];
    (dir == 0 ? x2 : y2) = c[1];
}

// The fewest characters of a partial read that count as a read of the kind.
int MinimumCharacters(uint16_t kind) { return kind == kKindItf ? 6 : kind == kKindDataBar ? 4 : 3; }

bool TwoOfFive(uint16_t kind) { return kind == kKindItf || kind == kKindStd2of5; }

// An ITF read ending where the dispatch line's read ended (within 2 pixels either way) is that
// read again; otherwise its end is saved when none is.
constexpr int kItfEndTolerance = 2;
bool ItfRepeatedEnd(LinearRoadState& road) {
    const int* end = road.SymbolEndEdge;
    if (road.ItfEndSaved)
        return std::abs(end[0] - road.ItfEndPoint[0]) <= kItfEndTolerance &&
               std::abs(end[1] - road.ItfEndPoint[1]) <= kItfEndTolerance;
    road.ItfEndPoint[0] = end[0];
    road.ItfEndPoint[1] = end[1];
    road.ItfEndSaved = 1;
    return false;
}

}  // namespace

void LinearSymbolCorners(EngineContext& ctx, int dir, int sense) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    // A first bar edge traced up to the re-aim's limit: traced again from the symbol's first
    // point on the line, up to the image height.
    int* ends = road.BarEdgeEnds;
    if ((dir == 1 ? ends[3] - ends[1] : ends[2] - ends[0]) == kBarEdgeTraceLimit &&
        TraceBarEdgePolarity(ctx, 1, dir, road.TraceFarEdge ? -sense : sense, road.SymbolFirstPoint[0],
                             road.SymbolFirstPoint[1], ctx.Geometry.ImageHeight) >= 0) {
        const BarEdgeTrace& t = ctx.BarEdge;
        ends[0] = t.FirstEndRow, ends[1] = t.FirstEndColumn, ends[2] = t.SecondEndRow, ends[3] = t.SecondEndColumn;
        road.BarEdgeLength = (dir == 1 ? ends[3] - ends[1] : ends[2] - ends[0]) + 1;
        FillEdgeOffsets(ctx, dir, road.BarEdgePoint[0], road.BarEdgePoint[1]);
    }
    int traced4[4][2], pts[4][2];  // (x, y) of TL, BL, TR, BR as traced, and moved to the bar ends
    const CornerPlan plan = PlanCorners(dir, road.SampleSense >= 0 ? (sense >= 0 ? 1 : -1) : -1, road.LineDirection);
    // Both ends of an edge: as traced, and moved on to the ends of the bar.
    auto putEdge = [&](Corner c1, Corner c2, int y1, int x1, int y2, int x2) {
        traced4[c1][0] = x1, traced4[c1][1] = y1, traced4[c2][0] = x2, traced4[c2][1] = y2;
        ExtendEdgeEnds(ctx, dir, y1, x1, y2, x2);
        pts[c1][0] = x1, pts[c1][1] = y1, pts[c2][0] = x2, pts[c2][1] = y2;
    };
    putEdge(plan.first1, plan.first2, road.BarEdgeEnds[0], road.BarEdgeEnds[1], road.BarEdgeEnds[2],
            road.BarEdgeEnds[3]);
    const int ey = road.SymbolEndEdge[0], ex = road.SymbolEndEdge[1];
    const bool traced = LinearSymbolEnds(ctx, dir, sense, ey, ex) != 0;
    if (traced) {
        putEdge(plan.last1, plan.last2, road.SymbolEnds[0], road.SymbolEnds[1], road.SymbolEnds[2], road.SymbolEnds[3]);
    } else {
        for (Corner c : {plan.last1, plan.last2}) {
            traced4[c][0] = pts[c][0] = ex;
            traced4[c][1] = pts[c][1] = ey;
        }
    }
    // The rotation from the side that holds a traced edge.
    const bool leftTraced = traced || plan.first1 == TL || plan.first1 == BL;
    const int* top = leftTraced ? traced4[TL] : traced4[TR];
    const int* bottom = leftTraced ? traced4[BL] : traced4[BR];
    int angle;
    if (dir == 1) {
        const int a = ArcTangent(ctx, static_cast<int64_t>(top[1] - bottom[1]), bottom[0] - top[0]);
        // Rounded to the nearest degree as for row-wise lines (a bias of +20 would report an
        // upright symbol at 89 degrees).
        const int m = traced ? (2 * a + 10) / 20 : (a + 5) / 10;
        angle = plan.turned ? 270 - m : 90 - m;
    } else {
        const int a = ArcTangent(ctx, static_cast<int64_t>(top[0] - bottom[0]), bottom[1] - top[1]);
        const int m = traced ? (2 * a + 10) / 20 : (a + 5) / 10;
        angle = plan.turned ? m + 180 : (m < 0 ? m + 360 : m);
    }
    angle = ((angle % 360) + 360) % 360;
    SymbolInfo* record = ctx.Source.WorkRecord;
    for (int c = 0; c < 4; ++c) {
        lin.LinearCorners[2 * c] = pts[c][0];
        lin.LinearCorners[2 * c + 1] = pts[c][1];
        if (record) {
            (*record)[14 + 2 * c] = pts[c][0];
            (*record)[15 + 2 * c] = pts[c][1];
        }
    }
    if (record) (*record)[12] = angle;
}

int LinearSymbolEnds(EngineContext& ctx, int dir, int sense, int y, int x) {
    LinearRoadState& road = ctx.Linear.Road;
    if (TraceBarEdgePolarity(ctx, 1, dir, -sense, y, x, ctx.Geometry.ImageHeight) <= 0) return 0;
    const BarEdgeTrace& t = ctx.BarEdge;
    road.SymbolEnds[0] = t.FirstEndRow, road.SymbolEnds[1] = t.FirstEndColumn;
    road.SymbolEnds[2] = t.SecondEndRow, road.SymbolEnds[3] = t.SecondEndColumn;
    return 1;
}

int RemeasureSymbolEdges(EngineContext& ctx, int dir, int sense, const int* band, const int* start, const int* end) {
    LinearRoadState& road = ctx.Linear.Road;
    const int limit = ctx.Geometry.ImageHeight;
    // Each edge as (y1, x1, y2, x2), its first end the one with the smaller row (dir 0) or
    // column (dir 1); an edge that cannot be traced keeps the row band or the end point.
    int first[4] = {band[0], band[1], band[2], band[3]};
    int last[4] = {end[0], end[1], end[0], end[1]};
    const BarEdgeTrace& t = ctx.BarEdge;
    if (TraceBarEdgePolarity(ctx, 1, dir, sense, start[0], start[1], limit) > 0)
        first[0] = t.FirstEndRow, first[1] = t.FirstEndColumn, first[2] = t.SecondEndRow, first[3] = t.SecondEndColumn;
    if (TraceBarEdgePolarity(ctx, 1, dir, -sense, end[0], end[1], limit) > 0)
        last[0] = t.FirstEndRow, last[1] = t.FirstEndColumn, last[2] = t.SecondEndRow, last[3] = t.SecondEndColumn;
    // In reading order: a symbol read from its stop end starts at the line's last edge; the
    // symbol's top lies to the left of its reading direction.
    const bool backwards = ctx.Linear.ReadReversed != 0 || road.LineDirection < 0;
    if (backwards) std::swap(first, last);
    const bool topFirst = ((dir == 0) == (sense > 0)) != backwards;
    const int top = topFirst ? 0 : 2, bottom = 2 - top;
    const int corners[4][2] = {{first[top], first[top + 1]},
                               {last[top], last[top + 1]},
                               {first[bottom], first[bottom + 1]},
                               {last[bottom], last[bottom + 1]}};  // TL, TR, BL, BR as (y, x)
    for (int c = 0; c < 4; ++c) {
        road.StoredCorners[2 * c] = corners[c][1];
        road.StoredCorners[2 * c + 1] = corners[c][0];
    }
    return 0;
}

int ItfLineSpread(const EngineContext& ctx) {
    const int spread = ctx.Linear.Road.ShortBarEdge ? 12 : 24;
    return ctx.Linear.RequiredReads > 2 ? spread / (ctx.Linear.RequiredReads - 1) : spread;
}

bool ItfDuplicateTest(const EngineContext& ctx) {
    return ctx.Linear.RequiredReads <= 2 && ctx.Linear.Road.BarEdgeLength <= ItfLineSpread(ctx);
}

namespace {

// Elements of one symbol character of a kind: the window in which a continuation picks its
// resume element.
int CharacterElements(uint16_t kind) {
    switch (kind) {
    case kKindCode93:
    case kKindCode128: return 6;
    case kKindCodabar:
    case kKindDataBar: return 8;
    case kKindEanUpc: return 4;
    default: return 10;
    }
}

// The point where the next lines read on, for characters that end before element `end` of
// the line of `state`: the resume element chosen by RankWidths among the last character's
// elements. false when it lies outside the line.
bool SetResumePoint(EngineContext& ctx, uint16_t kind, int dir, int sense, LineDecodeState& state, int end) {
    LinearRoadState& road = ctx.Linear.Road;
    const int w = CharacterElements(kind);
    if (!state.LineList || end < w || end > state.LineCount) return false;
    const int offset = RankWidths(state.LineList + end, w);
    int dy = 0, dx = 0;
    if (!ElementToPoint(ctx, kind, end - offset, state.LineList, state.LineCount, dir, sense, dy, dx)) return false;
    road.ResumePoint[0] = state.LineStartY + dy;
    road.ResumePoint[1] = state.LineStartX + dx;
    state.ResumeOffset = w - offset;
    state.ResumeBack = 0;
    for (int i = std::max(0, end - w - 2); i < end - offset; ++i) state.ResumeBack += state.LineList[i];
    return true;
}

// A read of this kind marks the line: only its kind is tried from here on.
void MarkReadOnLine(EngineContext& ctx, uint16_t kind, LineDecodeState& state) {
    LinearRoadState& road = ctx.Linear.Road;
    road.LinearCandidateSeen = 1;
    road.LineMask = kind;
    state.Kinds = kind;
}

// Whether the element `end` of the line lies at the line's far end on the image border.
bool EndCut(const EngineContext& ctx, const LineDecodeState& state, int end) {
    return end >= state.LineCount - 1 && ctx.Linear.LineEndsAtBorder;
}

// A GS1 DataBar Expanded read under way whose line filed pairs without reaching the end of
// the row: the next lines read on from the last character it kept.
bool DataBarReadContinues(const DataBarState& db) {
    return db.DataBarMode == 3 && db.DataBarReadUnderWay > 0 && db.DataBarPairsRead > 0 && db.DataBarEndCode != 9;
}

// After the DataBar Continue entry on a continued line (`end`: the element after the last it
// read): a complete symbol has its end placed; pairs filed short of the row's end move the
// resume point on to the last character of this line.
int DataBarExtentCont(EngineContext& ctx, int dir, int sense, LineDecodeState& state, int end) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    if (lin.ReadResult > 0) {
        int dy = 0, dx = 0;
        if (ElementToPoint(ctx, kKindDataBar, end, state.LineList, state.LineCount, dir, sense, dy, dx)) {
            road.SymbolEndEdge[0] = state.LineStartY + dy;
            road.SymbolEndEdge[1] = state.LineStartX + dx;
            LinearSymbolCorners(ctx, dir, sense);
        }
        return 1;
    }
    if (lin.ReadResult == 0 && DataBarReadContinues(lin.DataBar) &&
        SetResumePoint(ctx, kKindDataBar, dir, sense, state, lin.DataBar.LastCharElement + CharacterElements(kKindDataBar)))
        state.ResumeMoved = 1;
    return 1;
}

}  // namespace

int LinearSymbolExtent(EngineContext& ctx, uint16_t kind, int dir, int sense, int, int, LineDecodeState& state) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    // The quiet zones on the line's grey profile; an end on the image border is excused.
    const int stopFirst = lin.ReadReversed ? 1 : 0;
    const bool startCut = lin.LineStartElement == 0 && PointOnImageBorder(ctx, state.LineStartY, state.LineStartX);
    const bool startChecked = kind != kKindDataBar && !startCut;
    const int chars = lin.LinearCharCount;
    // An EAN/UPC read counts in part only with its digits settled, and is continued only while
    // digits are missing (its Continue entry reads on to at most 12).
    const bool enough = chars >= MinimumCharacters(kind) && (kind != kKindEanUpc || lin.Ean.PartialRead);
    const bool continued = kind != kKindEanUpc || chars < 12;
    int dy = 0, dx = 0;
    if (lin.ReadResult > 0 || enough || (kind == kKindDataBar && lin.DataBar.DataBarReadUnderWay > 0)) {
        if (!ElementToPoint(ctx, kind, lin.LineStartElement + 1, state.LineList, state.LineCount, dir, sense, dy, dx)) {
            lin.ReadResult = -1;
            return 1;
        }
        road.SymbolStartEdge[0] = state.LineStartY + dy;
        road.SymbolStartEdge[1] = state.LineStartX + dx;
        if (startChecked && !QuietZoneProfile(ctx, 0, kind, state, lin.LineStartElement + 1, stopFirst, 0)) return 0;
    }
    if (lin.ReadResult > 0) {
        const int first = lin.LineStartElement + 1;
        const int endElement =
            first + (kind == kKindDataBar ? DataBarSymbolLength(ctx, state.LineCount - first) : lin.SymbolElementCount);
        if (!ElementToPoint(ctx, kind, endElement, state.LineList, state.LineCount, dir, sense, dy, dx)) {
            lin.ReadResult = -1;
            return 1;
        }
        road.SymbolEndEdge[0] = state.LineStartY + dy;
        road.SymbolEndEdge[1] = state.LineStartX + dx;
        LinearSymbolCorners(ctx, dir, sense);
        if (kind != kKindDataBar && !EndCut(ctx, state, endElement) &&
            !QuietZoneProfile(ctx, 1, kind, state, endElement, 1 - stopFirst, 0))
            return 0;
        if (kind == kKindItf && ItfDuplicateTest(ctx) && ItfRepeatedEnd(road)) {
            lin.ReadResult = 0;
            lin.LinearCharCount = 0;
            return 1;
        }
        // A 2 of 5 read of this many characters: the candidate's later reads need as many.
        if (TwoOfFive(kind)) lin.Itf.Length.RequiredLength = lin.ReadResult;
        MarkReadOnLine(ctx, kind, state);
    }
    // The symbol runs on beyond the line's end on the image border: the candidate is given up
    // here. A GS1 DataBar line that runs out inside the symbol has filed the pairs it read
    // for the assembly; an Expanded read under way that did not reach the end of its row
    // continues on the next lines from the last character it kept.
    if (kind == kKindDataBar) {
        if (lin.ReadResult <= 0 && DataBarReadContinues(lin.DataBar) &&
            SetResumePoint(ctx, kind, dir, sense, state, lin.DataBar.LastCharElement + CharacterElements(kind))) {
            MarkReadOnLine(ctx, kind, state);
            state.Continuing = 1;
            state.ResumeMoved = 1;
            state.KeptChars = chars & ~1;
        }
        return 1;
    }
    if (RunsBeyondLine(ctx, state.LineList, state.LineCount)) return 0;
    if (lin.ReadResult > 0 || !enough) return 1;
    // A 2 of 5 read of this many characters: no later read of the candidate may be shorter.
    if (TwoOfFive(kind)) lin.Itf.Length.RequiredLength = std::max(lin.Itf.Length.RequiredLength, chars);
    MarkReadOnLine(ctx, kind, state);
    // A partial read: the next lines continue the symbol from its last characters.
    if (!continued || !SetResumePoint(ctx, kind, dir, sense, state, lin.LineStartElement + lin.ElementsConsumed)) return 1;
    state.Continuing = 1;
    state.ResumeMoved = 1;
    state.KeptChars = chars;
    return 1;
}

int LinearSymbolExtentCont(EngineContext& ctx, uint16_t kind, int dir, int sense, int, int, LineDecodeState& state) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    const int resume = state.ResumeIndex;
    const int end = resume - std::min(2, resume) + lin.ElementsConsumed;
    if (kind == kKindDataBar) return DataBarExtentCont(ctx, dir, sense, state, end);
    if (lin.ReadResult >= 0) {
        // The far end reached: the symbol's characters are complete.
        int dy = 0, dx = 0;
        if (lin.LinearCharCount <= 0 ||
            !ElementToPoint(ctx, kind, end, state.LineList, state.LineCount, dir, sense, dy, dx)) {
            lin.ReadResult = -1;
            lin.LinearCharCount = state.KeptChars;
            return 1;
        }
        road.SymbolEndEdge[0] = state.LineStartY + dy;
        road.SymbolEndEdge[1] = state.LineStartX + dx;
        LinearSymbolCorners(ctx, dir, sense);
        if (!EndCut(ctx, state, end) && !QuietZoneProfile(ctx, 1, kind, state, end, lin.ReadReversed ? 0 : 1, 0))
            return 0;
        // An EAN/UPC symbol assembled over lines reads its add-on on the line that reached its
        // end guard.
        if (kind == kKindEanUpc && !EanContinuedAddOn(ctx, state, end)) return 0;
        if (kind == kKindItf && ItfDuplicateTest(ctx) && ItfRepeatedEnd(road)) {
            lin.ReadResult = -1;
            lin.LinearCharCount = state.KeptChars;
            return 1;
        }
        lin.ReadResult = lin.LinearCharCount;
        if (TwoOfFive(kind)) lin.Itf.Length.RequiredLength = lin.ReadResult;
        return 1;
    }
    if (RunsBeyondLine(ctx, state.LineList, state.LineCount)) return 0;
    if (lin.LinearCharCount > state.KeptChars && SetResumePoint(ctx, kind, dir, sense, state, end)) {
        state.KeptChars = lin.LinearCharCount;
        state.ResumeMoved = 1;
        // No later read of the candidate may be shorter than a 2 of 5 read kept this far.
        if (TwoOfFive(kind))
            lin.Itf.Length.RequiredLength = std::max(lin.Itf.Length.RequiredLength, state.KeptChars);
    } else {
        lin.LinearCharCount = state.KeptChars;
    }
    return 1;
}

}  // namespace vistrel
