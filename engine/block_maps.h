// Block maps of the current area: threshold map with its offsets (image preparation) and
// the area-search maps and regions built from it.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"

namespace vistrel {

constexpr int kMaxRegions = 20;
constexpr int kBoundaryLists = 21;

struct BlockMaps {
    int BlockCount = 0;  // BlockColumns x BlockRows
    int AreaOriginX = 0;
    int AreaOriginY = 0;

    // Threshold part (image preparation).
    WorkBuffer<int32_t> ThresholdMap;          // one threshold per block, row-major
    WorkBuffer<int32_t*> ThresholdRows;        // row table of the threshold map
    int BinaryOffset = 0;                      // added to a block's threshold by BinaryAt
    int16_t BinaryOffset16 = 0;
    int ContrastBinaryOffset = 0;
    int SecondBinaryOffset = 0;
    int TransitionOffset = 0;
    int ContrastPercent = 60;
    int16_t ContrastHistogram[64] = {};
    WorkBuffer<uint16_t> HorizontalMax, HorizontalMin, VerticalMax, VerticalMin;
    WorkBuffer<uint16_t> BlockMax, BlockMin;

    // Area-search part.
    WorkBuffer<uint16_t> HorizontalTransitions, VerticalTransitions, EdgeEnergy;
    WorkBuffer<uint16_t*> HorizontalTransitionRows, VerticalTransitionRows, EdgeEnergyRows;
    WorkBuffer<uint8_t> BinaryBlockMap;
    WorkBuffer<uint16_t> RegionFillX, RegionFillY;
    WorkBuffer<uint8_t> OrientationLabels;
    WorkBuffer<uint8_t> LabelVisits;
    WorkBuffer<int16_t> BoundaryX, BoundaryY;  // 21 lists of BlockCount entries, -1 terminated
    int16_t* BoundaryXList[kBoundaryLists] = {};
    int16_t* BoundaryYList[kBoundaryLists] = {};
    int RegionBox[8] = {};   // four corners (x, y) in blocks, right and bottom exclusive
    int RegionCount = 0;
    int BestRegionLimit = 20;
};

}  // namespace vistrel
