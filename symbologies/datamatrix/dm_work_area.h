// State of the Data Matrix reader held in the engine context.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"

namespace vistrel {

struct DataMatrixWorkArea {
    int SecondBinaryOffset = 0;  // written only by image preparation
    int ClearVisitedMaps = 0;    // armed by the linear per-image reset
    WorkBuffer<uint8_t> FineVisited;    // 6 x 6-pixel cells, one bit each
    WorkBuffer<uint8_t> CoarseVisited;  // 32 x 32-pixel cells, one bit each
    int FineRowBytes = 0, FineRows = 0;
    int CoarseRowBytes = 0, CoarseRows = 0;
    WorkBuffer<uint8_t> EdgeList;
    WorkBuffer<int16_t> FirstEdgeOffsets;
    WorkBuffer<int16_t> SecondEdgeOffsets;
    int DmCorners[12] = {};
};

}  // namespace vistrel
