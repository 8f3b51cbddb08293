// Quadratic curves in 1/32 pixel: least-squares fits through measured points, evaluation,
// shifting, intersection with a straight line and grey sampling along the curve.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kCurveAxisX = 0;  // y = c0 + c1 x + c2 x²
constexpr int kCurveAxisY = 1;  // x = c0 + c1 y + c2 y²
constexpr int kQuadraticPointCount = 300;

struct QuadCurve {
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f;
    int axis = kCurveAxisX;
};

// Least-squares quadratic through n points, the free variable being the coordinate of the
// larger spread. Returns the axis chosen, or -1 (curve untouched) when fewer than three
// distinct free coordinates are given.
int FitQuadratic(const int* xs, const int* ys, int n, QuadCurve& curve);

// x to the k-th power by repeated float multiplication; 1 for k <= 0.
float FloatPower(float x, int k);

// Largest and smallest of values[0 .. n); both untouched when n <= 0.
void FloatMinMax(const float* values, int n, float& maximum, float& minimum);

// The curve's point at x (axis 0) or y (axis 1); (0, 0) when it lies outside the image.
ImagePoint EvalQuadratic(const EngineContext& ctx, int x, int y, const QuadCurve& curve);

// The curve moved so that the point at its origin lies at (x, y).
void QuadraticThroughPoint(const QuadCurve& curve, QuadCurve& moved, int x, int y);

// Where the line through p1 and p2 meets the curve (the root nearer p2 when two do);
// (0, 0) when it does not meet it inside the image.
ImagePoint LineQuadraticIntersection(const EngineContext& ctx, int x1, int y1, int x2, int y2,
                                     const QuadCurve& curve);

// Grey bytes (working row table) one pixel apart along the curve from p1 toward p2, the
// free variable being the coordinate of the longer extent; stops where the curve leaves the
// image or out[] is full. Returns the samples written.
int SampleAlongCurve(const EngineContext& ctx, int x1, int y1, int x2, int y2,
                     const QuadCurve& curve, uint8_t* out, size_t capacity);

// SampleAlongCurve into the ScanProfile; 0 (and a count of 0) when an end lies outside.
int SampleCurveChecked(EngineContext& ctx, int x1, int y1, int x2, int y2, const QuadCurve& curve);

// kQuadraticPointCount points along the curve fitted through the n points, from the first
// point's free coordinate in steps of (last - first) / 300. Returns 0, or -1 when no curve fits.
int QuadraticPoints(const int* xs, const int* ys, int n, ImagePoint* points);

}  // namespace vistrel
