// Pixel walks in 1/32 pixel along a line given by a start point and a walk direction: one
// step of a given length, the share of dark pixels along a line, whole-pixel runs along a row
// or column, walks to the next colour transition or to the end of a run, and re-centring a
// point on a dark line. Colours come from the block threshold map (with the first or the
// second offset) or from a fixed grey threshold.
//
// Walk direction (four ints passed separately): axis (+1: x is the major axis, -1: y is),
// sign along x, sign along y, slope = minor change per major step x 1024. Only the major
// axis's sign steps; the minor direction comes from the slope. A slope beyond +-1024 is
// turned onto the other axis on entry (0x100000 / slope, the new major sign being the old
// major sign times the old slope's sign).
//
// The walk area is [32, (width - 1) x 32) x [32, (height - 1) x 32).
#pragma once
#include <cstdint>

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kWalkDark = 0;
constexpr int kWalkLight = 255;
constexpr int kWalkPastLimit = -1;
constexpr int kWalkLeftX = -2;
constexpr int kWalkLeftY = -3;

// A walk direction turned onto its major axis once, for many steps along one line.
class LineStepper {
public:
    LineStepper(const EngineContext& ctx, int axis, int signX, int signY, int slope);
    // The point `distance` along the line from `from`.
    ImagePoint At(ImagePoint from, int distance) const {
        const int64_t major = int64_t{distance} * (xMajor_ ? signX_ : signY_);
        const int64_t minor = major * slope_;
        const int turn = static_cast<int>((minor >= 0 ? minor + 512 : minor - 512) / 1024);
        return xMajor_ ? ImagePoint{static_cast<int>(from.x + major), from.y + turn}
                       : ImagePoint{from.x + turn, static_cast<int>(from.y + major)};
    }
    bool InsideX(int x) const { return x >= 32 && x < limitX_; }
    bool InsideY(int y) const { return y >= 32 && y < limitY_; }
    bool Inside(ImagePoint p) const { return InsideX(p.x) && InsideY(p.y); }
    // Whether the points `step`, 2 x step, ... count x step along from `from` all lie in the
    // walk area. Both coordinates move monotonically along the line and the area is a box,
    // so the first and the last point decide.
    bool StepsInside(ImagePoint from, int step, int count) const {
        return count < 1 || (Inside(At(from, step)) && Inside(At(from, static_cast<int>(int64_t{count} * step))));
    }
    // Calls f(point) for the points step, 2 x step, ... count x step along from `from` when all
    // of them lie in the walk area; false, with no call, otherwise. The points of At, stepped.
    template <typename F>
    bool ForEachStep(ImagePoint from, int step, int count, F&& f) const {
        if (!StepsInside(from, step, count)) return false;
        const int64_t majorStep = int64_t{step} * (xMajor_ ? signX_ : signY_);
        const int64_t minorStep = majorStep * slope_;
        // The minor offset keeps the sign of its step along the whole walk: its magnitude is
        // stepped and rounded half up, which is At's rounding half away from zero.
        const int64_t turnStep = minorStep < 0 ? -minorStep : minorStep;
        auto walk = [&](auto point) {
            int64_t major = 0, turn = 512;  // the rounding half folded into the start
            for (int k = 1; k <= count; ++k) {
                major += majorStep, turn += turnStep;
                f(point(static_cast<int>(major), static_cast<int>(turn >> 10)));
            }
        };
        if (xMajor_ && minorStep >= 0)
            walk([&](int major, int turn) { return ImagePoint{from.x + major, from.y + turn}; });
        else if (xMajor_)
            walk([&](int major, int turn) { return ImagePoint{from.x + major, from.y - turn}; });
        else if (minorStep >= 0)
            walk([&](int major, int turn) { return ImagePoint{from.x + turn, from.y + major}; });
        else
            walk([&](int major, int turn) { return ImagePoint{from.x - turn, from.y + major}; });
        return true;
    }
    // At, when the point lies in the walk area; false (out untouched) otherwise.
    bool Step(ImagePoint from, int distance, ImagePoint& out) const {
        const ImagePoint p = At(from, distance);
        if (!Inside(p)) return false;
        out = p;
        return true;
    }

private:
    bool xMajor_;
    int signX_, signY_, slope_, limitX_, limitY_;
};

// Moves the point by `distance` on the major axis and distance x slope / 1024 (rounded half
// away from zero) on the minor one. 1 and `out`, or 0 (out untouched) outside the walk area.
int StepAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                  ImagePoint& out, int distance, int slope);

// Rounded percentage of dark pixels (block map plus the first offset) at the point and at
// each whole-pixel step after it while the step is shorter than `length`. -1 when a sample
// leaves the walk area or the length is not positive.
int DarkShareAlongLine(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                       int length, int slope);

// Pixels from the whole-pixel point along its row (orientation != -1) or column (-1), towards
// larger coordinates for direction > 0, to the first pixel of `colour` (block map plus the
// second offset); 0 when the point has it. At most `limit` steps (limit < 0: the image width),
// never past column / row 1 backwards or width - 2 / height - 2 forwards. -1 when not found or
// when the point lies outside the image.
int RunToColour(const EngineContext& ctx, int colour, int orientation, int direction, ImagePoint point,
                int limit);

// From the point, skips pixels of `colour`, crosses pixels of the other colour and stops at the
// next pixel of `colour`: the distance walked (a positive multiple of 32) and that pixel in
// `out`. -1 past the limit (limit < 0: width x 32), -2 / -3 when x / y leaves the walk area;
// out is written only on success. Colours against the block map plus the second offset.
int WalkToTransition(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                     ImagePoint point, ImagePoint& out, int limit, int slope);
// Skips pixels of the other colour, crosses the run of `colour` and stops at the first pixel
// after it: the distance walked to that pixel, and the run's last pixel in `out`.
int WalkToRunEnd(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                 ImagePoint point, ImagePoint& out, int limit, int slope);
// The same two walks with light meaning grey > threshold.
int WalkToTransitionFixed(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                          ImagePoint point, ImagePoint& out, int limit, int slope, int threshold);
int WalkToRunEndFixed(const EngineContext& ctx, int colour, int axis, int signX, int signY,
                      ImagePoint point, ImagePoint& out, int limit, int slope, int threshold);

// Lengths of the re-centring: the dark run's width on the walk axis and the module length
// across it, both in 1/32 px.
struct RecentreLengths {
    int RunWidth = 0;
    int ModuleLength = 0;
};
// Centres the point on the dark run through it along `axis` (slopeAcross; skipped when the run
// width is 0), then moves it across (axis -axis, slopeAlong) onto the end of the dark run
// there, with light meaning grey > threshold. 1 and `out`, or 0.
int RecentreOnEdge(const EngineContext& ctx, int axis, int signX, int signY, ImagePoint point,
                   ImagePoint& out, int slopeAcross, int slopeAlong, RecentreLengths lengths,
                   int threshold);

}  // namespace vistrel
