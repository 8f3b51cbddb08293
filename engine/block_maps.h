// Block maps of the current area: threshold map with its offsets (image preparation) and
// the area-search maps and regions built from it.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"

namespace vistrel {

constexpr int kMaxRegions = 20;
constexpr int kBoundaryLists = 21;  // the regions kept and the slot of a new one
constexpr int kOrientationBinCount = 17;
constexpr int kContrastBins = 64;

// One region of the area search.
struct RegionRecord {
    int Score = 0;         // sum of the edge energy of the region's blocks
    int Orientation = 0;   // label of an orientation region; later the dominant bin
    int Share = 0;         // best-window share of the orientation histogram, in percent
    int RegionNumber = 0;  // index of the region's boundary lists
};

struct BlockMaps {
    int BlockCount = 0;  // BlockColumns x BlockRows
    int AreaOriginX = 0;
    int AreaOriginY = 0;

    // Threshold part (image preparation).
    WorkBuffer<int32_t> ThresholdMap;          // one threshold per block, row-major
    WorkBuffer<int32_t*> ThresholdRows;        // row table of the threshold map
    WorkBuffer<int32_t> ThresholdScratch;      // the map before smoothing
    int BinaryOffset = 0;                      // added to a block's threshold by BinaryAt
    int16_t BinaryOffset16 = 0;
    int ContrastBinaryOffset = 0;
    int TransitionOffset = 0;                  // for the transition counts of the area search
    int ContrastPercent = 60;
    int32_t ContrastHistogram[kContrastBins] = {};  // block contrast in steps of 4 grey levels
    WorkBuffer<uint16_t> HorizontalMax, HorizontalMin, VerticalMax, VerticalMin;
    WorkBuffer<uint16_t> BlockMax, BlockMin;

    // Area-search part.
    int SmoothingMode = 2;          // SmoothedBlockValue averages over 2 x 2 blocks
    int TransitionLineVariant = 0;  // transition lines at offsets 0 and e / 2 of a block
    WorkBuffer<uint16_t> HorizontalTransitions, VerticalTransitions, EdgeEnergy;
    WorkBuffer<uint16_t*> HorizontalTransitionRows, VerticalTransitionRows, EdgeEnergyRows;
    int EnergyThreshold = 0;        // peak edge energy / 3
    WorkBuffer<uint8_t> BinaryBlockMap;  // 1 energetic block; 3 a gap block filled in
    WorkBuffer<int16_t> RegionFillX, RegionFillY;  // BlockCount entries each
    WorkBuffer<uint8_t> OrientationLabels;  // orientation bin 0..16, 99 excluded
    WorkBuffer<uint8_t> LabelVisits;
    WorkBuffer<int16_t> BoundaryX, BoundaryY;  // 21 lists of BlockCount entries, -1 terminated
    int16_t* BoundaryXList[kBoundaryLists] = {};
    int16_t* BoundaryYList[kBoundaryLists] = {};
    RegionRecord Regions[kBoundaryLists];
    int16_t SortedRegions[kBoundaryLists][2] = {};  // per position: region number, low 16 bits of score
    int RegionBox[8] = {};   // four corners (x, y) in blocks, right and bottom exclusive
    int RegionCount = 0;
    int BestRegionLimit = kMaxRegions;
    int32_t OrientationHistogramBins[kOrientationBinCount] = {};
    int DominantOrientationBin = 0;
};

}  // namespace vistrel
