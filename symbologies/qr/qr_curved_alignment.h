// The first alignment row and column of a symbol whose top or left edge is curved.
// Not built yet: each operation reports failure.
#pragma once

namespace vistrel {

struct EngineContext;

// Points [1][2] .. [1][L-3] (or [2][1] .. [L-3][1]) along the curved edge. -1: not available.
int QrCurvedAlignmentRow(EngineContext& ctx, int n);
int QrCurvedAlignmentColumn(EngineContext& ctx, int n);

}  // namespace vistrel
