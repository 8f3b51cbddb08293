// Square mean (box) filter of the current area image, in integer arithmetic, with a running
// sum whose cost per pixel does not depend on the window.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"

namespace vistrel {

struct EngineContext;

constexpr int kMaxFilterWindow = 101;

// The filter's buffers of one area run, allocated with the work buffers when the run's
// window filters at all. The filter never writes the source image: the area is copied first.
struct MeanFilterWorkArea {
    WorkBuffer<uint8_t> FilteredImage;  // ImageWidth x ImageHeight copy of the area image
    WorkBuffer<uint8_t> Ring;           // r + 1 unfiltered rows of ImageWidth bytes
    WorkBuffer<int32_t> ColumnSums;     // one sum of k rows per column
};

// r of a window k = 2r + 1 that filters (odd, 3..101); 0 for any other window.
int MeanFilterRadius(int window);

// Copies the area image into FilteredImage and points ImageRows and WorkingRows at the copy.
// Returns 0, or -1 when the copy's buffer does not hold the area.
int UseFilteredCopy(EngineContext& ctx);

// Filters FilteredImage in place over columns x0..x1 and rows y0..y1 with window k. Only the
// pixels with x0 + r <= x < x1 - r and y0 + r <= y < y1 - r change; a window that does not
// filter, or buffers that do not fit, leave the image unchanged.
void BoxFilter(EngineContext& ctx, int x0, int x1, int y0, int y1, int k);

}  // namespace vistrel
