/*
 * Finds a symbol's version in two independent ways. The estimate turns finder centre distances
 * into modules, using the finders' own side-midpoint distances as the scale, and solves 4v + 10
 * for v. The reading path lays 18 sampling points beside a finder, thresholds the grey values into
 * a word and accepts a close entry of QrVersionCodes. Both paths take their geometry from ctx.Qr,
 * so its centres and corner sets must be filled first. The estimate returns a version, while the
 * block readers return a size in modules.
 */
#include "symbologies/qr/decode/qr_version.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

namespace {

int Distance(ImagePoint a, ImagePoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

// Centre distance in modules: centre distance x 6 over the mean finder extent (6 modules).
float ModulesBetween(ImagePoint a, ImagePoint b, int extentA, int extentB) {
    const float mean = (static_cast<float>(extentA) + static_cast<float>(extentB)) * 0.5f;
    // The 0 returned here lies below the accepted range, so on its own it ends as -1 in
    // QrFinderDistanceModules.
    if (mean <= 0.0f) return 0.0f;
    return static_cast<float>(Distance(a, b)) * 6.0f / mean;
}

ImagePoint Toward(ImagePoint p, ImagePoint q) {  // p moved one module pitch toward q
    return ImagePoint{p.x - (p.x - q.x) / 6, p.y - (p.y - q.y) / 6};
}

}  // namespace

int QrFinderDistanceModules(EngineContext& ctx, const ImagePoint centres[3],
                            const QrFinderCornerSet& corner, const QrFinderCornerSet& bottomLeft,
                            const QrFinderCornerSet& topRight) {
    const uint8_t* present = ctx.Qr.QrFinderPresence;
    float f = 0.0f, g = 0.0f;
    // An absent finder leaves its distance at 0, and the layout below decides which distances
    // count.
    if (present[0] && present[1])
        f = ModulesBetween(centres[0], centres[1],
                           Distance(corner.Midpoints[0], corner.Midpoints[2]),
                           Distance(bottomLeft.Midpoints[0], bottomLeft.Midpoints[2]));
    if (present[0] && present[2])
        g = ModulesBetween(centres[0], centres[2],
                           Distance(corner.Midpoints[1], corner.Midpoints[3]),
                           Distance(topRight.Midpoints[1], topRight.Midpoints[3]));
    float d;
    switch (ctx.Qr.QrCandidateLayout) {
        case 0:
            // Truncation means the distances must differ by at least 4 modules before the smaller
            // one is taken: 34 and 37.9 are averaged, 34 and 38 give 34.
            d = std::fabs(std::trunc(f - g)) > 3.0f ? std::fmin(f, g) : (f + g) * 0.5f;
            break;
        case 1: d = (f + g) * 0.5f; break;
        case 2: d = g; break;
        case 3: d = f; break;
        default: return -1;
    }
    // The limits map to the end versions: 12 / 4 - 2 = 1, and just under 172 gives 40. Written as
    // a negation, the test also rejects NaN.
    if (!(d >= 12.0f && d < 172.0f)) return -1;
    // d is the centre distance, 4v + 10 modules: d / 4 - 2 = v + 0.5.
    return static_cast<int>(d * 0.25f - 2.0f);
}

int QrVersionFromFinders(EngineContext& ctx) {
    const QrWorkArea& qr = ctx.Qr;
    const QrFinderCornerSet* sets = qr.QrFinderCornerSets.Sets;
    return QrFinderDistanceModules(ctx, qr.QrOrderedCentres, sets[0], sets[1], sets[2]);
}

void QrVersionBlockPoints(const ImagePoint frame[4], int xs[18], int ys[18]) {
    const ImagePoint a = frame[0], b = frame[1], c = frame[2], d = frame[3];
    const ImagePoint s{(a.x - b.x) / 6, (a.y - b.y) / 6};  // one module away from the finder
    const ImagePoint t{(d.x - c.x) / 6, (d.y - c.y) / 6};
    for (int k = 0; k < 3; ++k) {
        // Steps 4, 3 and 2 are the block's three lines, the farthest first; step 1 is the light
        // separator next to the finder.
        const int steps = 4 - k;
        int px[6], py[6];
        PointsBetween(a.x + steps * s.x, a.y + steps * s.y, d.x + steps * t.x, d.y + steps * t.y, 6,
                      px, py);
        for (int r = 0; r < 6; ++r) {
            xs[3 * r + k] = px[r];
            ys[3 * r + k] = py[r];
        }
    }
}

int QrReadVersionBits(EngineContext& ctx, const int xs[18], const int ys[18], int threshold) {
    int word = 0;
    for (int i = 17; i >= 0; --i)
        word = (word << 1) | (GreyAtSubpixel(ctx, xs[i], ys[i]) <= threshold);
    return word;
}

int QrMatchVersionCode(int word, int& errors) {
    errors = 18;
    for (const auto& entry : QrVersionCodes) {
        int diff = (entry[1] ^ word) & 0x3FFFF;
        // Each pass clears the lowest set bit, so the loop runs once per differing bit: 1100,
        // 1000, 0 counts two.
        for (errors = 0; diff; diff &= diff - 1) ++errors;
        if (errors < 4) return entry[0];
    }
    return -1;
}

int QrReadVersionInfo(EngineContext& ctx, int estimatedSize) {
    int e1 = 0, e2 = 0;
    const int size1 = QrReadVersionBlock(ctx, kVersionBlockTopRight, e1);
    const int size2 = QrReadVersionBlock(ctx, kVersionBlockBottomLeft, e2);
    if (size1 == 0 && size2 == 0) return estimatedSize;
    // A block without a match has at least 4 errors and a matched one at most 3, so the 0 of a
    // failed block is not chosen here. A tie takes the bottom-left block.
    return e1 < e2 ? size1 : size2;
}

int QrReadVersionBlock(EngineContext& ctx, int block, int& errors) {
    const bool topRight = block == kVersionBlockTopRight;
    const QrFinderCornerSet& set = ctx.Qr.QrFinderCornerSets.Sets[topRight ? 2 : 1];
    const ImagePoint* c = set.Corners;
    // Block 1 lies left of the top-right finder, block 2 above the bottom-left finder.
    ImagePoint frame[4] = {c[0], c[1], Toward(c[2], c[1]), Toward(c[3], c[0])};
    // The bottom-left block lies across a different side, so corners 1 and 3 swap roles and the
    // outward step runs from c[3] to c[0].
    if (!topRight) {
        frame[1] = c[3];
        frame[2] = Toward(c[2], c[3]);
        frame[3] = Toward(c[1], c[0]);
    }
    int xs[18], ys[18];
    QrVersionBlockPoints(frame, xs, ys);
    const int version = QrMatchVersionCode(QrReadVersionBits(ctx, xs, ys, set.Threshold), errors);
    return version < 0 ? 0 : 4 * version + 17;
}

}  // namespace vistrel
