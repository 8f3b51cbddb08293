/*
 * Counts the modules of a QR symbol along a line and places the centre of the last one counted.
 * QrTimingLineBetween starts |v| beyond a, takes the grey profile from there to b and hands its
 * edge widths to QrReadTimingLine, which does the counting without needing the context. Both
 * return 0 when a and b coincide.
 */
#include "symbologies/qr/timing/qr_timing_line_between.h"

#include <cmath>

#include "engine/primitives/grey_profile.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kMaxTimingEdges = 200;
constexpr int kEdgeCapacity = kMaxTimingEdges + 2;

int FloatLength(int64_t dx, int64_t dy) {
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    return SaturatingTrunc(std::sqrt(fx * fx + fy * fy));
}

}  // namespace

int QrTimingLineBetween(EngineContext& ctx, ImagePoint a, ImagePoint b, ImagePoint v, int n,
                        ImagePoint& out) {
    const int length = FloatLength(v.x, v.y);
    const int d = FloatLength(int64_t{b.x} - a.x, int64_t{b.y} - a.y);
    if (d == 0) return 0;
    const ImagePoint s = PtAlong(a, b, length, d);
    if (ScanLineSetup(ctx, s.x, s.y, b.x, b.y) == 0) return 0;
    int widths[kEdgeCapacity];
    const int edges = ScanLineEdges(ctx, 0, widths, kEdgeCapacity);
    if (edges == 0) return 0;
    return QrReadTimingLine(a, b, v, n, edges, widths, out);
}

int QrReadTimingLine(ImagePoint a, ImagePoint b, ImagePoint v, int n, int edgeCount, const int* widths,
                     ImagePoint& out) {
    if (edgeCount > kMaxTimingEdges || edgeCount < 2) return 0;
    const int length = FloatLength(v.x, v.y);
    const int d = FloatLength(int64_t{b.x} - a.x, int64_t{b.y} - a.y);
    if (d == 0 || length < 12) return 0;

    // Run lengths in modules; the module width u (in the width unit) is measured again over
    // every eight modules.
    int u = length / 12, position = length / 24, sum = 0, sinceUpdate = 0, updatedAt = 0;
    struct Run {
        int count = 0, sum = 0, position = 0, width = 0;
    };
    Run single, taken;
    bool haveSingle = false;
    for (int k = 0; k < edgeCount - 1; ++k) {
        // The walk starts half a module in, as length / 24 is half of u. The first run gives up
        // that half, which position already holds.
        const int w = k == 0 ? widths[0] - length / 24 : widths[k];
        // Rounds w / u to the nearest whole: with u = 32, w = 79 gives 190 / 64 = 2 and w = 80
        // gives 192 / 64 = 3.
        const int modules = (u + 2 * w) / (2 * u);
        if (modules <= 0) break;
        if (sum + modules > n - 6) break;  // the run that overflows is not taken
        sum += modules;
        position += w;
        sinceUpdate += modules;
        taken = Run{modules, sum, position, w};
        if (modules == 1) {
            single = taken;
            haveSingle = true;
        }
        if (sinceUpdate >= 8) {
            u = (position - updatedAt) / sinceUpdate;
            updatedAt = position;
            sinceUpdate = 0;
            if (u <= 0) return 0;
        }
    }
    // With fewer than eight modules u was never re-measured, so the count is refused.
    if (updatedAt == 0) return 0;

    // The count ends with the last single-module run when that lies at least halfway,
    // else with the last run taken.
    const Run end = haveSingle && 2 * single.sum >= n ? single : taken;
    if (end.count == 0) return 0;
    // Steps back half a module from the run's end: 3 modules, 96 wide and ending at 400, give 400
    // - 16 = 384.
    const int64_t t = length + 2 * (int64_t{end.position} - end.width / (2 * end.count)) - 32;
    out = PtAlong(a, b, t, d);
    return end.sum - 1;
}

}  // namespace vistrel
