// The alignment grid of a QR Code Model 2 symbol: finder corners, located alignment
// patterns and edge points on module centres, L x L of them in QrAlignmentPoints, so that
// the symbol can be gridded area by area. Points in 1/32 pixel.
#pragma once

namespace vistrel {

struct EngineContext;

// Builds the grid of a symbol of n modules (variant 0, 1 or 2: 1 keeps every edge straight)
// and samples the symbol. curvedModel := 1 when the areas followed a curvature model.
// 0 sampled, -1 failed.
int QrSetupGrid(EngineContext& ctx, int n, int& curvedModel, int variant);
// Finder corners and alignment patterns into the grid, the far corner, AreaCorners and the
// fourth corner. 0; -1 failure; -2 (or -1) the status of the single pattern of versions 2..6.
int QrAlignmentGrid(EngineContext& ctx, int n, int variant);
// Interval count, spacing, line count and spacings of a symbol of n modules.
void QrAlignmentSpacings(EngineContext& ctx, int n);
// Module position of grid line k (0, 6, ..., n - 7, n - 1).
int QrGridLinePosition(const EngineContext& ctx, int k, int n);
// Finder corners into the grid (status 0), all but finder `skip` (3 copies all three).
void QrCopyCornersToGrid(EngineContext& ctx, int skip, int lines);
// Version 1: the 4 x 4 grid from the finders and the fourth corner [3][3], which the
// two-finder route already knows; otherwise timing 1 traces it along the outer edges, timing
// 0 takes the meeting point of the finders' edge lines.
void QrFourthCorner(EngineContext& ctx, int n, int timing);
void QrFourthCornerByIntersection(EngineContext& ctx);
// [3][3] from the parallelogram of the three outer finder corners, moved by tracing the
// right edge down from the top-right corner and the bottom edge across from the bottom-left.
void QrFourthCornerByTimingLines(EngineContext& ctx, int n);
// Alignment patterns of the first row (column) from finder 0 toward finder 2 (1).
// 0, -1 (retry from the far side failed), -2 (no threshold).
int QrAlignmentFirstRow(EngineContext& ctx, int n, float ratio);
int QrAlignmentFirstColumn(EngineContext& ctx, int n, float ratio);
// Predicts the patterns not found again, from the far finder back. 0 or -2.
int QrAlignmentRowFromFarSide(EngineContext& ctx, int n, float ratio);
int QrAlignmentColumnFromFarSide(EngineContext& ctx, int n, float ratio);
// Interior patterns by the parallelogram rule, in three passes. 0 or -2.
int QrFillAlignmentGrid(EngineContext& ctx, float ratio);
// Every point not located, by perspective from the symbol's four corners.
void QrFillGridByPerspective(EngineContext& ctx, int n);

}  // namespace vistrel
