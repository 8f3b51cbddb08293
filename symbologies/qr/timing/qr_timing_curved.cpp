#include "symbologies/qr/timing/qr_timing_curved.h"

#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/module_grid.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kWidthCapacity = 256;
constexpr int kMaxWidths = 176;
constexpr int kMaxForwardPairs = 170;

}  // namespace

int QrCurvedTiming(EngineContext& ctx, int flag, const QuadCurve& curve, QrTimingSpan& span,
                   ImagePoint* positions) {
    const int n = ctx.Symbol.SymbolSize;
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* f0 = sets[0].Corners;
    const ImagePoint s = f0[2];
    const ImagePoint t = flag == 1 ? sets[2].Corners[3] : sets[1].Corners[1];
    const ImagePoint edgeCorner = flag == 1 ? f0[3] : f0[1];
    const ImagePoint farCorner = flag == 1 ? sets[2].Corners[2] : sets[1].Corners[2];
    span = QrTimingSpan{n, 6, n - 7, 0};
    if (n < 21 || n > kGridSide) return 0;

    const bool alongX = std::llabs(int64_t{s.y} - t.y) < std::llabs(int64_t{s.x} - t.x);
    const int axis = alongX ? kCurveAxisX : kCurveAxisY;
    auto major = [&](ImagePoint p) { return alongX ? p.x : p.y; };
    const int direction = major(t) >= major(s) ? 1 : -1;
    // The curve's point at a major coordinate, the chord's point there telling which root.
    auto onCurve = [&](int64_t coordinate) {
        const int c = ClampToInt(coordinate);
        const ImagePoint chord = PtAlong(s, t, int64_t{c} - major(s), int64_t{major(t)} - major(s));
        return CurvePointAt(ctx, curve, axis, c, chord);
    };
    // Two module lengths in the width unit, from both finders.
    int pitch = (std::abs(major(s) - major(edgeCorner)) + std::abs(major(t) - major(farCorner))) / 12;

    int w[kWidthCapacity];
    int nw = 0;
    if (SampleCurveChecked(ctx, s.x, s.y, t.x, t.y, curve) > 0) nw = ScanLineEdges(ctx, 9, w, kWidthCapacity);
    const bool measured = nw >= 4 && nw <= kMaxWidths;
    int p = 0, used = nw, e = n;
    if (measured) {
        // Forward walk: item 0 is the separator module, then dark and light timing modules,
        // each pair within 77 % to 130 % of the one before.
        int items[kWidthCapacity];
        int j = w[0] - 16;
        items[0] = 2 * j / 3;
        if (60 * pitch / 100 <= 2 * items[0] && 2 * items[0] <= 145 * pitch / 100) {
            for (int i = 1; i <= (nw - 1) / 2; ++i) {
                const int pair = w[2 * i - 1] + w[2 * i];
                if (pitch < 77 * pair / 100 || 13 * pair / 10 < pitch) break;
                items[2 * i - 1] = j + (w[2 * i - 1] + 1) / 2;
                items[2 * i] = j + w[2 * i - 1] + (w[2 * i] + 1) / 2;
                p = 2 * i;
                j += pair;
                pitch = pair;
            }
        }
        j = w[0] - 16;
        for (int i = 1; i < nw; ++i) j += w[i];
        // A profile ending in light: the last module's centre halfway between the last dark
        // centre and the end.
        if (nw % 2 == 1 && nw == p + 1) items[p] = j - (j - items[p - 1]) / 2;
        if (p >= kMaxForwardPairs) return 0;
        for (int i = 0; i <= p; ++i) positions[7 + i] = onCurve(major(s) + int64_t{direction} * 2 * items[i]);
        span.LastForward = p + 7;

        if ((nw - 1) / 2 == p / 2) {
            if (p % 4 == 2) e = p + 15;
            used = nw % 2 == 0 ? nw - 1 : nw;
            span.FirstBackward = e - 7;
        } else {
            // Measured from the far finder: the last width takes half of the length the
            // profile missed, two thirds of the final distance is the far separator's centre.
            w[nw - 1] += (std::abs(major(t) - major(s)) - 2 * j) / 2;
            int z;
            if (nw % 2 == 1) {
                z = w[nw - 1];
                used = nw;
            } else {
                z = w[nw - 1] + w[nw - 2];
                used = nw - 1;
            }
            items[used - 1] = 2 * z / 3;
            int lowest = used - 1;
            for (int k = used - 2; k > p; k -= 2) {
                const int pair = w[k - 1] + w[k];
                if (!(77 * pair / 100 <= pitch && pitch <= 13 * pair / 10)) break;
                items[k] = z + (w[k] + 1) / 2;
                items[k - 1] = z + w[k] + (w[k - 1] + 1) / 2;
                p += 2;
                z += pair;
                pitch = pair;
                lowest = k - 1;
            }
            if (n - 7 < used) return 0;
            for (int i = used - 1; i >= lowest; --i)
                positions[n - 8 - (used - 1 - i)] = onCurve(major(t) - int64_t{direction} * 2 * items[i]);
            span.FirstBackward = n - 8 - (used - 1 - lowest);
        }
    }
    span.SizeEstimate = e;
    span.PairCount = p;
    if (e > kGridSide - 1) return 0;

    // Both finders, six module pitches each, on the curve.
    positions[6] = s;
    positions[e - 7] = t;
    positions[0] = edgeCorner;
    positions[e - 1] = farCorner;
    for (int k = 1; k <= 5; ++k) {
        positions[k] = onCurve(major(edgeCorner) + int64_t{k} * (major(s) - major(edgeCorner)) / 6);
        positions[e - 1 - k] = onCurve(major(farCorner) + int64_t{k} * (major(t) - major(farCorner)) / 6);
    }
    return measured && used > 1 ? p * 100 / (used - 1) : 0;
}

}  // namespace vistrel
