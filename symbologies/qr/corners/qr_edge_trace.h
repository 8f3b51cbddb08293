// Edge traces towards a constructed corner (Micro QR, and the QR fourth corners): probes
// from outside an edge inward for its first dark module, re-centres it, fits the edge line
// and moves the corner to the meeting point with the other edge; and the quiet-zone checks
// that accept a traced timing pattern or edge. Points in 1/32 px. Line steps are numbers
// 1..6 of LineTraceState::StoredLineSteps; QrWorkArea::StoredLineSelector picks the stored
// line LineMidGrey reads the alternation thresholds along.
#pragma once
#include <cstdint>

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;
struct SlopeLine;

// Alternation check types: 1 one threshold, 3 two halves, 5 four quarters.
constexpr int kAlternationSingle = 1;
constexpr int kAlternationHalves = 3;
constexpr int kAlternationQuarters = 5;

// Thresholds (mid-grey along the stored line) at points of P1 -> P2 offset by u, n
// intervals; 0, or -1 when LineMidGrey fails or n < 1.
int QrCheckTimingAlternation(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint u,
                             int n, int thresholds[5], int type);
// Counts the dark samples on P1 -> P2 (offset 5u/4 unless on the two-finder route) against
// the thresholds; 0 when at most one is dark, -1 when more are or a sample leaves the image.
int QrCountTimingAlternation(EngineContext& ctx, ImagePoint p1, ImagePoint p2, ImagePoint u,
                             int n, const int thresholds[5], int type);

// Traces the edge from S towards T (O the corner at T's other edge) and moves T to the
// meeting point; 0, or -1 (T may have moved to the last accepted edge line's meeting point).
// ls1..ls4: S to T, T to S, O to T, T to O.
int QrTraceTimingLine(EngineContext& ctx, ImagePoint s, ImagePoint& t, ImagePoint o, int ls1,
                      int ls2, int ls3, int ls4, int n);
// Centres a dark probe on its edge module: along the edge (ls1, ls2, module vector v), then
// across it (ls3, ls4, w). 0 when the centred point is dark.
int QrCentreEdgeModule(EngineContext& ctx, ImagePoint& p, int ls1, int ls2, int ls3, int ls4,
                       ImagePoint v, ImagePoint w);
// +1 or -1: the side of the line (x, y) lies on (-1 when the line's value is below the
// point's); negate inverts it.
int LineSideSign(int x, int y, const SlopeLine& line, bool negate);
// 0 as soon as max(1, n / 3) of n samples from P towards Q are dark (BinaryAt), else -1.
int QrSegmentDarkTest(const EngineContext& ctx, ImagePoint p, ImagePoint q, int n);

}  // namespace vistrel
