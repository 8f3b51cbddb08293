// Geometry of the finder box search: completing the ring table, the box from its side
// lines, re-centring the box on the dark ring, and the outline ratio check.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/finder/qr_finder_box.h"

namespace vistrel {

namespace {

ImagePoint At(const FinderRingPoint& a) { return {a.x, a.y}; }

// Nearest integer, halves away from zero; saturated.
int RoundAway(float v) { return v < 0 ? SaturatingTrunc(v - 0.5) : SaturatingTrunc(v + 0.5); }

// Coordinates are in 1/32 pixel, so the upper limit is the last pixel's index times 32, inclusive.
// For a width of 100, x may reach 3168. The caller's `low` applies to both axes: 32 keeps a point
// off the first row and column, 0 lets it touch them.
bool InsideImage32(const EngineContext& ctx, int x, int y, int low) {
    return x >= low && x <= (ctx.Geometry.ImageWidth - 1) * 32 && y >= low &&
           y <= (ctx.Geometry.ImageHeight - 1) * 32;
}

}  // namespace

int SimilarVectors(const ImagePoint& a, const ImagePoint& b) {
    const auto near = [](int av, int bv) { return !(0.9 * bv > av || av > 1.1 * bv); };
    return near(a.x, b.x) && near(a.y, b.y) ? 0 : -1;
}

// The table holds two separate parallelograms, entries 0, 2, 6, 8 and entries 3, 5, 9, 11. Entries
// with Status 0 are measured and stay as they are. Only coordinates are filled in here; Status
// keeps its value.
int CompleteParallelogram(EngineContext& ctx, FinderRingPoint* ring) {
    // Each missing entry from its two neighbours in the group minus the opposite entry.
    constexpr int kOrder[8][4] = {{0, 2, 8, 6}, {2, 6, 0, 8}, {6, 8, 2, 0}, {8, 6, 0, 2},
                                  {3, 11, 5, 9}, {5, 9, 3, 11}, {9, 11, 5, 3}, {11, 9, 3, 5}};
    // Rows run in sequence and later ones read coordinates written by earlier ones. If the pair 0
    // and 8 is missing, entry 0 becomes 2 + 8 - 6, using the position entry 8 currently has; entry
    // 8 then becomes 6 + 0 - 2, which gives that same position back.
    for (const auto& c : kOrder) {
        FinderRingPoint& e = ring[c[0]];
        if (e.Status == 0) continue;
        e.x = ring[c[1]].x + ring[c[2]].x - ring[c[3]].x;
        e.y = ring[c[1]].y + ring[c[2]].y - ring[c[3]].y;
        if (!InsideImage32(ctx, e.x, e.y, 32)) return -1;
    }
    return 0;
}

// Corners are written into `box` as they are found, so after a failure the caller may hold a mix
// of new and old corners.
int MicroQrBoxFromSides(EngineContext& ctx, const FinderRingPoint* ring, ImagePoint box[4]) {
    const SlopeLine side1 = LineSlopeIntercept(At(ring[0]), At(ring[2]));
    const SlopeLine side2 = LineSlopeIntercept(At(ring[3]), At(ring[5]));
    const SlopeLine side3 = LineSlopeIntercept(At(ring[6]), At(ring[8]));
    const SlopeLine side4 = LineSlopeIntercept(At(ring[9]), At(ring[11]));
    // Neighbouring sides share a corner: sides 1 and 2 meet in box[0], 3 and 2 in box[1], 3 and 4
    // in box[2], 1 and 4 in box[3]. This matches the corner numbering MicroQrRecentreBox uses when
    // it places the ring entries.
    const SlopeLine* pairs[4][2] = {{&side1, &side2}, {&side3, &side2}, {&side3, &side4}, {&side1, &side4}};
    int light = 0;
    for (int c = 0; c < 4; ++c) {
        if (IntersectSlopeLines(ctx, *pairs[c][0], *pairs[c][1], box[c].x, box[c].y) < 0) return -1;
        if (GreyAtSubpixel(ctx, box[c].x, box[c].y) > ctx.Lines.FinderThreshold) ++light;
    }
    // One light corner is tolerated; two or more reject the box.
    return light > 1 ? -1 : 0;
}

// Intercept changes meaning with the flags: for a vertical line it holds x, otherwise y at x = 0.
// Points (32, 64) and (96, 96) give slope 0.5 and intercept 64 - 16 = 48. Two identical points
// take the first branch and count as horizontal.
SlopeLine LineSlopeIntercept(const ImagePoint& p, const ImagePoint& q) {
    SlopeLine line;
    if (p.y == q.y) {
        line.Intercept = static_cast<float>(p.y);
        line.Horizontal = 1.0f;
    } else if (p.x == q.x) {
        line.Slope = 99999.0f;
        line.Intercept = static_cast<float>(p.x);
        line.Vertical = 1.0f;
    } else {
        line.Slope = static_cast<float>(q.y - p.y) / static_cast<float>(q.x - p.x);
        line.Intercept = static_cast<float>(p.y) - line.Slope * static_cast<float>(p.x);
    }
    return line;
}

// Both outputs are written only on success, so a failed call leaves the caller's point unchanged.
int IntersectSlopeLines(EngineContext& ctx, const SlopeLine& l1, const SlopeLine& l2, int& x,
                        int& y) {
    float fx, fy;
    if (l1.Vertical != 0.0f) {
        if (l2.Vertical != 0.0f) return -1;  // parallel: no point
        fx = l1.Intercept;
        fy = l2.Slope * fx + l2.Intercept;
    } else if (l2.Vertical != 0.0f) {
        fx = l2.Intercept;
        fy = l1.Slope * fx + l1.Intercept;
    } else {
        // Equating the two lines gives x = (b2 - b1) / (m1 - m2). For y = x and y = 64 - x, dc is
        // 64 and the denominator 2, which puts the point at (32, 32). Nearly equal slopes pass the
        // zero test but throw the point far out, where the image check normally rejects it.
        const float denominator = l1.Slope - l2.Slope;
        if (denominator == 0.0f) return -1;
        const float dc = l2.Intercept - l1.Intercept;
        fx = dc / denominator;
        fy = l1.Intercept + dc * l1.Slope / denominator;
    }
    const int px = RoundAway(fx), py = RoundAway(fy);
    if (!InsideImage32(ctx, px, py, 0)) return -1;
    x = px;
    y = py;
    return 0;
}

// Replaces the whole shared ring table, then fits the four side lines again through points centred
// on the dark ring. `box` is read for the starting points and not written before the final step.
int MicroQrRecentreBox(EngineContext& ctx, ImagePoint box[4]) {
    FinderRingPoint* ring = ctx.Qr.FinderRingPoints;
    for (int k = 0; k < kQrRingPointSlots; ++k) ring[k] = FinderRingPoint{};
    // The points one sixth of a side from each corner along its two sides.
    const auto place = [&](int entry, const ImagePoint& near, const ImagePoint& far) {
        // Weights of 5 and 1 put the point a sixth of the way to the far corner: from 0 to 600 it
        // lands on 100.
        ring[entry].x = (5 * near.x + far.x) / 6;
        ring[entry].y = (5 * near.y + far.y) / 6;
    };
    place(0, box[3], box[0]);
    place(2, box[0], box[3]);
    place(3, box[0], box[1]);
    place(5, box[1], box[0]);
    place(6, box[1], box[2]);
    place(8, box[2], box[1]);
    place(9, box[2], box[3]);
    place(11, box[3], box[2]);

    // Each chord joins points near the same end of two opposite sides, so it crosses the dark ring
    // once at either end.
    const int chords[4][2] = {{0, 8}, {2, 6}, {3, 11}, {5, 9}};
    bool failed = false;
    // A failed chord does not stop the loop, because the completion needs the entries that the
    // remaining chords can still measure.
    for (const auto& c : chords)
        if (MicroQrCornerPair(ctx, ring[c[0]], ring[c[1]]) < 0) failed = true;
    if (failed && CompleteParallelogram(ctx, ring) < 0) return -1;
    return MicroQrBoxFromSides(ctx, ring, box);
}

// Both entries start as missing and become valid together, only after both ends are centred. If
// the second end fails, the first may already have moved, yet both are left to
// CompleteParallelogram.
int MicroQrCornerPair(EngineContext& ctx, FinderRingPoint& a, FinderRingPoint& b) {
    a.Status = b.Status = -1;
    const int d = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    const int length = d / 3;
    LineStep ab, ba;
    // Both directions are set up before either end moves, so centring `a` cannot tilt the line
    // used for `b`. Continuing from b to a leads outward beyond `a`, and the reverse holds for
    // `b`.
    if (LineStepSetup(a.x, a.y, b.x, b.y, ab) < 0) return -1;
    if (LineStepSetup(b.x, b.y, a.x, a.y, ba) < 0) return -1;
    // Each end moves to the middle of the dark run it lies on or, when light, of the first
    // dark run beyond it.
    const auto centre = [&](FinderRingPoint& e, const LineStep& outward, const LineStep& inward) {
        int x1 = e.x, y1 = e.y, x2, y2;
        if (GreyAtSubpixel(ctx, e.x, e.y) <= ctx.Lines.FinderThreshold) {
            if (WalkGreyLineToLastDark(ctx, x1, y1, outward, length) < 0) return -1;
            x2 = e.x, y2 = e.y;
            if (WalkGreyLineToLastDark(ctx, x2, y2, inward, length) < 0) return -1;
        } else {
            if (WalkGreyLineToFirstDark(ctx, x1, y1, outward, length) < 0) return -1;
            x2 = x1, y2 = y1;
            if (WalkGreyLineToLastDark(ctx, x2, y2, outward, length) < 0) return -1;
        }
        // The midpoint of the run's two ends: dark from 100 to 160 gives 130.
        e.x = (x1 + x2) / 2;
        e.y = (y1 + y2) / 2;
        return 0;
    };
    if (centre(a, ba, ab) < 0 || centre(b, ab, ba) < 0) return -1;
    a.Status = b.Status = 0;
    return 0;
}

int QuadSideRatioCheck(const ImagePoint box[4]) {
    const auto length = [box](int i, int j) {
        return PointDistance(box[i].x, box[i].y, box[j].x, box[j].y);
    };
    const int sides[4] = {length(0, 1), length(1, 2), length(2, 3), length(3, 0)};
    const int shortest = *std::min_element(sides, sides + 4);
    const int longest = *std::max_element(sides, sides + 4);
    // The longest side may be at most 2.5 times the shortest: with 100, 250 passes and 251 fails.
    // The 64-bit product keeps the multiplication by 5 from overflowing. The diagonals are held to
    // the same limit.
    if (static_cast<int64_t>(shortest) * 5 / 2 < longest) return -1;
    const int d02 = length(0, 2), d13 = length(1, 3);
    if (d02 != d13 && static_cast<int64_t>(std::min(d02, d13)) * 5 / 2 < std::max(d02, d13))
        return -1;
    return 0;
}

}  // namespace vistrel
