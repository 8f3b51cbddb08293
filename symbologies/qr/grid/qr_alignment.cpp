/*
 * Finds the dark centre module of a QR alignment pattern near a predicted point and refines its
 * centre. QrLocateAlignment first stores eight ring offsets and, on request, a grey threshold in
 * ctx.Qr; the ring test, the edge walks and the scaled offsets read that state, so they must run
 * after it is set. A ring test hit is then centred between the edges of the inner light ring,
 * found by walking outward to dark. If the prediction gives no hit, shifted starting points are
 * tried under stricter checks. The angle, direction and line helpers depend on their arguments
 * alone.
 */
#include "symbologies/qr/grid/qr_alignment.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment_tables.h"

namespace vistrel {

namespace {

constexpr int kThresholdGrid = 7;     // n x n samples of the alignment threshold
// Size of the fixed arrays in QrLocalThreshold, which refuses a larger n rather than overrun them.
constexpr int kMaxThresholdGrid = 16;
constexpr float kTurn = 6.2831853f;

// A grey equal to the threshold is dark, in agreement with QrAlignmentRingTest, where light means
// strictly above it.
bool IsDark(const EngineContext& ctx, ImagePoint p) {
    return GreyAtSubpixel(ctx, p.x, p.y) <= ctx.Qr.AlignmentThreshold;
}

// The sum is formed in 64 bits and clamped, so an extreme coordinate saturates instead of wrapping
// round to a plausible one.
ImagePoint Offset(ImagePoint p, int64_t dx, int64_t dy) {
    return ImagePoint{ClampToInt(p.x + dx), ClampToInt(p.y + dy)};
}

ImagePoint RingPoint(const EngineContext& ctx, ImagePoint p, int i, int scale = 1) {
    return Offset(p, int64_t{scale} * ctx.Qr.AlignmentRingX[i],
                  int64_t{scale} * ctx.Qr.AlignmentRingY[i]);
}

// Walks from s along the unit direction (cx, sy) in one-pixel steps to the first dark point,
// at most three module lengths m; false when there is none.
bool EdgeWalk(const EngineContext& ctx, ImagePoint s, float cx, float sy, int m, ImagePoint& edge) {
    // A unit vector times 64 is two pixels in 1/32 units, so dx / 2 and dy / 2 below make a
    // one-pixel step.
    const int dx = SaturatingTrunc(64 * cx), dy = SaturatingTrunc(64 * sy);
    ImagePoint p = s;
    // A dark start is moved two pixels ahead, or two pixels back when the point ahead is dark as
    // well, so that the walk does not stop on the dark it began in.
    if (IsDark(ctx, s)) p = IsDark(ctx, Offset(s, dx, dy)) ? Offset(s, -dx, -dy) : Offset(s, dx, dy);
    // With m = 160, a module of 5 pixels, this gives 480 >> 5 = 15 steps. The start itself is not
    // tested, and m below 11 gives no step at all, hence false.
    const int steps = (3 * m) >> 5;
    for (int i = 0; i < steps; ++i) {
        p = Offset(p, dx / 2, dy / 2);
        if (IsDark(ctx, p)) {
            edge = p;
            return true;
        }
    }
    return false;
}

ImagePoint Mean3(ImagePoint a, ImagePoint b, ImagePoint c) {
    return ImagePoint{ClampToInt((int64_t{a.x} + b.x + c.x) / 3),
                      ClampToInt((int64_t{a.y} + b.y + c.y) / 3)};
}

ImagePoint Sum(ImagePoint a, ImagePoint b, int sign = 1) {
    return Offset(a, int64_t{sign} * b.x, int64_t{sign} * b.y);
}

// The half-degree table entry at index trunc(v), kept within the table.
float Table(double v) {
    // Callers add 0.5, so truncation picks the nearest half degree; the clamp catches an index
    // that rounding pushes past either end.
    int i = SaturatingTrunc(v);
    if (i < 0) i = 0;
    if (i > 180) i = 180;
    return HalfDegreeSines[i];
}

}  // namespace

// Folds the angle into the quarter turn the table covers; 114.59 is the number of half degrees in
// a radian. For 1.0472 (60 degrees) the index is 180 - 120 + 0.5, cut to 60, the sine of 30
// degrees, 0.5. A non-finite angle is treated as 0.
float HalfDegreeCos(float angle) {
    if (!std::isfinite(angle)) return 1.0f;
    const float x = std::fmod(std::fabs(angle), kTurn);
    if (x <= 1.57075f) return Table(180 - 114.59 * x + 0.5);
    if (x < 3.1415f) return -Table(114.59 * (x - 1.57075) + 0.5);
    if (x <= 4.71225f) return -Table(180 - 114.59 * (x - 3.1415) + 0.5);
    return Table(114.59 * (x - 4.71225) + 0.5);
}

// Works on the absolute angle and restores the sign at the end, since sine is odd; the cosine
// needs no such step.
float HalfDegreeSin(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    const float x = std::fmod(std::fabs(angle), kTurn);
    float s;
    if (x <= 1.57075f)
        s = Table(114.59 * x + 0.5);
    else if (x <= 3.1415f)
        s = Table(180 - 114.59 * (x - 1.57075) + 0.5);
    else if (x <= 4.71225f)
        s = -Table(114.59 * (x - 3.1415) + 0.5);
    else
        s = -Table(180 - 114.59 * (x - 4.71225) + 0.5);
    return angle < 0 ? -s : s;
}

// The angle has no direction: swapping the points gives the same value. Equal points count as
// vertical, which also avoids a division by zero.
float QrLineAngle(int x1, int y1, int x2, int y2) {
    if (x1 == x2) return 1.57075f;
    return std::atan(static_cast<float>(int64_t{y2} - y1) / static_cast<float>(int64_t{x2} - x1));
}

int DirectionCos1024(int x1, int y1, int x2, int y2) {
    const float dx = static_cast<float>(int64_t{x2} - x1), dy = static_cast<float>(int64_t{y2} - y1);
    const int length = SaturatingTrunc(std::sqrt(dx * dx + dy * dy));
    // The offset (3, 4) has length 5 and gives 1024 * 3 / 5 = 614 after truncation. An offset of
    // zero length is given the direction of the x axis, here and in DirectionSin1024.
    return length == 0 ? 1024 : SaturatingTrunc(1024 * dx / length);
}

int DirectionSin1024(int x1, int y1, int x2, int y2) {
    const float dx = static_cast<float>(int64_t{x2} - x1), dy = static_cast<float>(int64_t{y2} - y1);
    const int length = SaturatingTrunc(std::sqrt(dx * dx + dy * dy));
    return length == 0 ? 0 : SaturatingTrunc(1024 * dy / length);
}

// a and b supply the direction and p the position. For a vertical line the intercept field holds x
// instead of y, so users must look at kind first. Equal a and b come out as vertical.
LineEquation QrLineThroughPoints(ImagePoint p, ImagePoint a, ImagePoint b) {
    LineEquation line;
    if (a.x == b.x) {
        line.kind = kLineVertical;
        line.slope = kVerticalSlope;
        line.intercept = static_cast<float>(p.x);
    } else if (a.y == b.y) {
        line.kind = kLineHorizontal;
        line.slope = 0.0f;
        line.intercept = static_cast<float>(p.y);
    } else {
        line.kind = kLineSloped;
        line.slope = static_cast<float>(int64_t{b.y} - a.y) / static_cast<float>(int64_t{b.x} - a.x);
        line.intercept = static_cast<float>(p.y) - line.slope * static_cast<float>(p.x);
    }
    return line;
}

int QrExtrapolatePoint(const EngineContext& ctx, ImagePoint& out, ImagePoint a, ImagePoint b,
                       int e, int f) {
    if (f == 0) return -1;
    // Multiplying before dividing keeps the fraction: b.x = 320, a.x = 640, e = 14 and f = 7 give
    // 320 + 14 * 320 / 7 = 960. The point is written even when the image check below then returns
    // -1.
    out.x = ClampToInt(b.x + int64_t{e} * (int64_t{a.x} - b.x) / f);
    out.y = ClampToInt(b.y + int64_t{e} * (int64_t{a.y} - b.y) / f);
    const int64_t maxX = (int64_t{ctx.Geometry.ImageWidth} - 1) * 32;
    const int64_t maxY = (int64_t{ctx.Geometry.ImageHeight} - 1) * 32;
    return out.x >= 0 && out.x <= maxX && out.y >= 0 && out.y <= maxY ? 0 : -1;
}

void QrAlignmentRingOffsets(const EngineContext& ctx, int x, int y, float s, int* xs, int* ys) {
    for (int i = 0; i < 8; ++i) {
        xs[i] = SaturatingTrunc(x + static_cast<double>(s) * ctx.Qr.AlignmentRingX[i]);
        ys[i] = SaturatingTrunc(y + static_cast<double>(s) * ctx.Qr.AlignmentRingY[i]);
    }
}

int QrAlignmentRingTest(EngineContext& ctx, int x, int y, int& outX, int& outY) {
    const ImageGeometry& g = ctx.Geometry;
    const int threshold = ctx.Qr.AlignmentThreshold;
    const ImagePoint centre{x, y};
    ImagePoint ring[8];
    int word = 0;
    for (int i = 0; i < 8; ++i) {
        ring[i] = RingPoint(ctx, centre, i);
        const int px = ring[i].x >> 5, py = ring[i].y >> 5;
        // Opposite offsets are stored as exact negatives, so the centre lies midway between two
        // ring points and is inside the image once the eight are.
        if (px < 0 || px >= g.ImageWidth || py < 0 || py >= g.ImageHeight) return -1;
        // Ring point 0 ends up in bit 7 and point 7 in bit 0, with 1 for light; index 2 is
        // therefore read back as bit 5.
        word = (word << 1) | (GreyAtSubpixel(ctx, ring[i].x, ring[i].y) > threshold ? 1 : 0);
    }
    const bool candidateLight = GreyAtSubpixel(ctx, x, y) > threshold;
    for (const AlignmentRingPattern& p : AlignmentRingPatterns) {
        if (word != p.pattern) continue;
        // Index 8 stands for the centre itself. A pattern match alone is not enough: either the
        // centre is dark, or it is light and the ring point named by the pattern is dark.
        const bool pointDark = p.index == 8 ? !candidateLight : ((word >> (7 - p.index)) & 1) == 0;
        if (pointDark && (p.index == 8 || candidateLight)) {
            const ImagePoint found = p.index == 8 ? centre : ring[p.index];
            outX = found.x;
            outY = found.y;
            return 0;
        }
    }
    outX = x;
    outY = y;
    return -1;
}

// Walks from ring points 0, 4, 2 and 6 outward to the dark ring: 0 and 4 along the row direction,
// 2 and 6 across it. x and y are copies, so the caller may pass the same variables as outputs.
void QrAlignmentCentreFromEdges(EngineContext& ctx, int x, int y, int a, float b, float k,
                                int& outX, int& outY) {
    const float cb = HalfDegreeCos(b), sb = HalfDegreeSin(b);
    const int mp = SaturatingTrunc(static_cast<double>(a) * k);
    const ImagePoint c{x, y};
    ImagePoint e0, e4, e2, e6;
    if (!EdgeWalk(ctx, RingPoint(ctx, c, 0), cb, sb, a, e0) ||
        !EdgeWalk(ctx, RingPoint(ctx, c, 4), -cb, -sb, a, e4) ||
        !EdgeWalk(ctx, RingPoint(ctx, c, 2), -sb, cb, mp, e2) ||
        !EdgeWalk(ctx, RingPoint(ctx, c, 6), sb, -cb, mp, e6))
        return;

    // Two more points on each edge, beside the first, averaged with it when all are found.
    const ImagePoint s04{(e4.x - e0.x) / 6, (e4.y - e0.y) / 6};
    // The inner light ring is three modules from edge to edge, so a sixth of the way in from an
    // edge is the middle of a light module.
    const ImagePoint s62{(e2.x - e6.x) / 6, (e2.y - e6.y) / 6};
    // u runs across the row and v along it, 0.8 of a module each, to start the extra walks on both
    // sides of the first ones.
    const ImagePoint u{SaturatingTrunc(-0.8 * mp * sb), SaturatingTrunc(0.8 * mp * cb)};
    const ImagePoint v{SaturatingTrunc(0.8 * a * cb), SaturatingTrunc(0.8 * a * sb)};
    ImagePoint e2a, e6a, e2b, e6b, e0a, e4a, e0b, e4b;
    const bool all = EdgeWalk(ctx, Sum(Sum(e0, s04), u), -sb, cb, mp, e2a) &&
                     EdgeWalk(ctx, Sum(Sum(e0, s04), u, -1), sb, -cb, mp, e6a) &&
                     EdgeWalk(ctx, Sum(Sum(e4, s04, -1), u), -sb, cb, mp, e2b) &&
                     EdgeWalk(ctx, Sum(Sum(e4, s04, -1), u, -1), sb, -cb, mp, e6b) &&
                     EdgeWalk(ctx, Sum(Sum(e2, s62, -1), v), cb, sb, a, e0a) &&
                     EdgeWalk(ctx, Sum(Sum(e2, s62, -1), v, -1), -cb, -sb, a, e4a) &&
                     EdgeWalk(ctx, Sum(Sum(e6, s62), v), cb, sb, a, e0b) &&
                     EdgeWalk(ctx, Sum(Sum(e6, s62), v, -1), -cb, -sb, a, e4b);
    // One failed extra walk discards the eight extra points, and the four single edge points are
    // used as they are.
    if (all) {
        e0 = Mean3(e0, e0a, e0b);
        e4 = Mean3(e4, e4a, e4b);
        e2 = Mean3(e2, e2a, e2b);
        e6 = Mean3(e6, e6a, e6b);
    }
    // Each coordinate from the pair of edges that spreads more along it.
    outX = std::abs(int64_t{e0.x} - e4.x) >= std::abs(int64_t{e2.x} - e6.x)
               ? ClampToInt((int64_t{e0.x} + e4.x + 1) / 2)
               : ClampToInt((int64_t{e2.x} + e6.x + 1) / 2);
    // In an upright symbol e0 and e4 differ in x and e2 and e6 in y. The other pair's coordinate
    // reflects where its walk started rather than an edge. Ties go to e0 and e4.
    outY = std::abs(int64_t{e0.y} - e4.y) >= std::abs(int64_t{e2.y} - e6.y)
               ? ClampToInt((int64_t{e0.y} + e4.y + 1) / 2)
               : ClampToInt((int64_t{e2.y} + e6.y + 1) / 2);
}

int QrLocalThreshold(const EngineContext& ctx, const ImagePoint c[4], int n) {
    if (n < 2 || n > kMaxThresholdGrid) return -1;
    const int64_t maxX = (int64_t{ctx.Geometry.ImageWidth} - 1) * 32;
    const int64_t maxY = (int64_t{ctx.Geometry.ImageHeight} - 1) * 32;
    for (int i = 0; i < 4; ++i)
        if (c[i].x < 0 || c[i].x > maxX || c[i].y < 0 || c[i].y > maxY) return -1;
    int lx[kMaxThresholdGrid], ly[kMaxThresholdGrid], rx[kMaxThresholdGrid], ry[kMaxThresholdGrid];
    int xs[kMaxThresholdGrid], ys[kMaxThresholdGrid];
    // Pairs c[0] with c[3] and c[1] with c[2] as opposite sides; the corners must be in cyclic
    // order or the rows would cross.
    PointsBetween(c[0].x, c[0].y, c[3].x, c[3].y, n, lx, ly);
    PointsBetween(c[1].x, c[1].y, c[2].x, c[2].y, n, rx, ry);
    int minimum = 255, maximum = 0;
    for (int j = 0; j < n; ++j) {
        PointsBetween(lx[j], ly[j], rx[j], ry[j], n, xs, ys);
        for (int i = 0; i < n; ++i) {
            // Stricter than the corner check above: a sample exactly on the last column or row is
            // refused here.
            if (xs[i] < 0 || xs[i] >= maxX || ys[i] < 0 || ys[i] >= maxY) return -1;
            const int g = GreyAtSubpixel(ctx, xs[i], ys[i]);
            if (g == 255) continue;
            if (g < minimum) minimum = g;
            if (g > maximum) maximum = g;
        }
    }
    // Greys from 40 to 200 give 120. If every sample was 255, the starting values remain and the
    // result is 127.
    return (minimum + maximum) / 2;
}

void QrDarkestNeighbour(const EngineContext& ctx, int& x, int& y) {
    const int px = x >> 5, py = y >> 5;
    // The centre pixel holds its place unless a neighbour is strictly darker: on a flat dark
    // module the point must not drift to a corner.
    int best = 4, darkest = GreyAt(ctx, px, py);
    for (int k = 0; k < 9; ++k) {
        const int g = GreyAt(ctx, px + Neighbour3x3[k][0], py + Neighbour3x3[k][1]);
        if (g < darkest) {
            darkest = g;
            best = k;
        }
    }
    // The fraction within the pixel is dropped; QrLocateAlignment adds 15 afterwards, which lands
    // near the middle of the pixel.
    x = (px + Neighbour3x3[best][0]) * 32;
    y = (py + Neighbour3x3[best][1]) * 32;
}

int QrLocateAlignment(EngineContext& ctx, ImagePoint p, int a, float b, float k, int& outX,
                      int& outY, int computeThreshold) {
    QrWorkArea& qr = ctx.Qr;
    // Ring of seven-eighths of a module: on the inner light ring around the dark centre.
    const float R = static_cast<float>(a - a * 16 * 0.0078125);
    // For a = 160 and k = 1, R and o are 140 and the diagonal radius q is 197.
    const int o = SaturatingTrunc(R * k);
    const int q = SaturatingTrunc(std::sqrt(static_cast<double>(o) * o + static_cast<double>(R) * R));
    const float t = std::atan(k);
    // Ring points 0 to 3 lie along the row, on a diagonal, across the row and on the other
    // diagonal. Points 4 to 7 mirror them, so the odd ones are the diagonals.
    const float angles[4] = {b, b + t, b + 1.5708f, b + 3.1415f - t};
    const float radii[4] = {R, static_cast<float>(q), static_cast<float>(o), static_cast<float>(q)};
    for (int i = 0; i < 4; ++i) {
        qr.AlignmentRingX[i] = SaturatingTrunc(radii[i] * HalfDegreeCos(angles[i]));
        qr.AlignmentRingY[i] = SaturatingTrunc(radii[i] * HalfDegreeSin(angles[i]));
        qr.AlignmentRingX[i + 4] = -qr.AlignmentRingX[i];
        qr.AlignmentRingY[i + 4] = -qr.AlignmentRingY[i];
    }
    if (computeThreshold == 1) {
        // Three times the diagonal offset is 2.625 modules along both axes, just beyond the 2.5
        // modules from the centre of the 5 x 5 pattern to its border.
        const ImagePoint corners[4] = {RingPoint(ctx, p, 1, 3), RingPoint(ctx, p, 3, 3),
                                       RingPoint(ctx, p, 5, 3), RingPoint(ctx, p, 7, 3)};
        const int threshold = QrLocalThreshold(ctx, corners, kThresholdGrid);
        if (threshold < 0) return kAlignmentNoThreshold;
        qr.AlignmentThreshold = static_cast<uint8_t>(threshold);
    }

    // May stay unset when a ring leaves the image, so they are read only after a ring test has
    // returned 0.
    int cx, cy;
    bool found = false;
    if (QrAlignmentRingTest(ctx, p.x, p.y, cx, cy) == 0) {
        // If an edge is missing, cx and cy keep the point from the ring test, and the hit still
        // counts.
        QrAlignmentCentreFromEdges(ctx, cx, cy, a, b, k, cx, cy);
        found = true;
    }
    // Starts half a ring away are tried before those a full ring away, so the nearer pattern wins.
    const float scales[2] = {0.5f, 1.0f};
    for (int pass = 0; pass < 2 && !found; ++pass) {
        int rx[8], ry[8];
        QrAlignmentRingOffsets(ctx, p.x, p.y, scales[pass], rx, ry);
        for (int i = 0; i < 8 && !found; ++i) {
            if (QrAlignmentRingTest(ctx, rx[i], ry[i], cx, cy) != 0) continue;
            QrAlignmentCentreFromEdges(ctx, cx, cy, a, b, k, cx, cy);
            // A hit from a shifted start must also have a dark centre and eight light ring points
            // around the refined centre; the direct hit above is accepted without this.
            if (!IsDark(ctx, ImagePoint{cx, cy})) continue;
            int sx[8], sy[8];
            QrAlignmentRingOffsets(ctx, cx, cy, 1.0f, sx, sy);
            bool ringLight = true;
            for (int j = 0; j < 8 && ringLight; ++j) ringLight = !IsDark(ctx, ImagePoint{sx[j], sy[j]});
            found = ringLight;
        }
    }
    if (!found) {
        outX = p.x;
        outY = p.y;
        return kAlignmentNotFound;
    }
    // Small modules: settle on the darkest pixel of the centre module.
    if (R < 192) QrDarkestNeighbour(ctx, cx, cy);
    // The shift of almost half a pixel applies to large modules too, where the darkest pixel step
    // is skipped.
    outX = ClampToInt(int64_t{cx} + 15);
    outY = ClampToInt(int64_t{cy} + 15);
    return kAlignmentFound;
}

int QrLocateAlignmentBetween(EngineContext& ctx, QrGridPoint& record, int x1, int y1, int x2,
                             int y2, int n) {
    // Guards the division by n - 13 below.
    if (n <= 13) {
        record.Status = kAlignmentNotFound;
        return kAlignmentNotFound;
    }
    const int span = n - 13;
    // Adding half the span rounds to nearest: n = 25 has a span of 12, and a distance of 1926
    // gives 1932 / 12 = 161.
    const int a = (PointDistance(x1, y1, x2, y2) + span / 2) / span;
    // The prediction is copied into an ImagePoint before the record's own fields are passed as
    // outputs, so overwriting them does no harm.
    const int r = QrLocateAlignment(ctx, ImagePoint{record.x, record.y}, a,
                                    QrLineAngle(x1, y1, x2, y2), 1.0f, record.x, record.y, 1);
    record.Status = r;
    return r;
}

}  // namespace vistrel
