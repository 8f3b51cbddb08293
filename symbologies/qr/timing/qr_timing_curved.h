// Module centres along a QR symbol's timing pattern when the timing line itself is a curve:
// the grey profile sampled along the fitted curve, the positions snapped onto it.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"
#include "symbologies/qr/timing/qr_timing_between_finders.h"

namespace vistrel {

struct EngineContext;

// Timing pattern along the curve from finder 0's inner corner to finder 2's (flag 1: module
// row 6, positions by module column) or finder 1's (flag 0: column 6, by module row) into
// positions[177]. Returns the regularity 0..100; 0 is failure.
int QrCurvedTiming(EngineContext& ctx, int flag, const QuadCurve& curve, QrTimingSpan& span,
                   ImagePoint* positions);

}  // namespace vistrel
