// What the BMP and TIFF readers share besides the file: the crop of each area's rectangle, the
// owned buffer the crops are stored in (areas one after another) and the grey store.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/results.h"

namespace vistrel {

struct EngineContext;

// One area's crop of the picture, inclusive pixel bounds, x from the left and y from the top.
struct AreaCrop {
    bool Stored = false;  // false: the area's rectangle was refused and nothing is stored
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

struct CropPlan {
    AreaCrop Areas[kAreaCount];
    size_t Offset[kAreaCount] = {};  // start of each stored crop: the sizes of the crops before it
    size_t BufferBytes = 0;          // (height + 1) x width summed over the stored crops
};

// Works out the crop of every area below AreaNum against a picture of width x height. An area
// already marked 0x40, or whose rectangle starts outside the picture, is refused (0x40, summary
// 0x1000); the other areas still load. False when every area is refused.
bool PlanAreaCrops(EngineContext& ctx, int width, int height, CropPlan& plan);

// Replaces the current image by a new owned buffer for the plan and records each area's crop
// size (0 x 0 for refused areas); areas from AreaNum on get no image and are disarmed. Returns
// the buffer, or null when the memory cannot be had (the previous image is then kept).
uint8_t* AllocateAreaImages(EngineContext& ctx, const CropPlan& plan);

// A read that failed after the buffer was allocated: the image is released and no area keeps
// an image size or stays armed.
void DiscardAreaImages(EngineContext& ctx);

// The stored grey of a channel value, inverted with ReverseBW.
// Takes area a's SelectRGB and ReverseBW as the run's, before its crop is stored; returns
// the colour channel to keep (0 red, 1 green, 2 blue).
int TakeAreaColourSettings(EngineContext& ctx, int a);

inline uint8_t StoredGrey(int value, int reverse) {
    return static_cast<uint8_t>(reverse ? 255 - value : value);
}

}  // namespace vistrel
