// The current area's geometry: image size, clip limits, block grid and row tables.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"

namespace vistrel {

struct EngineContext;

struct ImageGeometry {
    int ImageWidth = 0;
    int ImageHeight = 0;
    int LastColumn = 0;    // clip limits of every pixel access
    int LastRow = 0;
    int LastColumn32 = 0;  // the same in 1/32 pixel
    int LastRow32 = 0;
    int BlockSize = 16;
    int BlockShift = 4;
    int BlockColumns = 0;
    int BlockRows = 0;
    int CellColumns8 = 0;
    int FinderWalkLimit = 150;
    int RegionBoundaryLimit = 0;
    int RegionCellLimit = 0;
    WorkBuffer<const uint8_t*> ImageRows;    // ImageHeight + 1 row pointers into the area image
    WorkBuffer<const uint8_t*> WorkingRows;  // room for 4 x (ImageHeight + 1) row pointers
};

// Derives block size, block grid, clip limits and the QR line step from Resolution and ModSize.
void SetupDecodeGeometry(EngineContext& ctx);
// Allocates every work buffer of the current area; sets or clears SourceWord bit 0x80000000.
uint32_t AllocateWorkBuffers(EngineContext& ctx);
// Releases the work buffers; may be called any number of times.
void FreeWorkBuffers(EngineContext& ctx);

}  // namespace vistrel
