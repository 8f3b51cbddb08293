// Area search: finds the parts of the prepared image that look like symbols, on the block
// grid of the threshold map. Per block: colour changes along two lines each way, weighted by
// the block's contrast into an edge energy; energetic blocks form the binary block map, from
// which (or from the blocks' bar orientation) regions are traced, scored and sorted.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vistrel {

struct EngineContext;

// The transition maps of the current grid with the scale to a 16-pixel block, read without
// checks by the loops that visit every block once the maps are known to be allocated.
struct SmoothedBlocks {
    const uint16_t* H;
    const uint16_t* V;
    int R, K, Scale;

    explicit SmoothedBlocks(const EngineContext& ctx);
    int Pick(size_t c, int kind) const { return kind == 1 ? H[c] : kind == 2 ? V[c] : H[c] + V[c]; }
    int Scaled(int value) const { return static_cast<int>(static_cast<int64_t>(value) * Scale / 100); }
    // SmoothedBlockValue of block c, which lies off the last block row and column.
    int Inner(size_t c, int kind) const {
        return Scaled((Pick(c, kind) + Pick(c + 1, kind) + Pick(c + K, kind) + Pick(c + K + 1, kind) + 2) >> 2);
    }
    // SmoothedBlockValue of a block on the grid.
    int Value(int row, int column, int kind) const {
        const size_t c = static_cast<size_t>(row) * K + column;
        return row >= R - 1 || column >= K - 1 ? Scaled(Pick(c, kind)) : Inner(c, kind);
    }
};

// Transitions, energy, binary block map, then the segmentation the control has chosen.
void AreaSearch(EngineContext& ctx);
// The area-search defaults set at the start of every area run.
void AreaSearchDefaults(EngineContext& ctx);
// Fills the region box (in blocks) of region i of the sorted list; returns its bottom + 1,
// or 0 (and an all-zero box) when there is no such region.
int RegionBoundingBox(EngineContext& ctx, int i);

// Colour changes along the two horizontal and the two vertical lines of every counted block.
void BlockTransitions(EngineContext& ctx);
// Weights the counts by the block contrast, builds the edge-energy map and its threshold.
void BlockEdgeEnergy(EngineContext& ctx);
// Clears the outer block rows and columns of both transition maps.
void ClearTransitionBorders(EngineContext& ctx);
// 1 for a block whose energy exceeds the threshold, away from the grid border; else 0.
void BinaryBlockMap(EngineContext& ctx);
// Transition value of a block averaged over 2 x 2 blocks and scaled to a 16-pixel block;
// kind 1 horizontal, 2 vertical, 3 their sum. 0 outside the grid.
int SmoothedBlockValue(const EngineContext& ctx, int row, int column, int kind);
// True when every map of the area search is allocated for the current block grid.
bool AreaSearchMapsReady(const EngineContext& ctx);

}  // namespace vistrel
