// Alignment lines of a bent two-finder symbol: each pattern predicted on the traced border
// moved onto the alignment line, stepping from one located pattern to the next; patterns
// that stay unfound are filled from the timing pattern along the curve, and the first and
// last lines of a diagonal pair complete each other.
#include "symbologies/qr/curvature/qr_pair_curves.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

constexpr float kRatio = 1.0f;
constexpr int kMaxTimingWidths = 177;  // a profile with more elements is not a timing pattern

QrGridPoint& At(EngineContext& ctx, int r, int c) { return ctx.Qr.QrAlignmentPoints[r][c]; }
ImagePoint Pt(const QrGridPoint& g) { return ImagePoint{g.x, g.y}; }

// Grid point k places from the start of an alignment line, which runs from (row, column) by
// (dr, dc) per place.
struct LineWalk {
    int row, column, dr, dc;
    QrGridPoint& At(EngineContext& ctx, int k) const {
        return ctx.Qr.QrAlignmentPoints[row + k * dr][column + k * dc];
    }
};

// The prediction moved onto the curve along its free coordinate; a prediction outside the
// image ((0, 0)) stays outside, so that its search reports no threshold.
ImagePoint OntoCurve(const EngineContext& ctx, ImagePoint p, const QuadCurve& curve) {
    if (p.x == 0 && p.y == 0) return p;
    return EvalQuadratic(ctx, p.x, p.y, curve);
}

// Locates the pattern near the prediction into g: the prediction first, then the centre
// found and the status.
int LocateInto(EngineContext& ctx, QrGridPoint& g, ImagePoint prediction, int module, ImagePoint from) {
    g.x = prediction.x;
    g.y = prediction.y;
    const float angle = QrLineAngle(from.x, from.y, prediction.x, prediction.y);
    g.Status = QrLocateAlignment(ctx, prediction, module, angle, kRatio, g.x, g.y, 1);
    return g.Status;
}

// Fills the patterns after A0 (place `located` of the line) that the steps did not locate,
// from the timing pattern along the moved curve up to the end prediction E. `first` is the
// module count from A0 to the next pattern. Returns the line's result.
int TimingFill(EngineContext& ctx, const LineWalk& line, int located, int first, ImagePoint e,
               const QuadCurve& curve, int sixModules, int result) {
    const int L = ctx.Qr.AlignmentLineCount, d = ctx.Qr.AlignmentSpacing;
    const ImagePoint a0 = Pt(line.At(ctx, located));
    if (SampleCurveChecked(ctx, a0.x, a0.y, e.x, e.y, curve) == 0) return result;
    int w[kMaxTimingWidths + 1];
    const int n = ScanLineEdges(ctx, 9, w, kMaxTimingWidths + 1);
    if (n < first || n > kMaxTimingWidths) return result;

    // Module centres in 1/16 sample from A0: the first light module, then a dark and a light
    // module per pair of widths while each pair stays near the one before.
    int p[kMaxTimingWidths];
    int r = sixModules / 6;
    int s = w[0] - 16;
    p[0] = 2 * s / 3;
    if (2 * p[0] < 60 * r / 100 || 2 * p[0] > 145 * r / 100) return result;
    int o = 0;
    for (int i = 1; i <= (n - 1) / 2; ++i) {
        const int b = w[2 * i - 1] + w[2 * i];
        if (r < 77 * b / 100 || r > 13 * b / 10) break;
        p[2 * i - 1] = s + (w[2 * i - 1] + 1) / 2;
        p[2 * i] = s + w[2 * i - 1] + (w[2 * i] + 1) / 2;
        s += b;
        r = b;
        o = 2 * i;
    }

    // The following patterns' centres on the curve, every d modules from the first.
    const bool alongX = curve.axis == kCurveAxisX;
    const int from = alongX ? a0.x : a0.y, to = alongX ? e.x : e.y;
    const int sign = to < from ? -1 : 1;
    ImagePoint found[kQrGridLines];
    int q = 0;
    for (int k = first - 1; k <= o && q < L - 4 && d > 0; k += d) {
        const int v = ClampToInt(int64_t{from} + sign * 2 * int64_t{p[k]});
        found[q++] = alongX ? EvalQuadratic(ctx, v, 0, curve) : EvalQuadratic(ctx, 0, v, curve);
    }
    if (q == 0) return result;
    result = q >= L - 4 ? 0 : -1;
    for (int j = 0, k = located + 1; j < q && k <= L - 3; ++j, ++k) {
        QrGridPoint& g = line.At(ctx, k);
        if (g.Status == 0) continue;
        g = QrGridPoint{found[j].x, found[j].y, 0};
    }
    return result;
}

// The first alignment line of an edge-model type: its walk from S, the point B behind S
// and the point C across, the modules G from S to the first pattern.
struct EdgeModelFrame {
    LineWalk line;
    ImagePoint b, c;
    int g;
};

EdgeModelFrame FrameOf(EngineContext& ctx, int type) {
    const int L = ctx.Qr.AlignmentLineCount;
    const int first = ctx.Qr.AlignmentSpacings[0], d = ctx.Qr.AlignmentSpacing;
    switch (type) {
        case 0: return {{1, 1, 0, 1}, Pt(At(ctx, 1, 0)), Pt(At(ctx, 0, 1)), first};
        case 1: return {{1, 1, 1, 0}, Pt(At(ctx, 0, 1)), Pt(At(ctx, 1, 0)), first};
        case 2: return {{1, L - 2, 0, -1}, Pt(At(ctx, 1, L - 1)), Pt(At(ctx, 0, L - 2)), d};
        default: return {{L - 2, 1, -1, 0}, Pt(At(ctx, L - 1, 1)), Pt(At(ctx, L - 2, 0)), d};
    }
}

bool GridUsable(const EngineContext& ctx) {
    const int L = ctx.Qr.AlignmentLineCount;
    return L >= 5 && L <= kQrGridLines && ctx.Qr.AlignmentSpacing > 0 && ctx.Qr.AlignmentSpacings[0] > 0;
}

}  // namespace

ImagePoint ExtrapolateBeyond(const EngineContext& ctx, ImagePoint a, ImagePoint b, int e, int f) {
    if (f == 0) return ImagePoint{};
    const ImagePoint p{ClampToInt(a.x + int64_t{e} * (int64_t{a.x} - b.x) / f),
                       ClampToInt(a.y + int64_t{e} * (int64_t{a.y} - b.y) / f)};
    return PtInsideLimits(ctx, p) ? p : ImagePoint{};
}

int QrEdgeModel(EngineContext& ctx, const QuadCurve& border, int type) {
    if (type < 0 || type > 3 || !GridUsable(ctx)) return -2;
    const int L = ctx.Qr.AlignmentLineCount, d = ctx.Qr.AlignmentSpacing;
    const EdgeModelFrame f = FrameOf(ctx, type);
    const ImagePoint s = Pt(f.line.At(ctx, 0));
    QuadCurve curve;
    QuadraticThroughPoint(border, curve, s.x - f.c.x, s.y - f.c.y);

    // Six modules behind S and six across it; the module size averages both unless the
    // one across is the shorter.
    const int q6 = PtDistance(s, f.b), p6 = PtDistance(s, f.c);
    const bool average = p6 >= q6;
    const int t = average ? (p6 + q6) / 2 : q6;

    int result = 0, located = 0;
    ImagePoint prediction = OntoCurve(ctx, ExtrapolateBeyond(ctx, s, f.b, t * f.g, 6 * q6), curve);
    int status = LocateInto(ctx, f.line.At(ctx, 1), prediction, t / 6, s);
    if (status == kAlignmentNoThreshold) return -2;
    if (status == kAlignmentNotFound) result = -1;
    else located = 1;

    // Each following pattern d modules beyond the last one, from the two before it.
    ImagePoint end{};
    for (int j = 0;; ++j) {
        const ImagePoint cur = Pt(f.line.At(ctx, j + 1)), prev = Pt(f.line.At(ctx, j));
        const int dist = PtDistance(cur, prev);
        int m = dist / (j == 0 ? f.g : d);
        if (average) m = (m + p6 / 6) / 2;
        prediction = j == 0 ? ExtrapolateBeyond(ctx, cur, prev, m * d, dist)
                            : ExtrapolateBeyond(ctx, cur, prev, m, dist / d);
        prediction = OntoCurve(ctx, prediction, curve);
        if (j == L - 5) {
            end = prediction;
            break;
        }
        status = LocateInto(ctx, f.line.At(ctx, j + 2), prediction, m, cur);
        if (status == kAlignmentNoThreshold) return -2;
        if (status == kAlignmentNotFound) result = -1;
        else located = j + 2;
    }
    if (located == L - 4) return result;
    return TimingFill(ctx, f.line, located, located > 0 ? d : f.g, end, curve, t, result);
}

int QrEdgeModel2(EngineContext& ctx, const QuadCurve& border, int flag) {
    if (!GridUsable(ctx)) return -2;
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount, d = qr.AlignmentSpacing, first = qr.AlignmentSpacings[0];
    // Points by grid index along the last line and along its reference, the first line.
    auto point = [&](int i) -> QrGridPoint& { return flag == 0 ? At(ctx, L - 2, i) : At(ctx, i, L - 2); };
    auto reference = [&](int i) -> QrGridPoint& { return flag == 0 ? At(ctx, 1, i) : At(ctx, i, 1); };
    const ImagePoint s = Pt(point(1));
    const ImagePoint b = Pt(flag == 0 ? At(ctx, L - 2, 0) : At(ctx, 0, L - 2));
    const ImagePoint c = Pt(flag == 0 ? At(ctx, L - 1, 1) : At(ctx, 1, L - 1));
    const ImagePoint referenceBorder = Pt(flag == 0 ? At(ctx, 1, 0) : At(ctx, 0, 1));
    QuadCurve curve;
    QuadraticThroughPoint(border, curve, s.x - c.x, s.y - c.y);
    const int j6 = PtDistance(s, b), i6 = PtDistance(s, c);
    const bool average = i6 >= j6;
    const int k6 = average ? (i6 + j6) / 2 : j6;

    int result = 0;
    ImagePoint prediction;
    int module;
    if (reference(2).Status != 0 || At(ctx, 1, 1).Status != 0) {
        prediction = ExtrapolateBeyond(ctx, s, b, k6 * first, 6 * j6);
        module = k6 / 6;
    } else {
        const int r1 = PtDistance(Pt(At(ctx, 1, 1)), Pt(reference(2)));
        const int r0 = PtDistance(Pt(At(ctx, 1, 1)), referenceBorder);
        prediction = ExtrapolateBeyond(ctx, s, b, r1, r0);
        module = (6 * r1 / first) / 6;
    }
    int status = LocateInto(ctx, point(2), OntoCurve(ctx, prediction, curve), module, s);
    if (status == kAlignmentNoThreshold) return -2;
    if (status == kAlignmentNotFound) result = -1;

    for (int i = 3; i <= L - 2; ++i) {
        const ImagePoint cur = Pt(point(i - 1)), prev = Pt(point(i - 2));
        if (reference(i).Status != 0) {
            const int dist = PtDistance(cur, prev);
            module = dist / (i == 3 ? first : d);
            if (average) module = (module + i6 / 6) / 2;
            prediction = i == 3 ? ExtrapolateBeyond(ctx, cur, prev, module * d, dist)
                                : ExtrapolateBeyond(ctx, cur, prev, module, dist / d);
        } else {
            // The reference line's spacing carried over.
            const int r1 = PtDistance(Pt(reference(i)), Pt(reference(i - 1)));
            const int r0 = PtDistance(Pt(reference(i - 1)), Pt(reference(i - 2)));
            prediction = ExtrapolateBeyond(ctx, cur, prev, r1, r0);
            module = r1 / d;
        }
        status = LocateInto(ctx, point(i), OntoCurve(ctx, prediction, curve), module, cur);
        if (status == kAlignmentNoThreshold) return -2;
        if (status == kAlignmentNotFound) result = -1;
    }
    return result;
}

void QrEdgeModel3(EngineContext& ctx, int flag, int firstResult, int lastResult, const QuadCurve& first,
                  const QuadCurve& last) {
    QrWorkArea& qr = ctx.Qr;
    const int L = qr.AlignmentLineCount;
    if (L < 5 || L > kQrGridLines) return;
    // Point i of the first line (line 1) or of the last (line L - 2).
    auto onLine = [&](bool firstLine, int i) -> QrGridPoint& {
        const int k = firstLine ? 1 : L - 2;
        return flag == 1 ? At(ctx, k, i) : At(ctx, i, k);
    };
    // Completes the points of one line not located from their located counterparts on the
    // other, along the curve moved onto the line.
    auto complete = [&](bool firstLine, const QuadCurve& moved) {
        const bool alongX = moved.axis == kCurveAxisX;
        auto u = [&](int i) { return alongX ? onLine(firstLine, i).x : onLine(firstLine, i).y; };
        auto c = [&](int i) { return alongX ? onLine(!firstLine, i).x : onLine(!firstLine, i).y; };
        for (int i = 2; i <= L - 3; ++i) {
            QrGridPoint& g = onLine(firstLine, i);
            if (g.Status != -1 || onLine(!firstLine, i).Status != 0) continue;
            const QrGridPoint saved = g;
            const int spacing = qr.AlignmentSpacings[i - 2];
            const float dx = static_cast<float>(int64_t{onLine(!firstLine, i).x} - onLine(!firstLine, i - 1).x);
            const float dy = static_cast<float>(int64_t{onLine(!firstLine, i).y} - onLine(!firstLine, i - 1).y);
            const int module = spacing == 0 ? 0 : SaturatingTrunc(std::sqrt(dx * dx + dy * dy) / spacing);
            const int64_t divisor = int64_t{c(i - 1)} - c(i - 2);
            const int64_t v = divisor == 0
                                  ? u(i - 1)
                                  : u(i - 1) + (int64_t{u(i - 1)} - u(i - 2)) * (int64_t{c(i)} - c(i - 1)) / divisor;
            const int vi = ClampToInt(v);
            const ImagePoint prediction = alongX ? EvalQuadratic(ctx, vi, 0, moved) : EvalQuadratic(ctx, 0, vi, moved);
            if (LocateInto(ctx, g, prediction, module, Pt(onLine(firstLine, i - 1))) == kAlignmentNoThreshold)
                g = saved;
        }
    };
    if (firstResult == -1) {
        const ImagePoint to = Pt(flag == 1 ? At(ctx, 1, L - 2) : At(ctx, L - 2, 1));
        const ImagePoint from = Pt(flag == 1 ? At(ctx, 0, L - 2) : At(ctx, L - 2, 0));
        QuadCurve moved;
        QuadraticThroughPoint(first, moved, to.x - from.x, to.y - from.y);
        complete(true, moved);
    }
    if (lastResult == -1) {
        const ImagePoint to = Pt(flag == 1 ? At(ctx, L - 2, 1) : At(ctx, 1, L - 2));
        const ImagePoint from = Pt(flag == 1 ? At(ctx, L - 1, 1) : At(ctx, 1, L - 1));
        QuadCurve moved;
        QuadraticThroughPoint(last, moved, to.x - from.x, to.y - from.y);
        complete(false, moved);
    }
}

}  // namespace vistrel
