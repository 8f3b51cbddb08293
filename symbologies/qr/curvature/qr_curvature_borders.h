// Points on a QR symbol's real border away from the finders: an edge followed outward from a
// finder in long steps, the border located at each step by looking one and two modules
// outside the expected line, and the border found once across a band between two parallel
// curves. Points in 1/32 pixel; light 255 and dark 0.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kQrTracePoints = 30;

// An edge to trace: its start g, the first target r0, the outward module step s and the
// edge's far end f.
struct QrEdgeDescriptor {
    ImagePoint Start, FirstTarget, Step, FarEnd;
};

// Binary read of the pixel holding (x, y) (truncating division, so -31 .. -1 fall into pixel
// 0): mode 1 against the threshold value, mode 0 against the block map plus offset value;
// 0 outside the image.
int QrPixelBounded(const EngineContext& ctx, int x, int y, int value, int mode);
// The point just past the strongest grey rise (direction 0) or fall (1) from p towards q,
// one pixel a step; (0, 0) when there is none.
ImagePoint QrFirstDarkRunY(const EngineContext& ctx, ImagePoint p, ImagePoint q, int direction);
// The centre of the first dark run from p towards q along x or y (the longer extent);
// (0, 0) when there is none or its length is not between 0.4 e and 1.6 e.
ImagePoint QrFirstDarkRunX(const EngineContext& ctx, ImagePoint p, ImagePoint q, int e);
// Follows the edge in segments of length a; out[0] is the start. The number of points
// written (1 .. kQrTracePoints). cont 1 takes every segment's direction from the start.
int QrTraceBorder(EngineContext& ctx, const QrEdgeDescriptor& edge, ImagePoint* out, int a, int value,
                  int cont, int pixmode, int yMajor);
// Four points of one traced edge (type 0 top and 1 left from finder 0, 2 top from finder 2,
// 3 left from finder 1, 4 bottom from finder 1, 5 right from finder 2): the finder's outer
// corner, the trace's start, its point nearest the edge's middle and its last point.
// 0, or -1 for another type or a trace of fewer than two points.
int QrSelectFinderCorners(EngineContext& ctx, int type, int* xs, int* ys, int cont, int pixmode);
// The border crossed by the pairs (outer[k], inner[k]) (one module outside to one module
// inside; axis 1: the pairs lie along y), moved onto the border module's centre; (0, 0) when
// none was found.
ImagePoint QrTraceBorderSteps(EngineContext& ctx, const ImagePoint* outer, const ImagePoint* inner, int e,
                              int n, int axis);

}  // namespace vistrel
