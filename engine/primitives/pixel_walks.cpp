#include "engine/primitives/pixel_walks.h"

#include <cstdint>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"

namespace vistrel {

namespace {

// A walk direction with its slope brought into [-1024, 1024].
struct Direction {
    int axis, signX, signY, slope;
};

Direction Normalised(int axis, int signX, int signY, int slope) {
    Direction d{axis, signX, signY, slope};
    if (slope > 1024 || slope < -1024) {
        const int major = axis == 1 ? signX : signY;
        const int turned = major == 0 ? -1 : major * (slope > 0 ? 1 : -1);
        d.axis = -axis;
        d.slope = 0x100000 / slope;
        if (d.axis == 1)
            d.signX = turned;
        else
            d.signY = turned;
    }
    return d;
}

// v / 1024 rounded half away from zero.
int RoundScaled(int64_t v) { return static_cast<int>((v >= 0 ? v + 512 : v - 512) / 1024); }

bool InsideX(const EngineContext& ctx, int x) { return x >= 32 && x < ctx.Geometry.LastColumn32; }
bool InsideY(const EngineContext& ctx, int y) { return y >= 32 && y < ctx.Geometry.LastRow32; }

// The point `distance` along the normalised direction.
ImagePoint Advance(const Direction& d, ImagePoint p, int distance) {
    if (d.axis == 1) {
        const int64_t major = int64_t{distance} * d.signX;
        return ImagePoint{static_cast<int>(p.x + major), p.y + RoundScaled(major * d.slope)};
    }
    const int64_t major = int64_t{distance} * d.signY;
    return ImagePoint{p.x + RoundScaled(major * d.slope), static_cast<int>(p.y + major)};
}

// The colour tests of the walks: block map plus the second offset, or a fixed threshold.
struct MapTest {
    const EngineContext& ctx;
    int operator()(ImagePoint p) const {
        return BinaryAtOffset(ctx, p.x >> 5, p.y >> 5, ctx.DataMatrix.SecondBinaryOffset);
    }
};
struct FixedTest {
    const EngineContext& ctx;
    int threshold;
    int operator()(ImagePoint p) const {
        return GreyAtSubpixel(ctx, p.x, p.y) > threshold ? kWalkLight : kWalkDark;
    }
};

// One pixel per step: a pixel of `entry` colour once seen arms the stop, and the walk ends at
// the first pixel of `stop` colour after it. Returns the distance to that pixel.
template <typename Test>
int Walk(const EngineContext& ctx, const Test& colourOf, int entry, int stop, int axis, int signX,
         int signY, ImagePoint point, ImagePoint& found, ImagePoint& before, int limit, int slope) {
    const Direction d = Normalised(axis, signX, signY, slope);
    if (limit < 0) limit = ctx.Geometry.ImageWidth * 32;
    bool armed = colourOf(point) == entry;
    ImagePoint previous = point;
    for (int k = 1;; ++k) {
        const int distance = 32 * k;
        if (distance > limit) return kWalkPastLimit;
        const ImagePoint p = Advance(d, point, distance);
        if (!InsideY(ctx, p.y)) return kWalkLeftY;
        if (!InsideX(ctx, p.x)) return kWalkLeftX;
        const int c = colourOf(p);
        if (armed && c == stop) {
            found = p;
            before = previous;
            return distance;
        }
        if (c == entry) armed = true;
        previous = p;
    }
}

int Other(int colour) { return colour == kWalkDark ? kWalkLight : kWalkDark; }

template <typename Test>
int Transition(const EngineContext& ctx, const Test& t, int colour, int axis, int signX, int signY,
               ImagePoint point, ImagePoint& out, int limit, int slope) {
    ImagePoint found, before;
    const int r = Walk(ctx, t, Other(colour), colour, axis, signX, signY, point, found, before, limit, slope);
    if (r > 0) out = found;
    return r;
}

template <typename Test>
int RunEnd(const EngineContext& ctx, const Test& t, int colour, int axis, int signX, int signY,
           ImagePoint point, ImagePoint& out, int limit, int slope) {
    ImagePoint found, before;
    const int r = Walk(ctx, t, colour, Other(colour), axis, signX, signY, point, found, before, limit, slope);
    if (r > 0) out = before;
    return r;
}

bool InsideWalkArea(const EngineContext& ctx, ImagePoint p) { return InsideX(ctx, p.x) && InsideY(ctx, p.y); }

}  // namespace

int StepAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                  ImagePoint& out, int distance, int slope) {
    const ImagePoint p = Advance(Normalised(axis, signX, signY, slope), point, distance);
    if (!InsideWalkArea(ctx, p)) return 0;
    out = p;
    return 1;
}

int DarkShareAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                       int length, int slope) {
    if (length <= 0) return -1;
    const Direction d = Normalised(axis, signX, signY, slope);
    const int offset = ctx.Blocks.BinaryOffset;
    int64_t dark = BinaryAtOffset(ctx, point.x >> 5, point.y >> 5, offset) == kWalkDark ? 1 : 0;
    for (int k = 1; 32 * int64_t{k} < length; ++k) {
        const ImagePoint p = Advance(d, point, 32 * k);
        if (!InsideWalkArea(ctx, p)) return -1;
        if (BinaryAtOffset(ctx, p.x >> 5, p.y >> 5, offset) == kWalkDark) ++dark;
    }
    return static_cast<int>((dark * 3200 + length / 2) / length);
}

int RunToColour(const EngineContext& ctx, int colour, int orientation, int direction, ImagePoint point,
                int limit) {
    const ImageGeometry& g = ctx.Geometry;
    if (point.x < 0 || point.y < 0 || point.x >= g.ImageWidth || point.y >= g.ImageHeight) return -1;
    const int offset = ctx.DataMatrix.SecondBinaryOffset;
    auto colourAt = [&](int x, int y) { return BinaryAtOffset(ctx, x, y, offset); };
    if (colourAt(point.x, point.y) == colour) return 0;
    if (limit < 0) limit = g.ImageWidth;
    const bool alongColumn = orientation == -1;
    const int step = direction <= 0 ? -1 : 1;
    const int start = alongColumn ? point.y : point.x;
    const int room = step < 0 ? start - 1 : (alongColumn ? g.ImageHeight : g.ImageWidth) - 2 - start;
    const int steps = room < limit ? room : limit;
    for (int n = 1; n <= steps; ++n) {
        const int v = start + step * n;
        if ((alongColumn ? colourAt(point.x, v) : colourAt(v, point.y)) == colour) return n;
    }
    return -1;
}

int WalkToTransition(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                     ImagePoint point, ImagePoint& out, int limit, int slope) {
    return Transition(ctx, MapTest{ctx}, colour, axis, signX, signY, point, out, limit, slope);
}

int WalkToRunEnd(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                 ImagePoint point, ImagePoint& out, int limit, int slope) {
    return RunEnd(ctx, MapTest{ctx}, colour, axis, signX, signY, point, out, limit, slope);
}

int WalkToTransitionFixed(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                          ImagePoint point, ImagePoint& out, int limit, int slope, int threshold) {
    return Transition(ctx, FixedTest{ctx, threshold}, colour, axis, signX, signY, point, out, limit, slope);
}

int WalkToRunEndFixed(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                      ImagePoint point, ImagePoint& out, int limit, int slope, int threshold) {
    return RunEnd(ctx, FixedTest{ctx, threshold}, colour, axis, signX, signY, point, out, limit, slope);
}

int RecentreOnEdge(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                   ImagePoint& out, int slopeAcross, int slopeAlong, RecentreLengths lengths,
                   int threshold) {
    const int h = axis == -1 ? 1 : -1;
    ImagePoint centre = point;
    if (lengths.RunWidth != 0) {
        const int limit = 3 * lengths.RunWidth;
        ImagePoint a = point, b = point;
        WalkToRunEndFixed(ctx, kWalkDark, axis, signX, signY, point, a, limit, slopeAcross, threshold);
        WalkToRunEndFixed(ctx, kWalkDark, axis, signX * h, -signY * h, point, b, limit, slopeAcross,
                          threshold);
        centre = ImagePoint{(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2};
        if (!InsideWalkArea(ctx, centre)) return 0;
    }
    const int across = -axis;
    const int m = lengths.ModuleLength;
    if (GreyAtSubpixel(ctx, centre.x, centre.y) > threshold) {
        ImagePoint dark;
        if (WalkToTransitionFixed(ctx, kWalkDark, across, signX, signY, centre, dark, m / 2, slopeAlong,
                                  threshold) > 0) {
            centre = dark;
            if (WalkToRunEndFixed(ctx, kWalkDark, across, signX, signY, centre, centre, 2 * m, slopeAlong,
                                  threshold) < 0)
                return 0;
            if (WalkToTransitionFixed(ctx, kWalkDark, across, -signX * h, signY * h, centre, centre, 2 * m,
                                      slopeAlong, threshold) < 0)
                return 0;
        }
    } else if (WalkToRunEndFixed(ctx, kWalkDark, across, signX, signY, centre, centre, 3 * m, slopeAlong,
                                 threshold) < 0) {
        return 0;
    }
    out = centre;
    return 1;
}

}  // namespace vistrel
