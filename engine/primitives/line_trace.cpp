/*
 * Traces straight lines through the image pixel by pixel, with points held in 1/32 pixel.
 * LineStepSetup turns two points into a LineStep, and LineWalker replays that step from any start
 * pixel, so one step can serve many parallel lines. The binary and grey walks share this stepping
 * and end on the first pixel of the sought colour or on the one before it. Points passed by
 * reference are moved, in some cases even when the result is -1.
 */
#include "engine/primitives/line_trace.h"

#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

bool PixelInside(const ImageGeometry& g, int px, int py) {
    return px >= 0 && py >= 0 && px < g.ImageWidth && py < g.ImageHeight;
}

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// Walks a LineStep pixel by pixel from a start pixel. The minor coordinate moves once per
// length / |remainder| major steps, first when the accumulated remainder reaches half the
// length; a line without remainder never steps sideways.
class LineWalker {
public:
    // The LineStep is held by reference and must outlive the walker. The remainder has the sign of
    // first minus second point, so it is negated to give the direction of travel.
    LineWalker(const LineStep& line, int x, int y)
        : line_(line), px_(x >> 5), py_(y >> 5), half_(line.length / 2),
          minorSign_(-Sign(line.remainder)), absRemainder_(std::llabs(line.remainder)) {}

    int X() const { return px_; }
    int Y() const { return py_; }

    void Step() {
        int& major = line_.yMajor ? py_ : px_;
        int& minor = line_.yMajor ? px_ : py_;
        acc_ += absRemainder_;
        major += line_.direction;
        // With length 10 and remainder 3 the accumulator runs 3, 6, 9, 12: the minor coordinate
        // moves at 6, flag_ blocks further moves at 9 and 12, and 12 wraps to 2. The next moves
        // come at steps 5 and 9, three in ten steps.
        if (acc_ >= half_) {
            if (minorSign_ != 0 && !flag_) minor += minorSign_;
            if (acc_ < line_.length) {
                flag_ = true;
            } else {
                flag_ = false;
                acc_ -= line_.length;
            }
        }
        // |dx| = |dy|: one minor pixel per major pixel, toward the second point.
        if (!line_.yMajor && line_.step != 0) minor += Sign(line_.step) * line_.direction;
    }

private:
    const LineStep& line_;
    int px_, py_;
    int64_t half_;
    int minorSign_;
    int64_t absRemainder_;
    int64_t acc_ = 0;
    bool flag_ = false;
};

// The start pixel counts: a length of 64 gives 3 tests, anything below 32 gives 1.
int TestCount(int maxLength) { return maxLength < 0 ? 1 : (maxLength >> 5) + 1; }

// Ends a walk at pixel (px, py): its centre (centre) or its corner x 32. A pixel outside
// the image fails the walk and leaves the point as it was.
int EndWalk(const EngineContext& ctx, int& x, int& y, int px, int py, int scale, int offset,
            int result) {
    if (!PixelInside(ctx.Geometry, px, py)) return -1;
    x = px * scale + offset;
    y = py * scale + offset;
    return result;
}

enum class StopAt { Pixel, PixelBefore };

// Binary walk: stops at the first pixel whose BinaryAt colour is `stopColour`.
int BinaryWalk(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength,
               int stopColour, StopAt where) {
    LineWalker w(line, x, y);
    int prevX = w.X(), prevY = w.Y();
    for (int i = TestCount(maxLength); i > 0; --i) {
        // Coordinates are not tested before BinaryAt; EndWalk judges only the pixel it is given. A
        // stop outside the image thus fails for Pixel but can succeed for PixelBefore.
        if (BinaryAt(ctx, w.X(), w.Y()) == stopColour) {
            if (where == StopAt::Pixel) return EndWalk(ctx, x, y, w.X(), w.Y(), 32, 15, 0);
            // If the start pixel already has the stop colour, the previous pixel is still the
            // start and the walk succeeds there.
            return EndWalk(ctx, x, y, prevX, prevY, 32, 15, 0);
        }
        prevX = w.X();
        prevY = w.Y();
        w.Step();
    }
    // Running out still moves the point, to the corner of the first untested pixel, if that lies
    // inside the image.
    EndWalk(ctx, x, y, w.X(), w.Y(), 32, 0, -1);
    return -1;
}

// Grey walk against FinderThreshold: stops at the first pixel that is dark (stopDark) or
// light. Every visited pixel must lie inside the image.
int GreyWalk(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength,
             bool stopDark, StopAt where) {
    const int threshold = ctx.Lines.FinderThreshold;
    LineWalker w(line, x, y);
    int prevX = w.X(), prevY = w.Y();
    for (int i = TestCount(maxLength); i > 0; --i) {
        // Leaving the image returns before x and y are written, unlike running out below.
        if (!PixelInside(ctx.Geometry, w.X(), w.Y())) return -1;
        // A grey equal to the threshold counts as dark.
        const bool dark = GreyAt(ctx, w.X(), w.Y()) <= threshold;
        if (dark == stopDark) {
            if (where == StopAt::Pixel) return EndWalk(ctx, x, y, w.X(), w.Y(), 32, 15, 0);
            return EndWalk(ctx, x, y, prevX, prevY, 32, 15, 0);
        }
        prevX = w.X();
        prevY = w.Y();
        w.Step();
    }
    // Running out leaves the point in whole pixels.
    EndWalk(ctx, x, y, w.X(), w.Y(), 1, 0, -1);
    return -1;
}

}  // namespace

int LineStepSetup(int x1, int y1, int x2, int y2, LineStep& line) {
    // Subtracting in 64 bits keeps extreme coordinates from overflowing; after the shift the
    // difference fits an int.
    const int dx = static_cast<int>((static_cast<int64_t>(x1) - x2) >> 5);
    const int dy = static_cast<int>((static_cast<int64_t>(y1) - y2) >> 5);
    if (dx == 0 && dy == 0) return -1;
    // A tie makes x the major axis and is the only case with a nonzero step: dx = dy = -4 gives
    // step 1, remainder 0, direction 1.
    if (std::abs(dx) < std::abs(dy)) {
        line.step = dx / dy;
        line.remainder = dx % dy;
        line.length = std::abs(dy);
        line.yMajor = 1;
        line.direction = dy < 0 ? 1 : -1;
    } else {
        line.step = dy / dx;
        line.remainder = dy % dx;
        line.length = std::abs(dx);
        line.yMajor = 0;
        line.direction = dx < 0 ? 1 : -1;
    }
    return 0;
}

int WalkLineToLastLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return BinaryWalk(ctx, x, y, line, maxLength, 0, StopAt::PixelBefore);
}

int WalkLineToFirstLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return BinaryWalk(ctx, x, y, line, maxLength, 255, StopAt::Pixel);
}

int WalkLineToLastDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return BinaryWalk(ctx, x, y, line, maxLength, 255, StopAt::PixelBefore);
}

int StepLine(EngineContext&, int& x, int& y, const LineStep& line, int length) {
    LineWalker w(line, x, y);
    // A negative length takes no steps, yet the point is still set to its pixel's centre. The
    // result may lie outside the image.
    for (int i = length < 0 ? 0 : length >> 5; i > 0; --i) w.Step();
    x = ClampToInt(static_cast<int64_t>(w.X()) * 32 + 15);
    y = ClampToInt(static_cast<int64_t>(w.Y()) * 32 + 15);
    return 0;
}

int LineGreyProfile(EngineContext& ctx, int& x, int& y, const LineStep& line, int length,
                    int* values) {
    // The caller's array needs (length >> 5) + 1 entries; a walk that leaves the image has already
    // filled some of them.
    if (length < 0 || length > kLineProfileMaxLength) return -1;
    LineWalker w(line, x, y);
    for (int i = 0; i <= (length >> 5); ++i) {
        if (!PixelInside(ctx.Geometry, w.X(), w.Y())) return -1;
        values[i] = GreyAt(ctx, w.X(), w.Y());
        w.Step();
    }
    // The walker has stepped past the last sample, so a following call from this point does not
    // read that pixel again.
    x = w.X() * 32;
    y = w.Y() * 32;
    return 0;
}

int WalkGreyLineToFirstDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return GreyWalk(ctx, x, y, line, maxLength, true, StopAt::Pixel);
}

int WalkGreyLineToFirstLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return GreyWalk(ctx, x, y, line, maxLength, false, StopAt::Pixel);
}

int WalkGreyLineToLastDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength) {
    return GreyWalk(ctx, x, y, line, maxLength, false, StopAt::PixelBefore);
}

// Gives the middle of the darkest and lightest grey, not the mean: extremes 40 and 200 give 120.
// The stored steps and lengths must be set beforehand.
int LineMidGrey(EngineContext& ctx, int x, int y, int type) {
    const ImageGeometry& g = ctx.Geometry;
    if (x < 0 || y < 0 || x > g.LastColumn32 || y > g.LastRow32) return -1;
    const LineTraceState& s = ctx.Lines;
    const LineStep* line;
    int length;
    switch (type) {
        case 0: line = &s.StoredLineSteps[2]; length = s.FinderSideExtent; break;
        case 1: line = &s.StoredLineSteps[5]; length = s.FinderSideExtent; break;
        case 2: line = &s.StoredLineSteps[4]; length = s.StoredLength1; break;
        case 3: line = &s.StoredLineSteps[2]; length = s.StoredLength2; break;
        default: return -1;
    }
    int values[kLineProfileCapacity];
    // A stored length that is negative or above kLineProfileMaxLength is rejected in this call,
    // before values is written.
    if (LineGreyProfile(ctx, x, y, *line, length, values) != 0) return -1;
    int lo = 255, hi = 0;
    for (int i = 0; i < (length >> 5); ++i) {
        if (values[i] < lo) lo = values[i];
        if (values[i] > hi) hi = values[i];
    }
    return (hi + lo) / 2;
}

}  // namespace vistrel
