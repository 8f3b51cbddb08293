// State of the Data Matrix reader held in the engine context.
#pragma once
#include <cstdint>

#include "engine/primitives/lines.h"
#include "engine/work_buffer.h"
#include "symbologies/datamatrix/clock/dm_clock_profile.h"

namespace vistrel {

constexpr int kDmMaxBlocks = 10;
constexpr int kDmPlacementStride = 144;
constexpr int kDmMaxCodewords = 2178;  // 144 x 144: data and check codewords
constexpr int kDmRegionNodes = 7;

// Corner indices into DmCorners: each point is (y, x), three ints apart.
constexpr int kDmCornerA = 0;  // the finder corner
constexpr int kDmCornerB = 1;  // far end of the side that runs mainly along y
constexpr int kDmCornerC = 2;  // where the two clock tracks meet
constexpr int kDmCornerD = 3;  // far end of the side that runs mainly along x

// What the first route hands to the second: directions, the L corner and far ends, slopes.
struct DmSecondRouteRequest {
    int sx = 1, sy = 1;
    ImagePoint A, B, D;
    int slopeAB = 0, slopeAD = 0;
};

struct DataMatrixWorkArea {
    int SecondBinaryOffset = 0;  // written only by image preparation
    int ClearVisitedMaps = 0;    // armed by the linear per-image reset
    WorkBuffer<uint8_t> FineVisited;    // 6 x 6-pixel cells, one bit each
    WorkBuffer<uint8_t> CoarseVisited;  // 32 x 32-pixel cells, one bit each
    int FineRowBytes = 0, FineRows = 0;
    int CoarseRowBytes = 0, CoarseRows = 0;
    WorkBuffer<int16_t> EdgeList;  // the second finder edge's offsets, one per step
    WorkBuffer<int16_t> FirstEdgeOffsets;

    // The symbol's corners A, B, C, D in 1/32 px, (y, x) each, three ints apart.
    int DmCorners[12] = {};
    int slopeAB = 0;  // dx / dy of side AB x 1024
    int slopeAD = 0;  // dy / dx of side AD x 1024
    int abUp = 0;     // B at or above A
    int adRight = 0;  // D at or right of A
    int moduleAD = 0, moduleADAcross = 0;  // one module along AD: x step, |y step|
    int moduleABAcross = 0, moduleAB = 0;  // one module along AB: |x step|, y step
    int rows = 0, columns = 0;
    int regionSize = 0;

    ImagePoint DmRegionCorners[kDmRegionNodes][kDmRegionNodes] = {};
    int DmSampleRetry = 0;
    int16_t DmPlacementMap[kDmPlacementStride * kDmPlacementStride] = {};
    int placedRows = 0, placedColumns = 0;  // the mapping size DmPlacementMap holds (0: none)
    uint8_t DmRawCodewords[kDmMaxCodewords + 8] = {};
    uint8_t DmDataCodewords[kDmMaxCodewords + 8] = {};
    int blockDone[kDmMaxBlocks] = {};
    int16_t Block[256] = {};
    int DmAppendFields = 0;
    DmSecondRouteRequest Request;
    DmClockProfile Tracks[2];        // K1 (track DC) and K2 (track BC) of the candidate
    DmClockProfile CountRecords[2];  // the two profiles a module count compares
};

}  // namespace vistrel
