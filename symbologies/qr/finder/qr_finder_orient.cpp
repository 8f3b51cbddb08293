// Box orientation: the outer corner of a finder is the one between its two lighter sides,
// judged on lines sampled just outside each side.
#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/finder/qr_finder_triple.h"

namespace vistrel {

namespace {

constexpr int kSteps = 8;  // nine points a line

struct LineScore {
    int dark = 0;
    int changes = 0;
};

// Samples the nine points from a + shift to b + shift.
LineScore SampleSide(EngineContext& ctx, const ImagePoint& a, const ImagePoint& b,
                     const ImagePoint& shift) {
    int xs[kSteps + 1], ys[kSteps + 1];
    LineSamplePoints(ctx, a.x + shift.x, b.x + shift.x, kSteps, xs, 0);
    LineSamplePoints(ctx, a.y + shift.y, b.y + shift.y, kSteps, ys, 1);
    LineScore s;
    bool previous = false;
    for (int k = 0; k <= kSteps; ++k) {
        const bool dark = GreyAtSubpixel(ctx, xs[k], ys[k]) <= ctx.Lines.FinderThreshold;
        if (dark) ++s.dark;
        if (k > 0 && dark != previous) ++s.changes;
        previous = dark;
    }
    return s;
}

// The four lines S01, S12, S23, S30 beyond the sides, shifted outward by the adjacent side
// divided by `divisor`.
void SampleSides(EngineContext& ctx, const ImagePoint c[4], int divisor, LineScore out[4]) {
    const ImagePoint across = {(c[2].x - c[1].x) / divisor, (c[2].y - c[1].y) / divisor};
    const ImagePoint along = {(c[1].x - c[0].x) / divisor, (c[1].y - c[0].y) / divisor};
    out[0] = SampleSide(ctx, c[0], c[1], {-across.x, -across.y});
    out[1] = SampleSide(ctx, c[1], c[2], along);
    out[2] = SampleSide(ctx, c[3], c[2], across);
    out[3] = SampleSide(ctx, c[0], c[3], {-along.x, -along.y});
}

// Index of the outer corner from scores S01, S12, S23, S30; -1 on a tie.
int OuterCorner(const int s[4]) {
    if (s[0] == s[2] || s[1] == s[3]) return -1;
    if (s[0] < s[2]) return s[1] > s[3] ? 0 : 1;
    return s[1] < s[3] ? 2 : 3;
}

void StoreOriented(EngineContext& ctx, const ImagePoint box[4], int i, int first) {
    ImagePoint rotated[4];
    for (int k = 0; k < 4; ++k) rotated[k] = box[(first + k) % 4];
    for (int k = 0; k < 4; ++k) ctx.Qr.QrFinderBoxes[i].Corners[k] = rotated[k];
}

}  // namespace

int QrOrientFinder(EngineContext& ctx, const ImagePoint box[4], int i) {
    LineScore lines[4];
    SampleSides(ctx, box, 3, lines);
    int scores[4];
    for (int pair = 0; pair < 2; ++pair) {
        const LineScore& a = lines[pair];
        const LineScore& b = lines[pair + 2];
        const bool bothDark = a.dark != 0 && b.dark != 0;
        scores[pair] = bothDark ? a.changes : a.dark;
        scores[pair + 2] = bothDark ? b.changes : b.dark;
    }
    const int first = OuterCorner(scores);
    if (first < 0) return QrOrientFinderBySides(ctx, box, i, scores);
    StoreOriented(ctx, box, i, first);
    return 0;
}

int QrOrientFinderBySides(EngineContext& ctx, const ImagePoint box[4], int i, const int scores[4]) {
    LineScore lines[4];
    SampleSides(ctx, box, 2, lines);
    int total[4];
    for (int k = 0; k < 4; ++k) total[k] = scores[k] + lines[k].dark;
    const int first = OuterCorner(total);
    if (first < 0) return -1;
    StoreOriented(ctx, box, i, first);
    return 0;
}

}  // namespace vistrel
