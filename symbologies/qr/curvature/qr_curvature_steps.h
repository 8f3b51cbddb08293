// The measuring half of both curvature models: module positions along the two timing
// patterns, the symbol size they agree on, the gaps filled, and the border module lists.
#pragma once

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"

namespace vistrel {

struct EngineContext;

// The curves a model has fitted: the timing line of the curved direction (row 6 for
// variant 1, column 6 for 0), the far border and the near border.
struct QrCurvatureBorders {
    QuadCurve Timing;
    QuadCurve Far;
    QuadCurve Near;
};

// Measures both timing patterns (curved along borders.Timing, straight across it), takes a
// perfect pattern's size estimate (with checkGrid it must fit the alignment grid's line
// count), fills the gaps and writes the border lists first (near) and last (far). The
// variant, or -1 when a timing pattern cannot be read or the sizes disagree.
int QrMeasureCurvedSymbol(EngineContext& ctx, int variant, const QrCurvatureBorders& borders, bool checkGrid,
                          ImagePoint* first, ImagePoint* last);

}  // namespace vistrel
