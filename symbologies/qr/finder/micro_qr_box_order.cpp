#include "symbologies/qr/finder/micro_qr_box_order.h"

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/pixel_access.h"

namespace vistrel {

namespace {

struct SideSamples {
    int Dark = 0;
    int Changes = 0;
};

// Nine points from a to b; dark at or below FinderThreshold.
SideSamples SampleSide(EngineContext& ctx, ImagePoint a, ImagePoint b) {
    int xs[9], ys[9];
    LineSamplePoints(ctx, a.x, b.x, 8, xs, 0);
    LineSamplePoints(ctx, a.y, b.y, 8, ys, 1);
    SideSamples s;
    bool previous = false;
    for (int i = 0; i < 9; ++i) {
        const bool dark = GreyAtSubpixel(ctx, xs[i], ys[i]) <= ctx.Lines.FinderThreshold;
        s.Dark += dark;
        if (i > 0 && dark != previous) ++s.Changes;
        previous = dark;
    }
    return s;
}

// -1 when side a lies outside, +1 when side b does, 0 when they cannot be told apart.
int OuterOfPair(const SideSamples& a, const SideSamples& b) {
    const bool byChanges = a.Dark > 0 && b.Dark > 0;
    const int ca = byChanges ? a.Changes : a.Dark, cb = byChanges ? b.Changes : b.Dark;
    return ca < cb ? -1 : (cb < ca ? 1 : 0);
}

ImagePoint Plus(ImagePoint p, ImagePoint d) { return {p.x + d.x, p.y + d.y}; }
ImagePoint Minus(ImagePoint p, ImagePoint d) { return {p.x - d.x, p.y - d.y}; }

}  // namespace

int QrRefineFinderBox(EngineContext& ctx, ImagePoint box[4]) {
    const ImagePoint c0 = box[0], c1 = box[1], c2 = box[2], c3 = box[3];
    // Two modules: a third of the six modules between corner-module centres.
    const ImagePoint s01{(c1.x - c0.x) / 3, (c1.y - c0.y) / 3};
    const ImagePoint s12{(c2.x - c1.x) / 3, (c2.y - c1.y) / 3};
    const SideSamples beyond12 = SampleSide(ctx, Plus(c1, s01), Plus(c2, s01));   // line 1
    const SideSamples beyond03 = SampleSide(ctx, Minus(c0, s01), Minus(c3, s01)); // line 2
    const SideSamples beyond01 = SampleSide(ctx, Minus(c0, s12), Minus(c1, s12)); // line 3
    const SideSamples beyond32 = SampleSide(ctx, Plus(c3, s12), Plus(c2, s12));   // line 4

    const int across = OuterOfPair(beyond01, beyond32);  // -1: side c0c1 is outer
    const int along = OuterOfPair(beyond03, beyond12);   // -1: side c0c3 is outer
    if (across == 0 || along == 0) return -1;
    int first;
    if (across < 0) first = along < 0 ? 0 : 1;
    else first = along > 0 ? 2 : 3;
    const ImagePoint old[4] = {c0, c1, c2, c3};
    for (int k = 0; k < 4; ++k) box[k] = old[(k + first) % 4];
    return 0;
}

}  // namespace vistrel
