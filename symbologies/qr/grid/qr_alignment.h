// Alignment-pattern location near a predicted centre (a ring of eight points read against a
// local threshold, a step toward the dark centre module, a centre refined from the edges of
// the inner light ring), and the small geometric operations the grid code shares.
// Points are in 1/32 pixel, angles in float radians.
#pragma once

#include "engine/primitives/lines.h"
#include "symbologies/qr/qr_work_area.h"

namespace vistrel {

struct EngineContext;

constexpr int kAlignmentFound = 0;
constexpr int kAlignmentNotFound = -1;
constexpr int kAlignmentNoThreshold = -2;

// Finds the alignment pattern near p: module size a, row direction b, ratio k of the module
// size across the row to a. computeThreshold 1 measures the alignment threshold first,
// otherwise the last one is reused. 0 found (centre in out), -1 not found (out = p), -2 no
// threshold: the sample area leaves the image (out untouched).
int QrLocateAlignment(EngineContext& ctx, ImagePoint p, int a, float b, float k, int& outX,
                      int& outY, int computeThreshold);
// QrLocateAlignment at the record's prediction, the module size from the distance of the
// two points over n - 13 modules and the angle of their line; the result is also the
// record's status. -1 when n <= 13.
int QrLocateAlignmentBetween(EngineContext& ctx, QrGridPoint& record, int x1, int y1, int x2,
                             int y2, int n);
// Ring pattern at (x, y): 0 with the point that holds the dark centre module, or -1 with
// (x, y) (or nothing written when a ring point leaves the image).
int QrAlignmentRingTest(EngineContext& ctx, int x, int y, int& outX, int& outY);
// The eight ring points around (x, y) with the stored offsets scaled by s.
void QrAlignmentRingOffsets(const EngineContext& ctx, int x, int y, float s, int* xs, int* ys);
// Centre from the edges of the inner light ring; out untouched when an edge is not found.
void QrAlignmentCentreFromEdges(EngineContext& ctx, int x, int y, int a, float b, float k,
                                int& outX, int& outY);
// (min + max) / 2 of the greys (255 ignored) on an n x n grid over the quadrilateral
// c[0], c[1], c[2], c[3]; -1 when it leaves the image.
int QrLocalThreshold(const EngineContext& ctx, const ImagePoint c[4], int n);
// Moves (x, y) to the darkest pixel of the 3 x 3 pixels around it (pixel corner x 32).
void QrDarkestNeighbour(const EngineContext& ctx, int& x, int& y);

// Cosine and sine from the half-degree table; any angle is reduced into one turn first.
float HalfDegreeCos(float angle);
float HalfDegreeSin(float angle);
// Angle of the line through two points, in -pi/2 .. pi/2 (1.57075 for a vertical line).
float QrLineAngle(int x1, int y1, int x2, int y2);
// Direction cosines x 1024 from the first point to the second (1024, 0 for equal points).
int DirectionCos1024(int x1, int y1, int x2, int y2);
int DirectionSin1024(int x1, int y1, int x2, int y2);
// The line through p parallel to a-b.
LineEquation QrLineThroughPoints(ImagePoint p, ImagePoint a, ImagePoint b);
// out = b + e (a - b) / f. 0, or -1 when f = 0 (out untouched) or out leaves the image.
int QrExtrapolatePoint(const EngineContext& ctx, ImagePoint& out, ImagePoint a, ImagePoint b,
                       int e, int f);

}  // namespace vistrel
