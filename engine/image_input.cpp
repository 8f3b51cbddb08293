#include "engine/image_input.h"

#include "engine/bmp_reader.h"
#include "engine/context.h"
#include "engine/tiff_reader.h"

namespace vistrel {

namespace {

// Before a load: an empty rectangle marks its area 0x40; a non-empty one clears the mark
// unless one of the rectangle properties was last refused. The areas below `areas`.
void CheckLoadRectangles(EngineContext& ctx, int areas) {
    const AreaSettings& s = ctx.Settings;
    const bool rejected =
        s.DcdStrLinPosRejected || s.DcdEndLinPosRejected || s.DcdStrColPosRejected || s.DcdEndColPosRejected;
    for (int a = 0; a < areas && a < kAreaCount; ++a) {
        if (s.DcdStrLinPos[a] >= s.DcdEndLinPos[a] || s.DcdStrColPos[a] >= s.DcdEndColPos[a]) {
            ctx.Status.AreaErrorWord[a] |= kErrRectangle;
            ctx.Status.SummaryWord[a] |= kSumParameter;
        } else if (!rejected) {
            ctx.Status.AreaErrorWord[a] &= ~kErrRectangle;
            ctx.Status.SummaryWord[a] &= ~kSumParameter;
        }
    }
}

// After a load: the areas whose crop was stored are armed, the refused ones are not.
void ArmLoadedAreas(EngineContext& ctx) {
    for (int a = 0; a < ctx.Settings.AreaNum && a < kAreaCount; ++a) {
        if (ctx.Settings.MemSizeX[a] > 0 && ctx.Settings.MemSizeY[a] > 0)
            ctx.Status.SourceWord[a] |= kSrcComplete;
        else
            ctx.Status.SourceWord[a] &= ~kSrcComplete;
        ctx.Status.SummaryWord[a] &= ~kSumFileNotRead;
        ctx.Status.AreaErrorWord[a] &= ~kErrImageFile;
    }
}

// After a failed load no area stays armed, whatever image is left; the areas below AreaNum
// without a rectangle error report the file error. No TIFF page is current any more, so a
// page scan does not pick up an earlier file.
void MarkFailedLoad(EngineContext& ctx) {
    for (int a = 0; a < kAreaCount; ++a) {
        ctx.Status.SourceWord[a] &= ~kSrcComplete;
        if (a < ctx.Settings.AreaNum && !(ctx.Status.AreaErrorWord[a] & kErrRectangle)) {
            ctx.Status.SummaryWord[a] |= kSumFileNotRead;
            ctx.Status.AreaErrorWord[a] |= kErrImageFile;
        }
    }
    ctx.Run.CurrentPage = 0;
}

}  // namespace

int OnLoadBMPFileChanged(EngineContext& ctx) {
    CheckLoadRectangles(ctx, ctx.Settings.AreaNum);
    if (!LoadBmpImage(ctx, ctx.LoadBMPFile.c_str())) {
        MarkFailedLoad(ctx);
        return 0;
    }
    ArmLoadedAreas(ctx);
    ctx.Run.CurrentPage = 0;
    return 1;
}

int OnLoadTIFFFileChanged(EngineContext& ctx) {
    // A TIFF load checks all four rectangles, whatever AreaNum says.
    CheckLoadRectangles(ctx, kAreaCount);
    ctx.Run.CurrentPage = ctx.Settings.PageNo == 0 ? 1 : ctx.Settings.PageNo;
    if (!LoadTiffImage(ctx, ctx.LoadTIFFFile.c_str())) {
        MarkFailedLoad(ctx);
        return 0;
    }
    ArmLoadedAreas(ctx);
    return 1;
}

int LoadScannedTiffPage(EngineContext& ctx) {
    CheckLoadRectangles(ctx, ctx.Settings.AreaNum);
    if (!LoadTiffImage(ctx, ctx.LoadTIFFFile.c_str())) return 0;
    ArmLoadedAreas(ctx);
    return 1;
}

}  // namespace vistrel
