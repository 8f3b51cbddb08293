// Micro QR outline refinement and checks, in 1/1024 px: the fourth corner C2 from one point
// on each far edge near it (grey profiles along and across the edges), the choice between
// that corner and two alternatives by how well each predicts the finder's corners, and the
// far corners C1 and C3 pulled back onto the edge when the module beyond them is dark.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kAcrossProfileSize = 128;  // ten samples a module across an edge, under 128

// outline: C0..C3 (MicroQrOutline order). 0 (C2 replaced), or -1.
int MicroQrRefineCorners(EngineContext& ctx, ImagePoint outline[4], int n);
// Replaces C2 by the candidate (C2, or the far edges met with the diagonal C0-F2) whose
// perspective grid best predicts the corners F1, F2, F3 of the finder box (corner set 0).
void MicroQrCheckGeometry(EngineContext& ctx, ImagePoint outline[4], int n);
// Moves C1 and C3 onto the edge when the module beyond them is dark; 0, or -1.
int MicroQrCheckCorners(EngineContext& ctx, ImagePoint outline[4], int n);

// Meeting point of the line P1-P2 with P3-P4 in floats, half a pixel (512) added before
// truncation; 0, or -1 (out untouched) for parallel lines.
int IntersectLinesHalfUp(ImagePoint p1, ImagePoint p2, ImagePoint p3, ImagePoint p4,
                         ImagePoint& out);
// Meeting point of y = m1 x + c1 and y = m2 x + c2; false (0, 0) for equal slopes.
bool SlopeInterceptMeet(float m1, float c1, float m2, float c2, float& x, float& y);
// n grey values from start, moving by -(step / 10); n, or -1 when a point leaves the image.
int SampleGreyProfileTenths(const EngineContext& ctx, ImagePoint start, int* out, int n,
                            ImagePoint step);
// s[i] := 1 when s[i] > t, else 0.
void BinariseProfile(int* s, int n, int t);
void ProfileMinMax(const int* s, int n, int& maximum, int& minimum);
// Mean grey of n points from start, moving by -(step / 5); -1 when a point leaves the image
// or n < 1.
int ProfileMeanGrey(const EngineContext& ctx, ImagePoint start, int n, ImagePoint step);

}  // namespace vistrel
