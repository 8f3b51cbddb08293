#include "symbologies/qr/timing/qr_timing_between_finders.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/module_grid.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr int kWidthCapacity = 256;
constexpr int kMaxWidths = 176;

// Half the distance from the pixel that holds p to p itself along the line: the profile
// starts and ends on whole pixels.
int PixelPhase(int major, int64_t dMajor, int64_t dMinor) {
    const int j = major % 32;
    const int64_t k = dMajor != 0 ? j * dMinor / dMajor : 0;
    const float fj = static_cast<float>(j), fk = static_cast<float>(k);
    return SaturatingTrunc(std::sqrt(fj * fj + fk * fk)) / 2;
}

}  // namespace

int QrTimingBetweenFinders(EngineContext& ctx, int flag, QrTimingSpan& span, ImagePoint* positions) {
    const int n = ctx.Symbol.SymbolSize;
    const QrFinderCornerSet* sets = ctx.Qr.QrFinderCornerSets.Sets;
    const ImagePoint* f0 = sets[0].Corners;
    // From module (6, 6) to (n - 7, 6) or (6, n - 7); the finders' corners on the same line
    // at the symbol's edges close the list.
    const ImagePoint s = f0[2];
    const ImagePoint t = flag == 1 ? sets[1].Corners[1] : sets[2].Corners[3];
    const ImagePoint edgeCorner = flag == 1 ? f0[1] : f0[3];
    const ImagePoint farCorner = flag == 1 ? sets[1].Corners[2] : sets[2].Corners[2];
    span = QrTimingSpan{n, 6, n - 7, 0};
    if (n < 21 || n > kGridSide) return 0;

    const bool alongX = std::llabs(int64_t{s.y} - t.y) < std::llabs(int64_t{s.x} - t.x);
    auto major = [&](ImagePoint p) { return alongX ? p.x : p.y; };
    auto minor = [&](ImagePoint p) { return alongX ? p.y : p.x; };
    const int g = major(s) - major(edgeCorner), h = major(t) - major(farCorner);

    int w[kWidthCapacity];
    int nw = 0;
    if (ScanLineSetup(ctx, s.x, s.y, t.x, t.y) > 0) nw = ScanLineEdges(ctx, 9, w, kWidthCapacity);
    int p = 0, used = nw, e = n;
    if (nw >= 4 && nw <= kMaxWidths) {
        w[nw - 1] -= 16;
        const int64_t dMajor = int64_t{major(s)} - major(t), dMinor = int64_t{minor(s)} - minor(t);
        w[0] -= PixelPhase(major(s), dMajor, dMinor);
        w[nw - 1] += PixelPhase(major(t), dMajor, dMinor);

        // Forward walk from finder 0: item 1 is the separator module, then the centres of the
        // dark and light timing modules, each pair within 70 % to 135 % of the one before.
        int items[kWidthCapacity + 2];
        int j = w[0] - 16;
        const int k = 2 * j / 3;
        int pitch = std::abs(g) / 6;
        const bool made = 60 * pitch / 100 < 2 * k && 2 * k < 145 * pitch / 100;
        if (made) {
            items[1] = k;
            for (int i = 1; i <= (nw - 1) / 2; ++i) {
                const int pair = w[2 * i - 1] + w[2 * i];
                if (pitch < 70 * pair / 100 || 135 * pair / 100 < pitch) break;
                items[2 * i] = j + (w[2 * i - 1] + 1) / 2;
                items[2 * i + 1] = j + w[2 * i - 1] + (w[2 * i] + 1) / 2;
                p = 2 * i;
                j += pair;
                pitch = pair;
            }
        }
        const int forward = p;
        if (forward + 7 >= kGridSide) return 0;
        auto forwardPositions = [&](int total) {
            if (!made) return;
            for (int i = 0; i <= forward; ++i) positions[7 + i] = PtAlong(s, t, items[i + 1], total);
            span.LastForward = forward + 7;
        };

        if (p / 2 == (nw - 1) / 2) {
            // Every pair accepted.
            for (int i = p + 1; i < nw; ++i) j += w[i];
            used = nw % 2 == 0 ? nw - 1 : nw;
            if (nw % 2 == 1 && p == nw - 1) items[p + 1] = j - (j - items[p]) / 2;
            forwardPositions(j);
            if (p % 4 == 2) e = p + 15;
            span.FirstBackward = e - 7;
        } else {
            // Walk back from the far finder, then place the part it measured before the far
            // separator.
            int b = j;
            if (nw % 2 == 0) {
                j += w[nw - 2] + w[nw - 1];
                used = nw - 1;
            } else {
                j += w[nw - 1];
                w[nw - 1] = 2 * w[nw - 1] / 3;
                used = nw;
            }
            int farPitch = std::abs(h) / 6, backStart = used;
            for (int kk = used - 2; kk > p; kk -= 2) {
                const int pair = w[kk - 1] + w[kk];
                if (!(77 * pair / 100 <= farPitch && farPitch <= 13 * pair / 10)) break;
                p += 2;
                farPitch = pair;
                backStart = kk - 1;
                j += pair;
            }
            for (int i = forward + 1; i < backStart; ++i) {
                b += w[i];
                j += w[i];
            }
            const int shift = n - used - 7;
            if (shift < 0) return 0;
            forwardPositions(j);
            for (int i = backStart; i < used; ++i) {
                positions[i + shift] = PtAlong(s, t, w[i] / 2 + b, j);
                b += w[i];
            }
            span.FirstBackward = shift + backStart;
        }
    }
    span.SizeEstimate = e;
    span.PairCount = p;
    if (e > kGridSide - 1) return 0;

    // Both finders: six module pitches from the symbol's edge to the inner corner.
    positions[6] = s;
    positions[e - 7] = t;
    positions[0] = edgeCorner;
    positions[e - 1] = farCorner;
    for (int k = 1; k <= 5; ++k) {
        positions[k] = PtAlong(edgeCorner, s, k, 6);
        positions[e - 1 - k] = PtAlong(farCorner, t, k, 6);
    }
    return used - 1 > 0 ? p * 100 / (used - 1) : 0;
}

}  // namespace vistrel
