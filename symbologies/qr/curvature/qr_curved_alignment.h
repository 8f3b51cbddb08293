// The first alignment row and column of a symbol whose top or left edge is curved: the
// patterns next to the finders predicted from how far the edge bows away from them, those
// between on a parabola through the row's known points.
#pragma once

namespace vistrel {

struct EngineContext;

// Points [1][2] .. [1][L-3] (row) or [2][1] .. [L-3][1] (column) of QrAlignmentPoints with
// their statuses, for a symbol of n modules (versions 7 to 40). 0, or -1 when an alignment
// threshold was unavailable; a pattern not found keeps its prediction with status -1.
int QrCurvedAlignmentRow(EngineContext& ctx, int n);
int QrCurvedAlignmentColumn(EngineContext& ctx, int n);

}  // namespace vistrel
