// Pixel walks of the QR finder search: binary walks against the threshold map and grey
// walks against the finder's own threshold.
#include <algorithm>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {

namespace {

// Walks `pos` by `step` while isColour(pos) holds, staying within [low, high]; 0 at the
// first pixel of the other colour, -1 when the walk would leave the range.
template <typename IsColour>
int WalkWhile(int& pos, int step, int low, int high, IsColour isColour) {
    while (isColour(pos)) {
        pos += step;
        if (pos < low || pos > high) return -1;
    }
    return 0;
}

bool GreyIsColour(int grey, uint8_t threshold, int colour) {
    const bool dark = grey < threshold;
    return colour == kQrColourDark ? dark : !dark;
}

}  // namespace

int QrWalkToColourX(EngineContext& ctx, int& x, int y, int colour, char direction, int offset,
                    int limit) {
    const int last = ctx.Geometry.LastColumn;
    const auto isColour = [&](int px) { return BinaryAtOffset(ctx, px, y, offset) == colour; };
    int pos = x;
    const int r = direction == 'R' ? WalkWhile(pos, 1, INT32_MIN, std::min(x + limit, last), isColour)
                                   : WalkWhile(pos, -1, std::max(x - limit, 1), INT32_MAX, isColour);
    if (r == 0) x = pos;
    return r;
}

int QrWalkFinderRows(EngineContext& ctx, int& x, int y, int colour, char direction) {
    const int limit = ctx.Geometry.FinderWalkLimit;
    const uint8_t threshold = ctx.Lines.FinderThreshold;
    const auto isColour = [&](int px) { return GreyIsColour(GreyAt(ctx, px, y), threshold, colour); };
    int pos = x;
    const int r =
        direction == 'R'
            ? WalkWhile(pos, 1, INT32_MIN, std::min(x + limit, ctx.Geometry.LastColumn), isColour)
            : WalkWhile(pos, -1, std::max(x - limit, 1), INT32_MAX, isColour);
    if (r == 0) x = pos;
    return r;
}

int QrWalkFinderColumns(EngineContext& ctx, int x, int& y, int colour, char direction) {
    const int limit = ctx.Geometry.FinderWalkLimit;
    const uint8_t threshold = ctx.Lines.FinderThreshold;
    const auto isColour = [&](int py) { return GreyIsColour(GreyAt(ctx, x, py), threshold, colour); };
    int pos = y;
    const int r =
        direction == 'B'
            ? WalkWhile(pos, 1, INT32_MIN, std::min(y + limit, ctx.Geometry.LastRow), isColour)
            : WalkWhile(pos, -1, std::max(y - limit, 1), INT32_MAX, isColour);
    if (r == 0) y = pos;
    return r;
}

}  // namespace vistrel
