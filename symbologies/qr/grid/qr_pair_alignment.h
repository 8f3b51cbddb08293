// Alignment searches of two-finder symbols of 45 modules and more: one grid row or column
// walked outwards from a finder's side or back from the far finder, the interior filled by
// the parallelogram rule row by row or column by column, and the outer grid lines and the
// points still not located rebuilt by perspective from the grid's four outer corners.
// A, B: two corner-module centres of one finder side, six modules apart (1/32 px).
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Row r from the side A-B (B at grid column 1), columns q (2) .. L - 3 (f 1) or L - 2 (f 0).
// 0; -1 when the row is incomplete; -2 no alignment threshold.
int QrSearchAlignment4(EngineContext& ctx, int n, float k, int r, int q, ImagePoint a, ImagePoint b, int f);
// The same down column q from rows r (2) on.
int QrSearchAlignment3(EngineContext& ctx, int n, float k, int r, int q, ImagePoint a, ImagePoint b, int f);
// Row r back from the far finder's side A-B (B at grid column L - 2), from column q (L - 3)
// down to 2. 0 or -2.
int QrSearchAlignment2(EngineContext& ctx, int n, float k, int r, int q, ImagePoint a, ImagePoint b);
// The same up column q from row r (L - 3).
int QrSearchAlignment(EngineContext& ctx, int n, float k, int r, int q, ImagePoint a, ImagePoint b);
// Interior by rows (the bottom-left finder missing or constructed), then the last alignment
// row; by columns (the top-right finder missing), then the last alignment column. 0 or -2.
int QrSearchAlignment5(EngineContext& ctx, int n, float k);
int QrSearchAlignment6(EngineContext& ctx, int n, float k);
// The four outer grid lines and every interior point not located, by perspective from the
// grid's outer corners. Returns the line count.
int QrRefineAlignmentByPerspective(EngineContext& ctx, int n);

}  // namespace vistrel
