// Regions of the area search: boundary tracing on the block grid, segmentation by block
// chains or by bar orientation, keeping the best regions and sorting them by score.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr uint8_t kExcludedLabel = 99;

// Regions of connected energetic blocks of the binary block map.
void SegmentBlockMap(EngineContext& ctx);
// Regions of connected blocks of one orientation label.
void SegmentByOrientation(EngineContext& ctx);
// Traces the boundary of the binary-map region holding block (x, y) into xs, ys, storing at
// most min(capacity, RegionBoundaryLimit) entries, the last of them -1. Returns the points.
int TraceRegionBoundary(EngineContext& ctx, int x, int y, int16_t* xs, int16_t* ys, int capacity);
// The same on the orientation label map for the region of the given label.
int TraceLabelBoundary(EngineContext& ctx, int x, int y, int label, int16_t* xs, int16_t* ys,
                       int capacity);
// Sorts a label region's boundary, fills its rows and returns the energy sum (score).
int FillLabelRegion(EngineContext& ctx, int label, int16_t* xs, int16_t* ys, int count);
// The new region j replaces the weakest region held when its score is strictly higher.
void KeepBestRegion(EngineContext& ctx, int j);
// Sorts the region records by score, strongest first, and fills the sorted region table.
void SortRegions(EngineContext& ctx);

}  // namespace vistrel
