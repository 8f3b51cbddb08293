/*
 * Follows the light-to-dark boundary of a finder side step by step, correcting the across position
 * at each step and stopping when the steps no longer resemble a straight line. Positions are kept
 * as along and across a side, so one body of code serves rows and columns, and the second side
 * uses the first side's frame with the axes swapped. DmTraceSecondEdge moves the given end to the
 * real corner, has DmCheckCornerStart try the first pixels from it, which asks DmDarkBeyondCorner
 * at the end, and only then follows the side. The two long traces keep per-step data in work
 * buffers of the context, so a new trace overwrites the previous one.
 */
#include "symbologies/datamatrix/finder/dm_edge_trace.h"

#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "symbologies/datamatrix/dm_corners.h"
#include "symbologies/datamatrix/search/dm_visited.h"

namespace vistrel {

namespace {

// A position on an edge as (along, across) and the pixel axes these stand for.
struct Axes {
    // True when the side runs mainly down the image, so that along is y and across is x. A scan
    // along a row (o == 1) meets such a first side.
    bool acrossIsX;
    int acrossSize, alongSize;
    ImagePoint Pixel(int along, int across) const {
        return acrossIsX ? ImagePoint{across, along} : ImagePoint{along, across};
    }
    int Along(ImagePoint p) const { return acrossIsX ? p.y : p.x; }
    int Across(ImagePoint p) const { return acrossIsX ? p.x : p.y; }
};

Axes AxesOf(const EngineContext& ctx, bool acrossIsX) {
    const int w = ctx.Geometry.ImageWidth, h = ctx.Geometry.ImageHeight;
    return Axes{acrossIsX, acrossIsX ? w : h, acrossIsX ? h : w};
}

// Across step that keeps the first edge on the boundary: to the first dark pixel along the
// scan direction within `limit`, or back to the first dark pixel of the run the point is in.
bool FirstEdgeStep(const EngineContext& ctx, int o, int d, ImagePoint p, int limit, int& J) {
    // A negative result means no dark pixel within the limit, and 0 means the point is already
    // dark.
    J = RunToColour(ctx, kWalkDark, o, d, p, limit);
    if (J < 0) return false;
    if (J == 0) {
        const int r = RunToColour(ctx, kWalkLight, o, -d, p, limit);
        if (r < 0) return false;
        // The light pixel lies r pixels back, so the first dark one lies r - 1 back: r = 3 gives J
        // = -2, and r = 1 gives 0 because the point is already on the edge.
        J = 1 - r;
    }
    // J was counted in the scan direction; callers add it to an image coordinate, so a backward
    // scan needs the opposite sign.
    if (d < 0) J = -J;
    return true;
}

// Across search of the second side (limits w1..w4 in pixels); false stops the trace.
bool SecondEdgeStep(const EngineContext& ctx, int o, int d, int e, int lean, ImagePoint p,
                    const int w[4], const Axes& ax, int& J) {
    const int across = -o;  // RunToColour orientation of the across axis
    auto run = [&](int colour, int dir, ImagePoint q, int limit) {
        return RunToColour(ctx, colour, across, dir, q, limit);
    };
    auto moved = [&](int n) { return ax.Pixel(ax.Along(p), ax.Across(p) + n); };
    // Both branches with e < 0 settle on the end of the dark run with the lower across value, the
    // other two on its upper end. caseA only decides where dark is looked for from a light point:
    // upwards first when it holds, downwards first otherwise.
    const bool caseA = (d > 0 && lean < 0) || (d < 0 && lean > 0);
    if (caseA && e < 0) {
        J = run(kWalkDark, 1, p, w[0]);
        if (J < 0) return false;
        if (J == 0) {
            const int r = run(kWalkLight, -1, p, w[0]);
            if (r < 0) return false;
            J = 1 - r;
        }
        return true;
    }
    if (caseA) {
        J = run(kWalkLight, 1, p, w[0]);
        if (J < 0) return false;
        if (J > 0) {
            J -= 1;
            return true;
        }
        const int j2 = run(kWalkDark, 1, p, w[1]);
        if (j2 < 0) {
            const int b = run(kWalkDark, -1, p, w[2]);
            if (b < 0) return false;
            J = -b;
            return true;
        }
        // The dark run found j2 pixels away is crossed to its far end, since that end is the edge
        // being followed. With j2 = 2 and light 3 pixels further on, the last dark pixel is at 2 +
        // 3 - 1 = 4.
        const int l = run(kWalkLight, 1, moved(j2), w[3]);
        if (l < 0) return false;
        J = j2 + l - 1;
        return true;
    }
    if (e < 0) {
        const int r = run(kWalkLight, -1, p, w[0]);
        if (r < 0) return false;
        if (r > 0) {
            J = 1 - r;
            return true;
        }
        const int r2 = run(kWalkDark, -1, p, w[1]);
        if (r2 < 0) {
            // Coming from below, the first dark pixel met is already the lower end of its run, so
            // no second run is needed.
            J = run(kWalkDark, 1, p, w[2]);
            return J >= 0;
        }
        const int l = run(kWalkLight, -1, moved(-r2), w[3]);
        if (l < 0) return false;
        J = 1 - r2 - l;
        return true;
    }
    J = run(kWalkDark, -1, p, w[0]);
    if (J < 0) return false;
    if (J > 0) {
        J = -J;
        return true;
    }
    const int l = run(kWalkLight, 1, p, w[0]);
    if (l < 0) return false;
    J = l - 1;
    return true;
}

int Distance(ImagePoint a, ImagePoint b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// One direction of the first-edge trace.
struct FirstEdgeRun {
    int count = 0;          // steps taken
    bool hasPrevDelta = false;
    // Deltas are the negated across steps: the previous across position minus the new one.
    int prevDelta = 0, lastDelta = 0;
    // The across change over the last accepted pair of steps, and the across position at which the
    // current pair began.
    int reference = 0, savedAcross = 0;
    int lastAlong = 0, lastAcross = 0;  // last point that passed the delta test
    int endAlong = 0, endIndex = 0;     // the step at which the direction ended
};

}  // namespace

// Walks one pixel at a time, first towards lower along values and then towards higher ones. Both
// directions add to one count that includes the start pixel, so 12 pixels one way and 8 the other
// are enough.
int DmScreenEdge(EngineContext& ctx, int o, int d, int x, int y) {
    const Axes ax = AxesOf(ctx, o == 1);
    DmMarkFine(ctx, x, y);
    const ImagePoint start{x, y};
    int count = 1;
    for (int dir = -1; dir <= 1; dir += 2) {
        int along = ax.Along(start), across = ax.Across(start);
        for (;;) {
            // The along limits keep the walk off the outermost pixels; reaching them ends only
            // this direction.
            along += dir;
            if (dir < 0 ? along < 2 : along >= ax.alongSize - 1) break;
            int f;
            if (!FirstEdgeStep(ctx, o, d, ax.Pixel(along, across), 2, f)) break;
            const int next = across + f;
            if (next < 1 || next >= ax.acrossSize - 1) break;
            across = next;
            const ImagePoint p = ax.Pixel(along, across);
            DmMarkFine(ctx, p.x, p.y);
            if (++count >= 20) return 1;
        }
    }
    return 0;
}

int DmTraceFirstEdge(EngineContext& ctx, int o, int d, int x, int y, ImagePoint& negativeEnd,
                     ImagePoint& positiveEnd, int& slope, ImagePoint* points) {
    const Axes ax = AxesOf(ctx, o == 1);
    // Indexed by along / 2 and holding the across offset from the start pixel. Steps of two pixels
    // keep the parity of along, so each step moves the index by exactly one and along can be
    // rebuilt from it.
    WorkBuffer<int16_t>& off = ctx.DataMatrix.FirstEdgeOffsets;
    const int capacity = static_cast<int>(off.size);
    const ImagePoint start{x, y};
    const int along0 = ax.Along(start), across0 = ax.Across(start);
    const int i0 = along0 / 2;
    if (i0 < 0 || i0 >= capacity) return 0;
    off[i0] = 0;
    // Indices outside the buffer read as 0, so the look-backs below need no bounds checks of their
    // own.
    auto offsetAt = [&](int i) { return i >= 0 && i < capacity ? off[i] : 0; };

    // Follows one direction; false when the whole trace fails.
    auto follow = [&](int dir, FirstEdgeRun& r) {
        int along = along0, across = across0;
        r.lastAlong = along0, r.lastAcross = across0;
        for (;;) {
            const int nextAlong = along + 2 * dir;
            const int index = nextAlong / 2;
            // Stored before any test, so these name the step that ended the direction, even a
            // refused one. endOf therefore goes back at least one step.
            r.endAlong = nextAlong, r.endIndex = index;
            if (dir < 0 ? nextAlong < 2 : nextAlong >= ax.alongSize - 1) return true;
            if (index < 0 || index >= capacity) return true;
            int J;
            if (!FirstEdgeStep(ctx, o, d, ax.Pixel(nextAlong, across), 4, J)) return true;
            off[index] = static_cast<int16_t>(offsetAt(index - dir) + J);
            const int nextAcross = across + J;
            // Drifting to the image border across the side fails the whole trace, whereas running
            // out of image or edge along it merely ends the direction.
            if (nextAcross < 1 || nextAcross >= ax.acrossSize - 1) return false;
            along = nextAlong, across = nextAcross;
            const ImagePoint p = ax.Pixel(along, across);
            DmMarkFine(ctx, p.x, p.y);
            ++r.count;
            const int delta = -J;
            // A jump of 3 or more between successive deltas normally ends the side. After 11 steps
            // it is forgiven when the last two stretches of five steps still have nearly the same
            // slope: offsets 10, 5 and 0 give 5 - 5 = 0, so the jump was only a ragged pixel.
            if (r.hasPrevDelta && std::abs(r.prevDelta - delta) >= 3) {
                if (r.count < 11) return true;
                const int a = offsetAt(index), b = offsetAt(index - 5 * dir), c = offsetAt(index - 10 * dir);
                if (std::abs((a - b) - (b - c)) > 1) return true;
            }
            r.prevDelta = delta, r.hasPrevDelta = true;
            r.lastAlong = along, r.lastAcross = across, r.lastDelta = delta;
            if (r.count == 1) {
                r.savedAcross = across;
            } else if (r.count == 3) {
                r.reference = r.savedAcross - across;
                r.savedAcross = across;
            } else if (r.count >= 5 && r.count % 2 == 1) {
                const int change = r.savedAcross - across;
                // The reference follows the side pair by pair, so a gentle bend is tolerated but a
                // sudden turn of more than 4 pixels is not.
                if (std::abs(change - r.reference) > 4) return true;
                r.reference = change;
                r.savedAcross = across;
            }
        }
    };
    // The end of a direction, backed off by one or two steps from where it ended.
    auto endOf = [&](int dir, const FirstEdgeRun& r, int lean) {
        // A last delta more than 2.4 pixels from the lean suggests that the final accepted step
        // was already leaving the side, so one more step is given up.
        const int back = std::abs(lean - 10 * r.lastDelta) > 24 ? 2 : 1;
        const int index = r.endIndex - dir * back;
        return std::pair<int, int>{r.endAlong - 2 * dir * back, index};
    };

    FirstEdgeRun neg;
    if (!follow(-1, neg)) return 0;
    // With fewer than five steps in the negative direction, the start pixel itself serves as that
    // end.
    int pAlong = along0, pAcross = across0, ip = i0;
    FirstEdgeRun pos;
    if (neg.count >= 5) {
        // The slope times 20 is ten times the across change of one two-pixel step, the scale endOf
        // compares with: 12 pixels across over 30 along gives 8, or 0.8 pixels a step. Five
        // counted steps guarantee a divisor other than 0.
        const int lean20 = (across0 - neg.lastAcross) * 20 / (along0 - neg.lastAlong);
        const auto e = endOf(-1, neg, lean20);
        pAlong = e.first, ip = e.second;
        pAcross = across0 + offsetAt(ip);
        // The positive direction is seeded from the offsets just traced, as if three steps had
        // been taken, so its tests carry on through the start pixel. The mean of four negative
        // steps stands in for the previous delta and the last two steps for the pair reference.
        pos.count = 3;
        pos.prevDelta = offsetAt(i0 - 4) / 4, pos.hasPrevDelta = true;
        pos.reference = offsetAt(i0 - 2);
        pos.savedAcross = across0;
    }
    if (!follow(1, pos)) return 0;
    int qAlong = along0, qAcross = across0, iq = i0;
    if (pos.count >= 5 && pos.lastAlong != pAlong) {
        const int lean10 = (pAcross - pos.lastAcross) * 10 / (pos.lastAlong - pAlong);
        const auto e = endOf(1, pos, lean10);
        qAlong = e.first, iq = e.second;
        qAcross = across0 + offsetAt(iq);
    }
    // The ends, and below them the slope, are written before the remaining tests, so they can
    // change even when 0 is returned.
    negativeEnd = ax.Pixel(pAlong, pAcross);
    positiveEnd = ax.Pixel(qAlong, qAcross);
    if (Distance(negativeEnd, positiveEnd) < 20 || qAlong == pAlong) return 0;
    slope = ((qAcross - pAcross) * 1024) / (qAlong - pAlong);
    const int degrees = AtanDegrees(slope);
    if (degrees < -53 || degrees > 53) return 0;

    const int extent = qAlong - pAlong;
    // Points near the ends are left out, because rounding at the corners would tilt a line fitted
    // to them: two steps at each end of a short side, five on one longer than 34 pixels.
    const int first = extent <= 34 ? ip + 2 : ip + 5;
    const int last = extent <= 34 ? iq - 2 : iq - 5;
    // Spacing in tenths of an index, so that ten points spread evenly. With ip = 10 and iq = 60
    // the range is 15 to 55, the step 400 / 9 = 44, and the last point falls on index 15 + 39 =
    // 54.
    const int step = (last - first) * 10 / 9;
    for (int k = 0; k < kDmEdgePoints; ++k) {
        const int index = first + (k * step) / 10;
        points[k] = ax.Pixel(along0 + (index - i0) * 2, across0 + offsetAt(index));
    }
    return 1;
}

int DmDarkBeyondCorner(EngineContext& ctx, int o, int d, int endSign, int slope1, ImagePoint start,
                       ImagePoint end) {
    const Axes ax = AxesOf(ctx, o != 1);  // the second side's frame
    // Length of the traced piece in pixels, positive when it runs in the scan direction; the same
    // length is then tested on the opposite side of the corner.
    const int n = d * (ax.Along(end) - ax.Along(start));
    if (ax.Along(end) == ax.Along(start)) return 0;
    const int slope2 = ((ax.Across(start) - ax.Across(end)) * 1024) / (ax.Along(start) - ax.Along(end));
    // The first side runs along the second side's across axis.
    const int firstAxis = o == 1 ? -1 : 1, secondAxis = -firstAxis;
    const ImagePoint centre = DmPixelCentre(start.x, start.y);
    // Three parallel lines are tried, starting 0, 1 and 2 pixels back from the corner along the
    // first side, since the corner pixel may sit right on the edge. One fully dark line is enough.
    for (int offset = 0; offset <= 64; offset += 32) {
        ImagePoint q;
        const int fsx = firstAxis == 1 ? -endSign : 1, fsy = firstAxis == -1 ? -endSign : 1;
        // A step that cannot be taken counts as no continuation, so the corner is kept.
        if (!StepAlongLine(ctx, firstAxis, fsx, fsy, centre, q, offset, slope1)) return 0;
        const int ssx = secondAxis == 1 ? -d : 1, ssy = secondAxis == -1 ? -d : 1;
        bool allDark = n > 0;
        for (int k = 0; k < n; ++k) {
            if (!StepAlongLine(ctx, secondAxis, ssx, ssy, q, q, 32, slope2)) return 0;
            if (BinaryAtSubpixel(ctx, q.x, q.y) != 0) allDark = false;
        }
        if (allDark) return 1;
    }
    return 0;
}

int DmCheckCornerStart(EngineContext& ctx, int o, int d, int endSign, ImagePoint start, int lean, int slope1) {
    const Axes ax = AxesOf(ctx, o != 1);
    static constexpr int kLimits[4] = {3, 1, 1, 3};
    DmMarkFine(ctx, start.x, start.y);
    ImagePoint p = start, previous = start;
    int mean = 0, deviations = 0, saved = 0, reference = 0;
    for (int j = 0;; ++j) {
        int J;
        // Unlike the full trace, losing the edge here rejects the corner.
        if (!SecondEdgeStep(ctx, o, d, endSign, lean, p, kLimits, ax, J)) return 0;
        const int across = ax.Across(p) + J;
        if (across < 1 || across >= ax.acrossSize - 1) return 0;
        p = ax.Pixel(ax.Along(p), across);
        DmMarkFine(ctx, p.x, p.y);
        if (j == 0) {
            mean = J;
        } else {
            if (std::abs(mean - J) < 2) {
                deviations = 0;
            } else {
                // One stray pixel is tolerated, two in a row are not. After the first few pixels
                // the stray step is replaced by one from the slope so far; this changes only the
                // mean, while the position keeps the pixel found.
                if (++deviations >= 2) return 0;
                if (j > 4) {
                    const int da = ax.Along(start) - ax.Along(previous);
                    if (da == 0) return 0;
                    J = static_cast<int>(
                        d * int64_t{(ax.Across(start) - ax.Across(previous)) * 1024 / da} * 2 / 1024);
                }
            }
            // Each new step has half the weight, so the mean follows the recent direction of the
            // edge.
            mean = (mean + J) / 2;
        }
        previous = p;
        if (j == 8) {
            saved = ax.Across(p);
        } else if (j == 10) {
            reference = saved - ax.Across(p);
            saved = ax.Across(p);
        } else if (j >= 12 && j % 2 == 0) {
            const int change = saved - ax.Across(p);
            if (std::abs(change - reference) > 2) return 0;
            reference = change;
            saved = ax.Across(p);
        }
        // After 21 accepted pixels the answer is inverted: dark going on past the corner means a
        // line crossing the first side, not an L.
        if (j + 1 > 20) return DmDarkBeyondCorner(ctx, o, d, endSign, slope1, start, p) == 1 ? 0 : 1;
        const int along = ax.Along(p) + d;
        if (along < 1 || along >= ax.alongSize - 1) return 0;
        p = ax.Pixel(along, ax.Across(p));
    }
}

int DmTraceSecondEdge(EngineContext& ctx, int o, int d, int endSign, ImagePoint end, ImagePoint& farEnd,
                      int steps, int lean, int slope1, ImagePoint* points) {
    const ImageGeometry& g = ctx.Geometry;
    if (o == 1 && (end.x <= 0 || end.y <= 0 || 32 * end.x + 16 >= g.LastColumn32 ||
                   32 * end.y + 16 >= g.LastRow32))
        return 0;
    // To the end of the first side along its own axis.
    const int firstAxis = o == 1 ? -1 : 1;
    ImagePoint c = DmPixelCentre(end.x, end.y);
    const int sx = firstAxis == 1 ? endSign : 1, sy = firstAxis == -1 ? endSign : 1;
    // The traced end was backed off and may lie short of the corner or just beside the dark. A
    // light pixel is walked back along the first side until dark; a dark one is walked outwards to
    // the end of its run. Both walks stop after 320 / 32 = 10 pixels.
    if (BinaryAtOffset(ctx, end.x, end.y, ctx.DataMatrix.SecondBinaryOffset) != 0) {
        const int rsx = firstAxis == 1 ? -endSign : 1, rsy = firstAxis == -1 ? -endSign : 1;
        if (WalkToTransition(ctx, kWalkDark, firstAxis, rsx, rsy, c, c, 320, 0) < 0) return 0;
    } else if (WalkToRunEnd(ctx, kWalkDark, firstAxis, sx, sy, c, c, 320, 0) < 0) {
        return 0;
    }
    const ImagePoint corner{c.x >> 5, c.y >> 5};
    if (DmCheckCornerStart(ctx, o, d, endSign, corner, lean, slope1) != 1) return 0;
    DmMarkFine(ctx, corner.x, corner.y);

    const Axes ax = AxesOf(ctx, o != 1);
    // Holds the single across step of each index during the walk and is turned into running sums
    // in place afterwards.
    WorkBuffer<int16_t>& off = ctx.DataMatrix.EdgeList;
    const int capacity = static_cast<int>(off.size);
    // Bounds the work early: nine times the first side's steps is also the largest length ratio
    // accepted at the end.
    int stepLimit = 9 * steps < g.ImageWidth ? 9 * steps : g.ImageWidth;
    if (stepLimit > capacity) stepLimit = capacity;
    static constexpr int kLimits[4] = {4, 3, 2, 6};
    // A line at right angles to the first side has the negated slope in the swapped frame, so this
    // is the angle expected of the second side.
    const int M = AtanDegrees(-slope1);
    ImagePoint p = corner, previous = corner, base = corner;
    int count = 0, mean = 0, deviations = 0;
    int pairSaved = 0, pairReference = 0, r8 = 0, fiveSaved = 0;
    for (int index = 0;; ++index) {
        if (index >= capacity) return 0;
        int J;
        // Leaving the loop by break ends the side here and lets the tests below judge its length;
        // each return in the loop rejects the side outright.
        if (!SecondEdgeStep(ctx, o, d, endSign, lean, p, kLimits, ax, J)) break;
        const int across = ax.Across(p) + J;
        if (across < 1 || across >= ax.acrossSize - 1) return 0;
        p = ax.Pixel(ax.Along(p), across);
        DmMarkFine(ctx, p.x, p.y);
        off[index] = static_cast<int16_t>(J);
        count = index + 1;
        if (index <= 2) {
            mean = J;
            // Ends up as the third point, which leaves the first two, still disturbed by the
            // corner, out of all later measurements.
            base = p;
        } else {
            if (count >= stepLimit) return 0;
            int forMean = J;
            if (std::abs(mean - J) < 3) {
                deviations = 0;
            } else {
                if (++deviations >= 2) break;
                // At index 3 the previous point is still the base, so da is 0 and a deviation that
                // early rejects the side.
                const int da = ax.Along(base) - ax.Along(previous);
                if (da == 0) return 0;
                forMean = static_cast<int>(
                    d * int64_t{(ax.Across(base) - ax.Across(previous)) * 1024 / da} * 4 / 1024);
            }
            mean = (mean + forMean) / 2;
            bool end = false;
            if (count == 8) {
                pairSaved = ax.Across(p);
            } else if (count == 10) {
                pairReference = pairSaved - ax.Across(p);
                pairSaved = ax.Across(p);
            } else if (count >= 12 && count % 2 == 0) {
                const int change = pairSaved - ax.Across(p);
                if (std::abs(change - pairReference) > 4) {
                    --count;
                    end = true;
                } else {
                    pairReference = change;
                    pairSaved = ax.Across(p);
                }
            }
            if (!end) {
                if (count == 8) {
                    r8 = ax.Across(base) - ax.Across(p);
                    fiveSaved = ax.Across(p);
                } else if (count >= 13 && (count - 8) % 5 == 0) {
                    // r8 is the across change over the five steps after the base and stays fixed.
                    // It catches a slow curve that the pair test, whose reference moves along,
                    // would let through.
                    if (std::abs(r8 - (fiveSaved - ax.Across(p))) > 3) {
                        // The bend lies somewhere in the last five steps, so these and one more
                        // are dropped: a failure at 13 leaves 7 points. Clearing deviations keeps
                        // the later correction from removing another.
                        count -= 6;
                        deviations = 0;
                        end = true;
                    } else {
                        fiveSaved = ax.Across(p);
                    }
                }
            }
            if (end) break;
            // An angle test part-way stops a side that leaves in the wrong direction before its
            // whole length is followed.
            if (count == 24) {
                const int da = ax.Along(base) - ax.Along(p);
                if (da == 0) return 0;
                const int N = AtanDegrees((ax.Across(base) - J - ax.Across(p)) * 1024 / da);
                if (N < M - 25 || N > M + 25) return 0;
            }
        }
        previous = p;
        const int along = ax.Along(p) + 2 * d;
        if (along < 1 || along >= ax.alongSize - 1) return 0;
        p = ax.Pixel(along, ax.Across(p));
    }
    if (deviations == 1) --count;  // the last point goes back to the one before the deviation
    // Seven points also keep the divisor count - 6 below at 1 or more.
    if (count < 7) return 0;
    // Running sums: the across position of each index relative to the base (index 2).
    off[2] = 0;
    // Entry i becomes the sum of the steps from 3 to i, so pointAt finds a position without
    // walking again. Entries 0 and 1 keep their single steps and are not read.
    for (int i = 3; i < count; ++i) off[i] = static_cast<int16_t>(off[i - 1] + off[i]);
    auto pointAt = [&](int i) {
        return ax.Pixel(ax.Along(base) + d * (i - 2) * 2, ax.Across(base) + off[i]);
    };
    ImagePoint last = pointAt(count - 1);
    if (Distance(base, last) < 20) return 0;
    // The longer side may have at most nine times the steps of the shorter, as a rounded
    // percentage: 45 against 5 gives 900 and passes, 46 against 5 gives 920 and fails.
    const int lo = count < steps ? count : steps, hi = count < steps ? steps : count;
    if (lo <= 0 || (hi * 100 + lo / 2) / lo > 900) return 0;
    {
        const int da = ax.Along(base) - ax.Along(last);
        if (da == 0) return 0;
        const int N = AtanDegrees((ax.Across(base) - ax.Across(last)) * 1024 / da);
        if (N < M - 25 || N > M + 25) return 0;
    }
    const int meanStep = (off[count - 2] + (count - 6) / 2) / (count - 6);
    // A last step that differs from the mean step by 2 or more pixels is taken as the edge turning
    // away, and the far end moves back one point.
    if (std::abs(meanStep - (off[count - 1] - off[count - 2])) < 2) {
        farEnd = last;
    } else {
        --count;
        farEnd = pointAt(count - 1);
    }
    // Keeps the sample points away from the far end. From 30 points 25 remain, the step is 230 / 9
    // = 25 tenths, and the last sample is 2 + 22 = 24, the last index kept.
    count -= count < 16 ? 2 : 5;
    const int step = (count * 10 - 20) / 9;
    for (int k = 0; k < kDmEdgePoints; ++k) {
        const int i = 2 + (k * step) / 10;
        points[k] = pointAt(i);
    }
    return 1;
}

}  // namespace vistrel
