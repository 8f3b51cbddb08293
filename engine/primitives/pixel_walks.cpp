/*
 * Searches for colour changes along straight lines through the image. The public walks pick a
 * colour test (block map or fixed threshold) and go through Transition or RunEnd, which choose the
 * two colours that Walk looks for; LineStepper turns each distance into a point. Points and
 * distances are in 1/32 pixel, except in RunToColour, which counts whole pixels. RecentreOnEdge
 * chains several fixed-threshold walks to move a point onto a dark edge. Output points are written
 * only on success, so a caller's point survives a failed walk.
 */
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

// A slope is minor movement per 1024 of major movement. Beyond 1024 the axes swap and the slope
// becomes its reciprocal: 2048 on axis 1 gives axis -1 with slope 0x100000 / 2048 = 512. Slope 0
// never reaches the division.
Direction Normalised(int axis, int signX, int signY, int slope) {
    Direction d{axis, signX, signY, slope};
    if (slope > 1024 || slope < -1024) {
        const int major = axis == 1 ? signX : signY;
        // The new major sign is the old one times the sign of the slope, which keeps the heading
        // after the swap; a zero sign counts as -1.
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

// The colour tests of the walks: block map plus the second offset, or a fixed threshold.
struct MapTest {
    // The test yields 0 or 255 and Walk compares that with kWalkDark and kWalkLight, so those
    // constants must keep these values.
    const EngineContext& ctx;
    int operator()(ImagePoint p) const {
        return BinaryAtOffset(ctx, p.x >> 5, p.y >> 5, ctx.DataMatrix.SecondBinaryOffset);
    }
};
struct FixedTest {
    const EngineContext& ctx;
    int threshold;
    int operator()(ImagePoint p) const {
        // A grey equal to the threshold is dark, as in the map test.
        return GreyAtSubpixel(ctx, p.x, p.y) > threshold ? kWalkLight : kWalkDark;
    }
};

// One pixel per step: a pixel of `entry` colour once seen arms the stop, and the walk ends at
// the first pixel of `stop` colour after it. Returns the distance to that pixel.
template <typename Test>
int Walk(const EngineContext& ctx, const Test& colourOf, int entry, int stop, int axis, int signX,
         int signY, ImagePoint point, ImagePoint& found, ImagePoint& before, int limit, int slope) {
    const LineStepper line(ctx, axis, signX, signY, slope);
    // A negative limit means one image width, even for a vertical walk.
    if (limit < 0) limit = ctx.Geometry.ImageWidth * 32;
    // The start pixel can arm the walk but never end it, as the stop test begins one step further
    // on.
    bool armed = colourOf(point) == entry;
    ImagePoint previous = point;
    for (int k = 1;; ++k) {
        const int distance = 32 * k;
        // The limit is inclusive: 96 allows three steps, while anything below 32 fails before a
        // pixel is read.
        if (distance > limit) return kWalkPastLimit;
        const ImagePoint p = line.At(point, distance);
        if (!line.InsideY(p.y)) return kWalkLeftY;
        if (!line.InsideX(p.x)) return kWalkLeftX;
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

// Arms on the opposite colour, so a start inside a run of `colour` first leaves that run and stops
// at the next one.
template <typename Test>
int Transition(const EngineContext& ctx, const Test& t, int colour, int axis, int signX, int signY,
               ImagePoint point, ImagePoint& out, int limit, int slope) {
    ImagePoint found, before;
    const int r = Walk(ctx, t, Other(colour), colour, axis, signX, signY, point, found, before, limit, slope);
    if (r > 0) out = found;
    return r;
}

// Yields the last pixel of the run but returns the distance to the pixel after it. With dark at
// steps 0 to 3 and light at step 4, out is the point at 96 and the result is 128.
template <typename Test>
int RunEnd(const EngineContext& ctx, const Test& t, int colour, int axis, int signX, int signY,
           ImagePoint point, ImagePoint& out, int limit, int slope) {
    ImagePoint found, before;
    const int r = Walk(ctx, t, colour, Other(colour), axis, signX, signY, point, found, before, limit, slope);
    if (r > 0) out = before;
    return r;
}

// Keeps a margin of one whole pixel (32 units) at the left and top.
bool InsideWalkArea(const EngineContext& ctx, ImagePoint p) {
    return p.x >= 32 && p.x < ctx.Geometry.LastColumn32 && p.y >= 32 && p.y < ctx.Geometry.LastRow32;
}

}  // namespace

LineStepper::LineStepper(const EngineContext& ctx, int axis, int signX, int signY, int slope) {
    const Direction d = Normalised(axis, signX, signY, slope);
    xMajor_ = d.axis == 1;
    signX_ = d.signX, signY_ = d.signY, slope_ = d.slope;
    limitX_ = ctx.Geometry.LastColumn32, limitY_ = ctx.Geometry.LastRow32;
}

// Each call normalises the direction again; loops are better served by one LineStepper, as in
// Walk.
int StepAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                  ImagePoint& out, int distance, int slope) {
    return LineStepper(ctx, axis, signX, signY, slope).Step(point, distance, out) ? 1 : 0;
}

int DarkShareAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                       int length, int slope) {
    if (length <= 0) return -1;
    const LineStepper line(ctx, axis, signX, signY, slope);
    const BinaryOffsetReader colourAt(ctx, ctx.Blocks.BinaryOffset);
    int64_t dark = colourAt(point.x >> 5, point.y >> 5) == kWalkDark ? 1 : 0;
    // The start is sampled separately, so a length of 320 gives 9 further samples, 10 in all.
    const int samples = (length - 1) / 32;  // k >= 1 with 32 k < length
    const bool inside = line.ForEachStep(point, 32, samples, [&](ImagePoint p) {
        if (colourAt(p.x >> 5, p.y >> 5) == kWalkDark) ++dark;
    });
    if (!inside) return -1;
    // Rounded percentage in which each dark sample stands for 32 units: 5 dark of length 320 give
    // (16000 + 160) / 320 = 50.
    return static_cast<int>((dark * 3200 + length / 2) / length);
}

int RunToColour(const EngineContext& ctx, int colour, int orientation, int direction, ImagePoint point,
                int limit) {
    const ImageGeometry& g = ctx.Geometry;
    if (point.x < 0 || point.y < 0 || point.x >= g.ImageWidth || point.y >= g.ImageHeight) return -1;
    if (limit < 0) limit = g.ImageWidth;
    const bool alongColumn = orientation == -1;
    const int step = direction <= 0 ? -1 : 1;
    const int start = alongColumn ? point.y : point.x;
    // Stops one pixel short of the border: backwards from 5 there is room for 4 steps, down to 1.
    // On the border itself room is -1, and the loop still tests the start.
    const int room = step < 0 ? start - 1 : (alongColumn ? g.ImageHeight : g.ImageWidth) - 2 - start;
    const int steps = room < limit ? room : limit;
    // The point itself (n = 0), then the walk, which stays inside the image. The block's dark
    // limit (threshold plus offset) is looked up again only where the walk enters another
    // block; a block the map does not cover and a missing row read light.
    const int offset = ctx.DataMatrix.SecondBinaryOffset;
    const uint8_t* const* rows = g.ImageRows.get();
    const size_t rowCount = g.ImageRows.size;
    // No coordinate here is negative, so -1 forces a lookup for the first pixel.
    int block = -1;
    bool mapped = false;
    int64_t darkLimit = 0;
    for (int n = 0; n == 0 || n <= steps; ++n) {
        const int v = start + step * n;
        const int x = alongColumn ? point.x : v, y = alongColumn ? v : point.y;
        // Only the moving coordinate can change block, so comparing that one is enough.
        if ((v >> g.BlockShift) != block) {
            block = v >> g.BlockShift;
            int t = 0;
            mapped = pixel_detail::BlockThreshold(ctx, x, y, t);
            darkLimit = int64_t{t} + offset;
        }
        const uint8_t* row = static_cast<size_t>(y) < rowCount ? rows[y] : nullptr;
        const int c = mapped && row != nullptr && row[x] <= darkLimit ? kWalkDark : kWalkLight;
        if (c == colour) return n;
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

// With RunWidth set, first centres the point in its dark run along `axis`; then moves it along the
// other axis to the last dark pixel before a light gap. Returns 1 with out set, or 0 with out
// untouched.
int RecentreOnEdge(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                   ImagePoint& out, int slopeAcross, int slopeAlong, RecentreLengths lengths,
                   int threshold) {
    // Chosen so that the reversed walks below flip just the sign of their own major axis: for axis
    // 1, h is -1 and (signX * h, -signY * h) is (-signX, signY).
    const int h = axis == -1 ? 1 : -1;
    ImagePoint centre = point;
    if (lengths.RunWidth != 0) {
        const int limit = 3 * lengths.RunWidth;
        ImagePoint a = point, b = point;
        // Results are ignored on purpose of the defaults: an end not found within three run widths
        // stays at `point`.
        WalkToRunEndFixed(ctx, kWalkDark, axis, signX, signY, point, a, limit, slopeAcross, threshold);
        WalkToRunEndFixed(ctx, kWalkDark, axis, signX * h, -signY * h, point, b, limit, slopeAcross,
                          threshold);
        centre = ImagePoint{(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2};
        if (!InsideWalkArea(ctx, centre)) return 0;
    }
    const int across = -axis;
    const int m = lengths.ModuleLength;
    // On light, the edge wanted lies behind. With dark 0-4, light 5-6, dark 7-9 and a start at 5,
    // the walks go to 7, on to 9, then back across the gap to 4, the same pixel a start at 2
    // reaches through the dark branch.
    if (GreyAtSubpixel(ctx, centre.x, centre.y) > threshold) {
        ImagePoint dark;
        // No dark within half a module is not a failure: the light centre is kept and returned.
        if (WalkToTransitionFixed(ctx, kWalkDark, across, signX, signY, centre, dark, m / 2, slopeAlong,
                                  threshold) > 0) {
            centre = dark;
            // Passing centre as both start and output works because the start is taken by value.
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
