// Finder box search: axis walks through the finder's rings, cross-checks along the light
// ring to twelve points on the outer dark ring, the ring's arrangement, and the box whose
// sides run through those points.
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {

namespace {

// Entries run clockwise on screen, three to a side: 0 to 2 bottom, 3 to 5 left, 6 to 8 top, 9 to
// 11 right. The middle ones, 1, 4, 7 and 10, come from the axis walks and the others from the
// cross-checks.
constexpr int kRingEntries = 12;

// The box search leaves its box in corner set 0.
ImagePoint* FinderBox(EngineContext& ctx) { return ctx.Qr.QrFinderCornerSets.Sets[0].Corners; }

// The record a finder argument names, or -1.
int FinderRecordIndex(const EngineContext& ctx, int finder) {
    const QrWorkArea& qr = ctx.Qr;
    const int count = qr.QrFinderCount > 0 ? qr.QrFinderCount : 0;
    if (qr.QrFinderLookupSwitch == 0) return finder >= 0 && finder < count ? finder : -1;
    if (finder < 0 || finder > 2) return -1;
    const ImagePoint& c = qr.QrRefindCentres[finder];
    for (int i = 0; i < count; ++i) {
        const QrFinderRecord& r = qr.QrFinderRecords[i];
        // The first record with exactly these coordinates decides; if the low byte of its
        // threshold is 0 the lookup fails without trying later records.
        if (r.X == c.x && r.Y == c.y) return (r.Threshold & 0xFF) != 0 ? i : -1;
    }
    return -1;
}

// Moves the ring points (not their statuses) so that entry k takes old entry k + shift.
void RotateRing(FinderRingPoint* ring, int shift) {
    // The copy is needed because the entries are overwritten while others still have to be read.
    ImagePoint old[kRingEntries];
    for (int k = 0; k < kRingEntries; ++k) old[k] = {ring[k].x, ring[k].y};
    for (int k = 0; k < kRingEntries; ++k) {
        // The second modulo keeps the index in range for negative shifts: k = 0 with shift -1
        // gives 11.
        const ImagePoint& p = old[((k + shift) % kRingEntries + kRingEntries) % kRingEntries];
        ring[k].x = p.x;
        ring[k].y = p.y;
    }
}

// Three walks from the start pixel along one axis: through the centre, the light ring and
// the dark ring. Gives the middles of the light run and of the dark ring run (32 p + 16).
int AxisWalk(EngineContext& ctx, int sx, int sy, char direction, ImagePoint& light,
             ImagePoint& ring) {
    const bool rows = direction == 'R' || direction == 'L';
    const int back = (direction == 'R' || direction == 'B') ? 1 : -1;
    int stops[3];
    // p carries over between the walks, so each one begins at the pixel where the previous one
    // stopped.
    int p = rows ? sx : sy;
    const int colours[3] = {kQrColourDark, kQrColourLight, kQrColourDark};
    for (int i = 0; i < 3; ++i) {
        const int r = rows ? QrWalkFinderRows(ctx, p, sy, colours[i], direction)
                           : QrWalkFinderColumns(ctx, sx, p, colours[i], direction);
        if (r < 0) return -1;
        stops[i] = p;
    }
    // The run from stop a up to stop b (not included) has the middle 16 (a + b - back + 1).
    const int lightMiddle = 16 * (stops[0] + stops[1] - back + 1);
    // Walking right with stops 120 and 130, the run is pixels 120 to 129 and the middle is 16 *
    // 250 = 4000, or 125 px. Walking left, back is -1 because the run then extends to the other
    // side of the stops.
    const int ringMiddle = 16 * (stops[1] + stops[2] - back + 1);
    if (rows) {
        light = {lightMiddle, 32 * sy + 16};
        ring = {ringMiddle, 32 * sy + 16};
    } else {
        light = {32 * sx + 16, lightMiddle};
        ring = {32 * sx + 16, ringMiddle};
    }
    return 0;
}

ImagePoint Half(const ImagePoint& a, const ImagePoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
ImagePoint Minus(const FinderRingPoint& a, const FinderRingPoint& b) { return {a.x - b.x, a.y - b.y}; }
ImagePoint At(const FinderRingPoint& a) { return {a.x, a.y}; }

// Probes beside a side and the crossing of two lines decide between the two turned
// arrangements: 2 when a probe is dark or the crossing light, 3 otherwise, -1 off bounds.
int ClassifyByProbes(EngineContext& ctx, const ImagePoint probes[3], const SlopeLine& line1,
                     const SlopeLine& line2) {
    const int maxX = (ctx.Geometry.ImageWidth - 3) * 32;
    const int maxY = (ctx.Geometry.ImageHeight - 1) * 32;
    const uint8_t threshold = ctx.Lines.FinderThreshold;
    for (int i = 0; i < 3; ++i)
        if (probes[i].y > maxY || probes[i].x > maxX) return -1;
    // One dark probe is enough for arrangement 2. Both grey tests are strict, so a value equal to
    // the threshold counts as neither dark nor light.
    for (int i = 0; i < 3; ++i)
        if (GreyAtSubpixel(ctx, probes[i].x, probes[i].y) < threshold) return 2;
    int x, y;
    // Lines without a crossing leave nothing to sample, so the light probes alone settle on 3.
    if (IntersectSlopeLines(ctx, line1, line2, x, y) < 0) return 3;
    if (y > maxY || x > maxX) return -1;
    return GreyAtSubpixel(ctx, x, y) > threshold ? 2 : 3;
}

}  // namespace

int QrFindFinderTries(EngineContext& ctx, int finder) {
    const ImagePoint* box = FinderBox(ctx);
    for (int t = 0; t < 3; ++t) {
        const int r = MicroQrSearchFinder(ctx, finder, t);
        // A box can be found and still fail the square check; the next threshold then searches
        // again and reuses the same corner set.
        if (r == -1 || QrCheckFinderSquare(ctx, box) != 0) continue;
        QrFinderRecord& record = ctx.Qr.QrFinderRecords[r];
        // Stores the threshold that worked in the record, so these formulas must match those in
        // MicroQrSearchFinder. With Dark 40 and Light 200, try 1 gives 30 + 50 = 80 and try 2
        // gives 150 + 10 = 160.
        if (t == 1) record.Threshold = (3 * record.Dark) / 4 + record.Light / 4;
        if (t == 2) record.Threshold = (3 * record.Light) / 4 + record.Dark / 4;
        return r;
    }
    return -1;
}

int MicroQrSearchFinder(EngineContext& ctx, int finder, int thresholdTry) {
    QrWorkArea& qr = ctx.Qr;
    ctx.Lines.FinderThreshold = 0;
    const int index = FinderRecordIndex(ctx, finder);
    if (index < 0) return -1;
    const QrFinderRecord& record = qr.QrFinderRecords[index];
    // Record coordinates are in 1/32 px; the shift gives the whole pixel where the walks start.
    const int sx = record.X >> 5, sy = record.Y >> 5;
    int threshold = record.Threshold;
    if (thresholdTry == 1) threshold = (3 * record.Dark) / 4 + record.Light / 4;
    if (thresholdTry == 2) threshold = (3 * record.Light) / 4 + record.Dark / 4;
    // The walks and probes that follow depend on this shared threshold, so it has to be set before
    // the first AxisWalk. A failed record lookup leaves it at 0.
    ctx.Lines.FinderThreshold = static_cast<uint8_t>(threshold);

    FinderRingPoint* ring = qr.FinderRingPoints;
    for (int k = 0; k < kQrRingPointSlots; ++k) ring[k] = FinderRingPoint{};

    ImagePoint lr, ll, lb, lt, p;
    // All four axis walks must succeed, because they supply the starting points and the limits for
    // the cross-checks. A failed cross-check, by contrast, is only recorded.
    if (AxisWalk(ctx, sx, sy, 'R', lr, p) < 0) return -1;
    ring[10].x = p.x, ring[10].y = p.y;
    if (AxisWalk(ctx, sx, sy, 'L', ll, p) < 0) return -1;
    ring[4].x = p.x, ring[4].y = p.y;
    if (AxisWalk(ctx, sx, sy, 'B', lb, p) < 0) return -1;
    ring[1].x = p.x, ring[1].y = p.y;
    if (AxisWalk(ctx, sx, sy, 'T', lt, p) < 0) return -1;
    ring[7].x = p.x, ring[7].y = p.y;
    const int width = ring[10].x - ring[4].x;
    const int height = ring[1].y - ring[7].y;

    struct CrossCheck {
        const ImagePoint* from;
        char direction;
        int limit;
        int entry;
    };
    // Each light-ring middle starts two walks at right angles to the axis it was found on. From
    // the right one, going down meets the bottom side at entry 0 and going up meets the top side
    // at entry 8.
    const CrossCheck checks[8] = {
        {&lr, 'B', height, 0}, {&lr, 'T', height, 8}, {&ll, 'B', height, 2}, {&ll, 'T', height, 6},
        {&lb, 'R', width, 11},  {&lb, 'L', width, 3},  {&lt, 'R', width, 9},  {&lt, 'L', width, 5},
    };
    bool someFailed = false;
    for (const CrossCheck& c : checks) {
        ImagePoint q = *c.from;
        if (MicroQrCrossCheckFinder(ctx, q, c.direction, c.limit) == 0) {
            ring[c.entry] = {q.x, q.y, 0};
        } else {
            // The entry keeps its cleared coordinates, and the status tells MicroQrClassifyRing
            // not to use it.
            ring[c.entry].Status = -1;
            someFailed = true;
        }
    }

    const int arrangement = MicroQrClassifyRing(ctx, ring);
    if (arrangement == -1) return -1;
    // Turning by one entry brings the points of a rotated finder back to three per side. This has
    // to come before the completion and the box, which both take the ring by entry number.
    if (arrangement == 2) RotateRing(ring, 1);
    if (arrangement == 3) RotateRing(ring, -1);
    if (someFailed && CompleteParallelogram(ctx, ring) < 0) return -1;

    ImagePoint* box = FinderBox(ctx);
    if (MicroQrBoxFromSides(ctx, ring, box) < 0) {
        if (arrangement == 1) return -1;
        // Tries the opposite turn: after a shift of +1, a further -2 leaves -1 in total, and the
        // reverse for arrangement 3. An upright ring has no such alternative.
        RotateRing(ring, arrangement == 2 ? -2 : 2);
        if (MicroQrBoxFromSides(ctx, ring, box) < 0) return -1;
    }
    // The box may already have been written when this fails, so its corners count only if an index
    // is returned.
    if (MicroQrRecentreBox(ctx, box) < 0 || QuadSideRatioCheck(box) < 0) return -1;
    return index;
}

int MicroQrCrossCheckFinder(EngineContext& ctx, ImagePoint& point, char direction, int limit) {
    const int px = point.x >> 5, py = point.y >> 5, reach = limit >> 5;
    const bool rows = direction == 'R' || direction == 'L';
    const int back = (direction == 'R' || direction == 'B') ? 1 : -1;
    const int start = rows ? px : py;
    int p = start;
    const auto walk = [&](int colour) {
        return rows ? QrWalkFinderRows(ctx, p, py, colour, direction)
                    : QrWalkFinderColumns(ctx, px, p, colour, direction);
    };
    if (walk(kQrColourLight) < 0) return -1;
    const int firstDark = p;
    // Bounds the length of the light run, in whole pixels: a limit of 1920 allows 60. A longer run
    // means the walk did not meet this finder's dark ring where expected. The point changes only
    // on success.
    if (std::abs(firstDark - start) > reach) return -1;
    if (walk(kQrColourDark) < 0) return -1;
    const int middle = 16 * (firstDark + p - back + 1);
    point = rows ? ImagePoint{middle, 32 * py + 16} : ImagePoint{32 * px + 16, middle};
    return 0;
}

int MicroQrClassifyRing(EngineContext& ctx, const FinderRingPoint* ring) {
    const auto found = [ring](int i) { return ring[i].Status == 0; };
    // The vertical chords 8-0, 7-1 and 6-2 are compared first; a missing end point moves the
    // decision to the horizontal chords below.
    if (found(0) && found(2) && found(6) && found(8)) {
        const ImagePoint u = Minus(ring[0], ring[8]), v = Minus(ring[1], ring[7]);
        const ImagePoint w = Minus(ring[2], ring[6]);
        if (SimilarVectors(u, v) == 0 && SimilarVectors(v, w) == 0) return 1;
        const ImagePoint m = Half(At(ring[0]), At(ring[1]));
        // The chord from the top to the bottom dark ring spans 6 modules, so a sixth of it moves
        // the probes one module below the bottom side.
        const int dy = v.y / 6;
        // The probes sit at the middle and the quarter points between entries 0 and 1: for x of
        // 100 and 60 they are at 80, 90 and 70.
        ImagePoint probes[3] = {m, Half(At(ring[0]), m), Half(At(ring[1]), m)};
        for (ImagePoint& q : probes) q.y += dy;
        // Entry 11 is not guaranteed in this branch, so the line through 5 and 7 on the opposite
        // side stands in when it is missing.
        const SlopeLine line1 = found(11) ? LineSlopeIntercept(At(ring[1]), At(ring[11]))
                                          : LineSlopeIntercept(At(ring[5]), At(ring[7]));
        const SlopeLine line2 = LineSlopeIntercept(At(ring[2]), At(ring[4]));
        return ClassifyByProbes(ctx, probes, line1, line2);
    }
    // With neither set of chords complete the arrangement cannot be judged, and the search ends
    // for this threshold.
    if (!found(3) || !found(5) || !found(9) || !found(11)) return -1;
    const ImagePoint u = Minus(ring[11], ring[3]), v = Minus(ring[10], ring[4]);
    const ImagePoint w = Minus(ring[9], ring[5]);
    if (SimilarVectors(u, v) == 0 && SimilarVectors(v, w) == 0) return 1;
    const ImagePoint m = Half(At(ring[10]), At(ring[11]));
    // The same test turned by a quarter: the probes move one module right of the right side.
    const int dx = v.x / 6;
    ImagePoint probes[3] = {m, Half(At(ring[11]), m), Half(At(ring[10]), m)};
    for (ImagePoint& q : probes) q.x += dx;
    const SlopeLine line1 = LineSlopeIntercept(At(ring[1]), At(ring[11]));
    // Here entry 11 is certain but entry 2 may be missing, so the fallback is on the second line.
    const SlopeLine line2 = found(2) ? LineSlopeIntercept(At(ring[2]), At(ring[4]))
                                     : LineSlopeIntercept(At(ring[10]), At(ring[8]));
    return ClassifyByProbes(ctx, probes, line1, line2);
}

}  // namespace vistrel
