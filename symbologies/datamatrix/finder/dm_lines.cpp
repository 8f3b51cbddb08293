/*
 * Turns traced edge points into line equations and measures with them, on coordinates in 1/32
 * pixel. DmCollectEdgePoints uses a first line only to choose the snapping axis and polarity, then
 * moves the points onto grey steps so that DmFitLine can be run on them again. Sloped lines are
 * stored as y = m x + c; horizontal and vertical ones carry a kind of their own, with the fixed
 * coordinate as intercept, and the other functions test the kind before using the slope.
 */
#include "symbologies/datamatrix/finder/dm_lines.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/step_ranking.h"

namespace vistrel {

int DmFitLine(const ImagePoint* points, int n, LineEquation& line) {
    if (n < 2) return 0;
    double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
    for (int i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        Sx += x, Sy += y, Sxx += x * x, Syy += y * y, Sxy += x * y;
    }
    const ImagePoint a = points[0], b = points[n - 1];
    // The chord between the first and last point chooses the variable to fit. Up to 45 degrees y
    // is fitted on x, otherwise x on y, so the fitted slope stays moderate and a vertical side
    // causes no division by 0.
    if (a.x != b.x && std::fabs(static_cast<double>(a.y - b.y) / (a.x - b.x)) <= 1.0) {
        const double den = n * Sxx - Sx * Sx;
        if (den == 0) return 0;
        const double m = (n * Sxy - Sx * Sy) / den;
        if (m == 0) {
            line = LineEquation{kLineHorizontal, 0.0f, static_cast<float>(a.y)};
        } else {
            line = LineEquation{kLineSloped, static_cast<float>(m), static_cast<float>((Sxx * Sy - Sxy * Sx) / den)};
        }
        return 1;
    }
    const double den = n * Syy - Sy * Sy;
    if (den == 0) return 0;
    const double m = (n * Sxy - Sy * Sx) / den;
    if (m == 0) {
        line = LineEquation{kLineVertical, 1024.0f, static_cast<float>(a.x)};
    } else {
        const double c = (Syy * Sx - Sy * Sxy) / den;
        // The fit x = m y + c is rewritten as y = x / m - c / m, so that sloped lines have one
        // form: x = 0.5 y + 10 becomes slope 2 and intercept -20.
        line = LineEquation{kLineSloped, static_cast<float>(1.0 / m), static_cast<float>(-(c / m))};
    }
    return 1;
}

ImagePoint DmIntersectLines(const LineEquation& l1, const LineEquation& l2) {
    float x, y;
    if (l1.kind == kLineVertical) {
        x = l1.intercept;
        y = l2.kind == kLineHorizontal ? l2.intercept : l2.slope * x + l2.intercept;
    } else if (l2.kind != kLineVertical) {
        const float s1 = l1.kind == kLineHorizontal ? 0.0f : l1.slope;
        const float s2 = l2.kind == kLineHorizontal ? 0.0f : l2.slope;
        const float q = s2 - s1;
        if (q == 0.0f) return ImagePoint{0, 0};  // parallel: no point (outside every image)
        // Equating the two lines gives x = (c1 - c2) / (s2 - s1), and the term 0.5 q adds one half
        // for rounding. For y = 64 and y = 2 x this is 32.5 and 64.5, truncated to (32, 64).
        x = (0.5f * q + (l1.intercept - l2.intercept)) / q;
        y = (0.5f * q + (s2 * l1.intercept - s1 * l2.intercept)) / q;
    } else {
        x = l2.intercept;
        y = l1.kind == kLineHorizontal ? l1.intercept : l1.intercept + l1.slope * x;
    }
    return ImagePoint{SaturatingTrunc(x), SaturatingTrunc(y)};
}

bool DmInsideImage(const EngineContext& ctx, ImagePoint p) {
    // The (0, 0) that stands for parallel lines fails the lower bound of 32.
    return p.x >= 32 && p.x < ctx.Geometry.LastColumn32 && p.y >= 32 && p.y < ctx.Geometry.LastRow32;
}

namespace {

// The snap along one axis; onX moves x along the point's row, else y along its column.
int SnapEdge(EngineContext& ctx, ImagePoint& p, int w, int polarity, bool onX) {
    int& v = onX ? p.x : p.y;
    const int start = v / 32 - w / 2;
    const int size = onX ? ctx.Geometry.ImageWidth : ctx.Geometry.ImageHeight;
    // The upper limit of w keeps the differences within diff, and the window must stay clear of
    // the outermost pixels.
    if (w < 2 || w > 16 || start < 1 || start + w - 1 >= size - 1) return 0;
    const int fixed = onX ? p.y / 32 : p.x / 32;
    auto grey = [&](int i) { return onX ? WorkingGreyAt(ctx, i, fixed) : WorkingGreyAt(ctx, fixed, i); };
    int diff[16];
    // A positive difference means the grey value falls as the coordinate grows, so positive
    // polarity looks for the maximum and negative polarity for the minimum.
    for (int i = 0; i < w - 1; ++i) diff[i] = grey(start + i) - grey(start + i + 1);
    int k = 0, position = 0;
    if (polarity > 0) {
        if (StrongestStepIndex(ctx, diff, w - 1, position, 1) != 0)
            k = position;
        else if (IndexOfMax(diff, w - 1, position) != 0)
            k = position;
    } else {
        if (StrongestStepIndex(ctx, diff, w - 1, position, -1) != 0)
            k = position;
        else if (IndexOfMin(diff, w - 1, position) != 0)
            k = position - 1;
    }
    // k is 0 when nothing was found, but also for a step at the very start of the window; the
    // point stays put in both cases.
    if (k == 0) return 0;
    // Moves by whole pixels and keeps the fraction: with w = 5, k = 3 shifts by one pixel, while k
    // = 2 leaves the point in place and still counts as success.
    v += 32 * (k - w / 2);
    return 1;
}

}  // namespace

int DmSnapEdgeX(EngineContext& ctx, ImagePoint& p, int w, int polarity) { return SnapEdge(ctx, p, w, polarity, true); }
int DmSnapEdgeY(EngineContext& ctx, ImagePoint& p, int w, int polarity) { return SnapEdge(ctx, p, w, polarity, false); }

void DmCollectEdgePoints(EngineContext& ctx, int type, int polarity, ImagePoint* points, int n,
                         const LineEquation& line) {
    const bool steep = line.kind == kLineVertical || (line.kind != kLineHorizontal && std::fabs(line.slope) > 1.0f);
    // Polarity refers to growing coordinates. AB is normally steep and AD flat; when a side lies
    // the other way its snapping axis changes, and for a slope of 0 or more the sense of light to
    // dark is reversed. A vertical line's stored slope of 1024 counts as positive here.
    if ((type == 0) != steep && line.slope >= 0) polarity = -polarity;
    const int m = std::max(ctx.DataMatrix.moduleAB, ctx.DataMatrix.moduleAD);
    // moduleAB and moduleAD must be set before this call; thicker sides get a wider search window.
    const int w = m <= 96 ? 5 : m < 161 ? 7 : 9;
    for (int i = 0; i < n; ++i) {
        if (steep)
            DmSnapEdgeX(ctx, points[i], w, polarity);
        else
            DmSnapEdgeY(ctx, points[i], w, polarity);
    }
}

int DmCornerModuleSize(EngineContext& ctx, int axis, int sx, int sy, ImagePoint farEnd, int limit, int slope,
                       int& thickness, int& shift) {
    int t = 0, s = 0;
    for (int h = 0; h <= 32; h += 32) {
        ImagePoint q;
        const int tx = axis == 1 ? -sx : sx, ty = axis == 1 ? sy : -sy;
        if (!StepAlongLine(ctx, axis, tx, ty, farEnd, q, h, slope)) return 0;
        if (BinaryAtOffset(ctx, q.x >> 5, q.y >> 5, ctx.DataMatrix.SecondBinaryOffset) == 0) {
            const int ox = axis == 1 ? sx : -sx, oy = axis == 1 ? -sy : sy;
            // A point inside the dark is first taken back across the side to the edge of its run,
            // so that the next walk covers the full thickness.
            if (WalkToRunEnd(ctx, kWalkDark, -axis, ox, oy, q, q, 160, -slope) < 0) return 0;
        }
        ImagePoint q2;
        if (WalkToRunEnd(ctx, kWalkDark, -axis, sx, sy, q, q2, limit, -slope) < 0) return 0;
        const int dAcross = axis == 1 ? q2.y - q.y : q2.x - q.x;
        const int dAlong = axis == 1 ? q2.x - q.x : q2.y - q.y;
        // Both end pixels belong to the run, so one pixel is added to the distance between them:
        // 64 apart means 96, three pixels.
        const int across = std::abs(dAcross) + 32, along = std::abs(dAlong) + 32;
        if (h == 0) {
            t = across, s = along;
        } else {
            const int hi = std::max(t, across), lo = std::min(t, across);
            // The second measurement is averaged in only when it is within 150 percent of the
            // first, or when the first was a single pixel. 96 and 128 give 133 percent and a mean
            // of 112; 96 and 160 give 167 percent and leave 96.
            if ((hi * 100 + lo / 2) / lo <= 150 || t <= 32) {
                t = (t + across + 1) / 2;
                s = (s + along + 1) / 2;
            }
        }
    }
    if (t <= 0 || s < 0) return 0;
    thickness = t, shift = s;
    return 1;
}

int DmSlopeOnY(const LineEquation& line) {
    // The slope is inverted for a walk along y: slope 2 gives 512. A vertical line does not move
    // in x, so 0 is exact for it.
    return line.kind == kLineSloped && line.slope != 0 ? SaturatingTrunc(1024.0 * (1.0 / line.slope)) : 0;
}

int DmSlopeOnX(const LineEquation& line) {
    return line.kind == kLineSloped ? SaturatingTrunc(1024.0 * line.slope) : 0;
}

LineEquation DmMoveLine(const LineEquation& line, ImagePoint p) {
    LineEquation out = line;
    if (line.kind == kLineVertical)
        out.intercept = static_cast<float>(p.x);
    else if (line.kind == kLineHorizontal)
        out.intercept = static_cast<float>(p.y);
    else
        out.intercept = static_cast<float>(p.y - line.slope * static_cast<double>(p.x));
    return out;
}

}  // namespace vistrel
