// The clock tracks of a Data Matrix candidate: a local threshold for each track, the trace of
// its first four dark modules, its outer edge line and the count of its modules. The track
// axis is -1 for the track that starts at D and runs along y (DC), +1 for the one that starts
// at B and runs along x (BC); sx, sy are the directions of DmCorners.
#pragma once

#include "engine/primitives/lines.h"
#include "symbologies/datamatrix/clock/dm_clock_profile.h"

namespace vistrel {

struct EngineContext;

// Two lengths in 1/32 px: along the track and across it.
struct DmModulePair {
    int along = 0, across = 0;
};

constexpr int kDmClockPoints = 4;

// Grey threshold from the contrast across the solid side that ends at P (axis +1 AD at D, -1
// AB at B); 0 when it cannot be measured.
int DmClockThreshold(EngineContext& ctx, int axis, int sx, int sy, ImagePoint P, int slope, DmModulePair pair);
// The outer-edge points of the first four dark clock modules. 1 or 0.
int DmTraceClockEdge(EngineContext& ctx, int axis, int sx, int sy, ImagePoint P, ImagePoint* points, int& count,
                     int slope, DmModulePair pair, int threshold);
// The outer edge line of the track; P becomes its first point. 1 or 0.
int DmFitClockLine(EngineContext& ctx, int axis, int sx, int sy, ImagePoint& P, ImagePoint* points, int n,
                   DmModulePair pair, LineEquation& line);
// The element widths along the track into `out`. 1 or 0.
int DmCountClockModules(EngineContext& ctx, int axis, int sx, int sy, ImagePoint P, ImagePoint C, int slope,
                        DmModulePair pair, const LineEquation& line, DmClockProfile& out);

// The run tests of the trace, exposed for their tests.
int DmRunRatioCheck(const int* L, const int* D);
int DmRunRegularity(const int* v, int n);
int DmRunPeriodScore(const int* L, const int* D);
// Index (0 or 1) of the more regular of two profiles, which is then cut, trimmed and doubled.
int DmCheckElementWidths(DmClockProfile* records);

}  // namespace vistrel
