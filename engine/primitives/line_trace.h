// Digital line tracing: whole-pixel Bresenham steps between two 1/32-pixel points and the
// walks over them (to a colour change, by a length, collecting grey values).
// Points are in 1/32 pixel; a pixel (px, py) has its centre at (32 px + 15, 32 py + 15).
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Whole-pixel line parameters from the first point toward the second.
struct LineStep {
    int step = 0;       // minor change per major step (nonzero only when |dx| = |dy|)
    int remainder = 0;  // remainder of that division; its sign gives the minor direction
    int length = 0;     // major extent in whole pixels
    int yMajor = 0;     // 1 when y is the major axis
    int direction = 1;  // +1 or -1: major-axis step toward the second point
};

constexpr int kLineProfileCapacity = 1024;  // values LineGreyProfile writes at most
constexpr int kLineProfileMaxLength = 0x7fff;

// Line-tracing state of the current finder, held in the engine context.
struct LineTraceState {
    uint8_t FinderThreshold = 0;  // grey walks: dark when grey <= it
    // The timing-line traces store line steps by number 1..6 (entry 0 is unused),
    // the finder side extent and two lengths (1/32 px); LineMidGrey reads them by type.
    LineStep StoredLineSteps[7];
    int FinderSideExtent = 0;
    int StoredLength1 = 0;
    int StoredLength2 = 0;
};

// Fills `line` for the walk from (x1, y1) toward (x2, y2); -1 when both lie within one
// pixel step of each other (no line), else 0.
int LineStepSetup(int x1, int y1, int x2, int y2, LineStep& line);

// Binary walks (BinaryAt; outside the image reads light). At most (maxLength >> 5) + 1
// pixels are tested from the pixel of (x, y). On a stop the point becomes a pixel centre
// and the result is 0; on running out it becomes the pixel after the last one tested x 32
// and the result is -1. A walk never moves its point outside the image: a stop or run-out
// there returns -1 with the point untouched.
int WalkLineToLastLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);
int WalkLineToFirstLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);
int WalkLineToLastDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);

// Moves (length >> 5) steps without testing any pixel; the point becomes the reached
// pixel's centre (it may lie outside the image). Returns 0.
int StepLine(EngineContext& ctx, int& x, int& y, const LineStep& line, int length);

// Grey values (GreyAt) of the (length >> 5) + 1 pixels from the point into values[];
// values must hold kLineProfileCapacity entries. -1 for a length above 0x7fff or when a
// pixel leaves the image (point untouched); else 0, the point at the next pixel x 32.
int LineGreyProfile(EngineContext& ctx, int& x, int& y, const LineStep& line, int length,
                    int* values);

// Grey walks against LineTraceState::FinderThreshold (dark when grey <= it). Leaving the
// image returns -1 with the point untouched; on a stop the point becomes a pixel centre
// and the result is 0; on running out it becomes the pixel after the last one tested in
// whole pixels (not x 32) and the result is -1 (untouched when that pixel is outside).
int WalkGreyLineToFirstDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);
int WalkGreyLineToFirstLight(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);
int WalkGreyLineToLastDark(EngineContext& ctx, int& x, int& y, const LineStep& line, int maxLength);

// (maximum + minimum) / 2 of the grey values along a stored line from (x, y):
// type 0 line step 2 over the finder side extent, 1 line step 5 over the finder side
// extent, 2 line step 4 over stored length 1, 3 line step 2 over stored length 2; -1 on failure.
int LineMidGrey(EngineContext& ctx, int x, int y, int type);

}  // namespace vistrel
