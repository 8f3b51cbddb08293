#include "engine/primitives/perspective.h"

#include <cstdlib>

#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// a + (b - c), clamped to int.
int Shifted(int a, int b, int c) {
    return ClampToInt(static_cast<int64_t>(a) + (static_cast<int64_t>(b) - c));
}

int Distance(const ImagePoint& p, const ImagePoint& q) { return PointDistance(p.x, p.y, q.x, q.y); }

ImagePoint Intersect(const ImagePoint& p1, const ImagePoint& p2, const ImagePoint& p3,
                     const ImagePoint& p4) {
    return IntersectLines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
}

// F = e k w / (n w - (r + s)(k - n)) in single precision from exact 64-bit terms;
// false when a term overflows or the denominator is not positive.
bool SideFraction(int64_t e, int64_t k, int64_t n, int64_t w, int64_t rs, float& f) {
    int64_t kw, num, nw, tail;
    if (!CheckedMultiply(k, w, kw) || !CheckedMultiply(e, kw, num)) return false;
    if (!CheckedMultiply(n, w, nw) || !CheckedMultiply(rs, k - n, tail)) return false;
    if ((tail < 0 && nw > INT64_MAX + tail) || (tail > 0 && nw < INT64_MIN + tail)) return false;
    const int64_t den = nw - tail;
    if (den <= 0) return false;
    f = static_cast<float>(num) / static_cast<float>(den);
    return true;
}

// The point F / E of the way from `from` to `to`, each coordinate truncated.
ImagePoint AlongSide(const ImagePoint& from, const ImagePoint& to, float f, int e) {
    const float fe = static_cast<float>(e);
    return {SaturatingTrunc(static_cast<float>(static_cast<int64_t>(to.x) - from.x) * f / fe +
                            static_cast<float>(from.x)),
            SaturatingTrunc(f * static_cast<float>(static_cast<int64_t>(to.y) - from.y) / fe +
                            static_cast<float>(from.y))};
}

// Signed extents r and s of the far side beyond the near extent, measured along the
// dominant axis of P0P2.
void SignExtents(bool alongX, const ImagePoint& p1, const ImagePoint& p3, const ImagePoint& r,
                 const ImagePoint& s, int& rLen, int& sLen) {
    auto c = [alongX](const ImagePoint& p) { return alongX ? p.x : p.y; };
    if (c(r) < c(s)) {
        if (c(p1) > c(r)) rLen = -rLen;
        if (c(p3) < c(s)) sLen = -sLen;
    } else {
        if (c(p1) < c(r)) rLen = -rLen;
        if (c(p3) > c(s)) sLen = -sLen;
    }
}

// Position pos of total on from -> to: fraction pos w / (pos w + (total - pos) g).
bool PerspectiveStep(const ImagePoint& from, const ImagePoint& to, int w, int g, int pos,
                     int total, ImagePoint& out) {
    int64_t near, far;
    if (!CheckedMultiply(pos, w, near) || !CheckedMultiply(static_cast<int64_t>(total) - pos, g, far))
        return false;
    const int64_t den = near + far;
    if (den <= 0) return false;
    auto coordinate = [&](int start, int end) {
        const float offset = static_cast<float>(static_cast<int64_t>(end) - start) *
                             static_cast<float>(w) * static_cast<float>(pos) / static_cast<float>(den);
        return SaturatingTrunc(static_cast<float>(start) + offset);
    };
    out = {coordinate(from.x, to.x), coordinate(from.y, to.y)};
    return true;
}

}  // namespace

int PerspectiveSidePoints(int p0x, int p0y, int p1x, int p1y, int p2x, int p2y, int p3x, int p3y,
                          int n, int k, ImagePoint& a, ImagePoint& b) {
    const ImagePoint P0{p0x, p0y}, P1{p1x, p1y}, P2{p2x, p2y}, P3{p3x, p3y};
    const int e = Distance(P0, P1), e2 = Distance(P2, P3), w = Distance(P0, P2);
    if (e == 0 || e2 == 0) return -1;
    const ImagePoint normal{Shifted(p2y, 0, p0y), Shifted(p0x, 0, p2x)};
    const bool alongX = std::llabs(static_cast<int64_t>(p2y) - p0y) <
                        std::llabs(static_cast<int64_t>(p2x) - p0x);
    auto plus = [](const ImagePoint& p, const ImagePoint& d) {
        return ImagePoint{Shifted(p.x, d.x, 0), Shifted(p.y, d.y, 0)};
    };
    auto minus = [](const ImagePoint& p, const ImagePoint& d) {
        return ImagePoint{Shifted(p.x, 0, d.x), Shifted(p.y, 0, d.y)};
    };

    // A: the parallel to P0P2 through P1 meets P2P3 at Q; R and S project P0 and P2 on P1Q.
    const ImagePoint q = Intersect(P1, {Shifted(p1x, p2x, p0x), Shifted(p1y, p2y, p0y)}, P2, P3);
    const ImagePoint r = Intersect(P0, plus(P0, normal), P1, q);
    const ImagePoint s = Intersect(P2, plus(P2, normal), P1, q);
    if (q.x == 0 || r.x == 0 || s.x == 0) return -1;
    int rLen = Distance(r, P1), sLen = Distance(s, q);
    SignExtents(alongX, P1, P3, r, s, rLen, sLen);
    float f;
    if (!SideFraction(e, k, n, w, static_cast<int64_t>(rLen) + sLen, f)) return -1;
    const ImagePoint pointA = AlongSide(P0, P1, f, e);

    // B: the parallel to P0P2 through P3 meets P0P1 at Q2; R2 and S2 project P0 and P2 on P3Q2.
    const ImagePoint q2 = Intersect(P3, {Shifted(p3x, p0x, p2x), Shifted(p3y, p0y, p2y)}, P0, P1);
    const ImagePoint r2 = Intersect(P0, plus(P0, normal), P3, q2);
    const ImagePoint s2 = Intersect(P2, minus(P2, normal), P3, q2);
    if (q2.x == 0 || r2.x == 0 || s2.x == 0) return -1;
    int r2Len = Distance(r2, q2), s2Len = Distance(s2, P3);
    SignExtents(alongX, P1, P3, r2, s2, r2Len, s2Len);
    float f2;
    if (!SideFraction(e2, k, n, w, static_cast<int64_t>(r2Len) + s2Len, f2)) return -1;
    a = pointA;
    b = AlongSide(P2, P3, f2, e2);
    return 0;
}

ImagePoint PerspectivePointOnSide(int p0x, int p0y, int p1x, int p1y, int p2x, int p2y, int p3x,
                                  int p3y, int l, int m, int o) {
    const ImagePoint P0{p0x, p0y}, P1{p1x, p1y}, P2{p2x, p2y}, P3{p3x, p3y};
    const int w = Distance(P0, P2), e = Distance(P0, P1);

    // Column line through position m of o on P0 -> P1 (A) and on P2 -> P3 (B).
    ImagePoint A = P0, B = P2;
    if (m == o) {
        A = P1;
        B = P3;
    } else if (m != 0) {
        const ImagePoint q = Intersect(P1, {Shifted(p1x, p2x, p0x), Shifted(p1y, p2y, p0y)}, P2, P3);
        const ImagePoint q2 = Intersect(P3, {Shifted(p3x, p0x, p2x), Shifted(p3y, p0y, p2y)}, P0, P1);
        if (!PerspectiveStep(P0, P1, w, Distance(q, P1), m, o, A) ||
            !PerspectiveStep(P2, P3, w, Distance(q2, P3), m, o, B))
            return {};
    }
    // Row line through position l of o on P0 -> P2 (C) and on P1 -> P3 (D).
    ImagePoint C = P0, D = P1;
    if (l == o) {
        C = P2;
        D = P3;
    } else if (l != 0) {
        const ImagePoint q3 = Intersect(P2, {Shifted(p2x, p1x, p0x), Shifted(p2y, p1y, p0y)}, P1, P3);
        const ImagePoint q4 = Intersect(P3, {Shifted(p3x, p0x, p1x), Shifted(p3y, p0y, p1y)}, P0, P2);
        if (!PerspectiveStep(P0, P2, e, Distance(q3, P2), l, o, C) ||
            !PerspectiveStep(P1, P3, e, Distance(q4, P3), l, o, D))
            return {};
    }
    return Intersect(A, B, C, D);
}

}  // namespace vistrel
