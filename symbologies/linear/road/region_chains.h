// The groups of agreeing blocks of a linear region: block chains traced along their
// boundary and filled row by row, the best chain, and the diagonal balance of its pixels.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// The block lists the region finder works in (all in the linear work area's buffers).
struct RegionLists {
    uint8_t* marks = nullptr;   // per block: 0, 1 rejected, 2 accepted, 3 in the chosen chain
    uint8_t* labels = nullptr;  // per block: orientation bin of an accepted block, else 99
    int16_t* filledX = nullptr;  // room for `blocks` entries
    int16_t* filledY = nullptr;
    int16_t* listX = nullptr;    // accepted blocks, then the chains: room for 6 x `blocks`
    int16_t* listY = nullptr;
    uint8_t* used = nullptr;     // per accepted block
    int16_t* boundaryX = nullptr;  // room for `blocks` entries
    int16_t* boundaryY = nullptr;
    int blocks = 0;              // block rows x block columns
    int accepted = 0;            // accepted blocks at the head of listX / listY
};

// Builds the chains of the accepted blocks, picks the best one (most blocks, then the mean
// orientation nearest `dominant`), marks its blocks 3 and fills the box, count and label
// figures of the road's region state. Returns the best chain's block count, 0 when none.
int BuildBlockChains(EngineContext& ctx, RegionLists& lists, int dominant);
// Light/dark changes along the down-right diagonals of the chosen chain's blocks minus
// those along their down-left diagonals.
int64_t DiagonalBalance(const EngineContext& ctx, const RegionLists& lists);

}  // namespace vistrel
