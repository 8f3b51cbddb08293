/*
 * Plans where each area's crop goes in one shared buffer, then allocates that buffer and records
 * the crop sizes. PlanAreaCrops must come first, since AllocateAreaImages takes both the byte
 * count and the sizes from its plan. A refused area keeps a size of 0 x 0, which marks it as
 * having no image.
 */
#include "engine/image_crop.h"

#include <algorithm>
#include <new>

#include "engine/context.h"

namespace vistrel {

bool PlanAreaCrops(EngineContext& ctx, int width, int height, CropPlan& plan) {
    const AreaSettings& s = ctx.Settings;
    plan = CropPlan{};
    size_t start = 0;  // crops follow one another; the spare rows all lie past the last
    for (int a = 0; a < s.AreaNum && a < kAreaCount; ++a) {
        uint32_t& err = ctx.Status.AreaErrorWord[a];
        uint32_t& sum = ctx.Status.SummaryWord[a];
        if (err & kErrRectangle) continue;
        AreaCrop c;
        // Columns -5 to 30 on a picture 20 wide become 0 to 19.
        c.Left = std::max(s.DcdStrColPos[a], 0);
        c.Top = std::max(s.DcdStrLinPos[a], 0);
        c.Right = std::min(s.DcdEndColPos[a], width - 1);
        c.Bottom = std::min(s.DcdEndLinPos[a], height - 1);
        // A rectangle must start inside the picture; a picture one pixel wide or high is
        // still read.
        if (s.DcdStrColPos[a] >= width || s.DcdStrLinPos[a] >= height || s.DcdEndColPos[a] < 0 ||
            s.DcdEndLinPos[a] < 0 || c.Right < c.Left || c.Bottom < c.Top) {
            err |= kErrRectangle;
            sum |= kSumParameter;
            continue;
        }
        err &= ~kErrRectangle;
        sum &= ~kSumParameter;
        c.Stored = true;
        plan.Areas[a] = c;
        plan.Offset[a] = start;
        start += static_cast<size_t>(c.Height()) * c.Width();
        // Crops of 10 x 5 and 4 x 3 start at 0 and 50 and need 60 + 16 = 76 bytes, the last 14
        // being spare.
        plan.BufferBytes += static_cast<size_t>(c.Height() + 1) * c.Width();
    }
    return plan.BufferBytes > 0;
}

uint8_t* AllocateAreaImages(EngineContext& ctx, const CropPlan& plan) {
    // Allocated before the old image is released, so a failure leaves that image intact.
    uint8_t* buffer = new (std::nothrow) uint8_t[plan.BufferBytes];
    if (!buffer) return nullptr;
    ReleaseOwnedImage(ctx);
    ctx.Source.OwnedImage.reset(buffer);
    ctx.Source.Image = buffer;
    ctx.Source.ImageBytes = plan.BufferBytes;
    ctx.Settings.ImageOwned = 1;
    ctx.MemAddr = static_cast<int64_t>(reinterpret_cast<intptr_t>(buffer));
    for (int a = 0; a < kAreaCount; ++a) {
        const AreaCrop& c = plan.Areas[a];
        ctx.Settings.MemSizeX[a] = c.Stored ? c.Width() : 0;
        ctx.Settings.MemSizeY[a] = c.Stored ? c.Height() : 0;
        if (a >= ctx.Settings.AreaNum) ctx.Status.SourceWord[a] &= ~kSrcComplete;
    }
    return buffer;
}

void DiscardAreaImages(EngineContext& ctx) {
    ReleaseOwnedImage(ctx);
    ctx.MemAddr = 0;
    // Covers areas past AreaNum as well, since AllocateAreaImages writes sizes for all of them.
    for (int a = 0; a < kAreaCount; ++a) {
        ctx.Settings.MemSizeX[a] = 0;
        ctx.Settings.MemSizeY[a] = 0;
        ctx.Status.SourceWord[a] &= ~kSrcComplete;
    }
}

int TakeAreaColourSettings(EngineContext& ctx, int a) {
    ctx.Run.RunReverseBW = ctx.Settings.ReverseBW[a];
    ctx.Run.RunSelectRGB = ctx.Settings.SelectRGB[a];
    // Only the returned channel is clamped; RunSelectRGB keeps the raw setting, so 7 stays 7
    // there.
    return std::clamp(ctx.Run.RunSelectRGB, 0, 2);
}

}  // namespace vistrel
