// Size of a two-finder candidate: the distance across the symbol from the pair's finders,
// a refinement from the timing pattern for small symbols, and the version information
// beside the finders present.
#pragma once

namespace vistrel {

struct EngineContext;

// Modules between the outermost module centres across the symbol (n - 1 for n modules), by
// QrPairRoles; 0 when it cannot be formed.
int QrEstimateSizeFromPair(EngineContext& ctx);
// The distance (n - 1) counted along the curved timing pattern of layout 2 (top edge) or 3
// (left edge), starting from `distance`; -1 when the timing does not settle it.
int QrRefineSizeByTiming(EngineContext& ctx, int layout, int distance);
// The size 4v + 17 from the version block(s) of the finders present, or -1.
int QrReadVersionInfoPair(EngineContext& ctx);

}  // namespace vistrel
