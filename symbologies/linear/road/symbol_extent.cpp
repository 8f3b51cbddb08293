#include "symbologies/linear/road/symbol_extent.h"

#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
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

}  // namespace

void LinearSymbolCorners(EngineContext& ctx, int dir, int sense) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    int pts[4][2];  // (x, y) of TL, BL, TR, BR
    const CornerPlan plan = PlanCorners(dir, road.SampleSense >= 0 ? (sense >= 0 ? 1 : -1) : -1, road.LineDirection);
    auto put = [&](Corner c, int py, int px) {
        pts[c][0] = px;
        pts[c][1] = py;
    };
    put(plan.first1, road.BarEdgeEnds[0], road.BarEdgeEnds[1]);
    put(plan.first2, road.BarEdgeEnds[2], road.BarEdgeEnds[3]);
    const int ey = road.SymbolEndEdge[0], ex = road.SymbolEndEdge[1];
    const bool traced = TraceBarEdgePolarity(ctx, 1, dir, -sense, ey, ex, ctx.Geometry.ImageHeight) > 0;
    if (traced) {
        put(plan.last1, ctx.BarEdge.FirstEndRow, ctx.BarEdge.FirstEndColumn);
        put(plan.last2, ctx.BarEdge.SecondEndRow, ctx.BarEdge.SecondEndColumn);
    } else {
        put(plan.last1, ey, ex);
        put(plan.last2, ey, ex);
    }
    // The rotation from the side that holds a traced edge.
    const bool leftTraced = traced || plan.first1 == TL || plan.first1 == BL;
    const int* top = leftTraced ? pts[TL] : pts[TR];
    const int* bottom = leftTraced ? pts[BL] : pts[BR];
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

int LinearSymbolExtent(EngineContext& ctx, uint16_t kind, int dir, int sense, int, int, LineDecodeState& state) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    if (lin.ReadResult <= 0) return 1;
    int dy = 0, dx = 0;
    if (!ElementToPoint(ctx, kind, lin.LineStartElement + 1, state.LineList, state.LineCount, dir, sense, dy, dx))
        return 1;
    road.SymbolStartEdge[0] = state.LineStartY + dy;
    road.SymbolStartEdge[1] = state.LineStartX + dx;
    if (!ElementToPoint(ctx, kind, lin.SymbolElementCount + lin.LineStartElement + 1, state.LineList,
                        state.LineCount, dir, sense, dy, dx)) {
        lin.ReadResult = -1;
        return 1;
    }
    road.SymbolEndEdge[0] = state.LineStartY + dy;
    road.SymbolEndEdge[1] = state.LineStartX + dx;
    LinearSymbolCorners(ctx, dir, sense);
    road.LineMask = kind;
    state.Kinds = kind;
    road.LineKindHint = 0;
    state.ResultState = 2;
    return 1;
}

int LinearSymbolExtentCont(EngineContext& ctx, uint16_t kind, int dir, int sense, int y, int x,
                           LineDecodeState& state) {
    return LinearSymbolExtent(ctx, kind, dir, sense, y, x, state);
}

}  // namespace vistrel
