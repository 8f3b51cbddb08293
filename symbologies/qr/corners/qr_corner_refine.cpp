/*
 * Moves the constructed fourth corner in ctx.Qr a pixel at a time towards dark pixels, in 1/32 px
 * throughout. An entry already in a dark area is only centred; others go through an inward walk,
 * an outward walk if the flag calls for it, a test of the positions outside the symbol, a settling
 * walk and the centring. The inward and outward walks jump through grid.Points, so their grid has
 * to be placed just before them. QrRefineUnsettled outlives the call and changes the route of a
 * later refinement.
 */
#include "symbologies/qr/corners/qr_corner_refine.h"

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// One-pixel moves of the codes 1..8 (north first, clockwise), in 1/32 px.
constexpr int kMoveX[9] = {0, 0, 32, 32, 32, 0, -32, -32, -32};
constexpr int kMoveY[9] = {0, -32, -32, 0, 32, 32, 32, 0, -32};
constexpr int kWalkPasses = 7;  // the seventh pass resolves the codes of the fifth and sixth
constexpr int kMaxRebases = 5;  // the fifth re-base of the behind grid fails
constexpr int kBlobWalk = 21;   // pixels a blob-centre walk may go

// What becomes of a walk's point: Check passes it to the next stage, Fail drops it for the entry
// point, Store keeps it but raises QrRefineUnsettled.
enum class WalkEnd { Check, Fail, Store };

bool NearBorder(const EngineContext& ctx, int x, int y) {
    return x < 32 || y < 32 || (x >> 5) > ctx.Geometry.ImageWidth - 2 ||
           (y >> 5) > ctx.Geometry.ImageHeight - 2;
}

bool DarkPixel(const EngineContext& ctx, int px, int py) {
    return GreyAt(ctx, px, py) <= ctx.Qr.QrRefineThreshold;
}

// Codes outside 1..8 leave the point alone, so callers may pass an area code or the initial last =
// 0 untested.
void Move(ImagePoint& p, int code, int pixels = 1) {
    if (code < 1 || code > 8) return;
    p.x += kMoveX[code] * pixels;
    p.y += kMoveY[code] * pixels;
}

// The single move that settles two alternating codes of the fifth and sixth pass; -1 none.
int ResolvedMove(int r4, int r5) {
    struct Pair {
        int first, second, move;
    };
    // Code 1 (north) in pass 5 and 5 (south) in pass 6 bring the point back to where it was; the
    // table answers 1, so it ends one pixel north. An unlisted pair, such as two light-area codes,
    // fails the walk.
    static constexpr Pair kPairs[] = {{1, 5, 1}, {2, 6, 8}, {3, 7, 3}, {3, 8, 4}, {4, 8, 4},
                                      {5, 1, 5}, {6, 2, 6}, {7, 3, 7}, {8, 4, 4}};
    for (const Pair& p : kPairs)
        if (p.first == r4 && p.second == r5) return p.move;
    return -1;
}

// Steps from (px, py) by (dx, dy) to the first light pixel; false when the walk leaves the
// image or goes beyond kBlobWalk pixels.
bool WalkToLight(const EngineContext& ctx, int px, int py, int dx, int dy, int& end) {
    const ImageGeometry& g = ctx.Geometry;
    // Step 0 is tested too, so a light start pixel is its own end; a light pixel exactly 21 steps
    // away still counts.
    for (int s = 0; s <= kBlobWalk; ++s) {
        const int x = px + s * dx, y = py + s * dy;
        if (x < 0 || y < 0 || x >= g.ImageWidth || y >= g.ImageHeight) return false;
        if (!DarkPixel(ctx, x, y)) {
            end = dx != 0 ? x : y;
            return true;
        }
    }
    return false;
}

// Walk one: from inward grid point 0, follow the codes; light areas jump through the inward
// grid points.
WalkEnd WalkInward(const EngineContext& ctx, const CornerRefineGrid& grid, ImagePoint& cur) {
    // The first jump lands on Points[0], the walk's own start, and later ones further in. Six
    // passes read at most Points[5], within the nine.
    int jumps = 0, r4 = -2, r5 = -2;
    for (int pass = 1;; ++pass) {
        if (pass == kWalkPasses) {
            const int m = ResolvedMove(r4, r5);
            if (m < 0) return WalkEnd::Fail;
            Move(cur, m);
            return WalkEnd::Check;
        }
        const int b = QrDarkMoveCode(ctx, cur.x, cur.y);
        if (pass == 5) r4 = b;
        if (pass == 6) r5 = b;
        if (b == kMoveDarkArea) return WalkEnd::Check;
        if (b < 0) return WalkEnd::Fail;
        if (b == kMoveLightArea) cur = grid.Points[jumps++];
        else Move(cur, b);
    }
}

// Walk two: at most four passes from cur through the outward grid; true when it reached a
// dark area.
bool WalkOutward(const EngineContext& ctx, const CornerRefineGrid& grid, ImagePoint& cur) {
    // A move made by the fourth pass is not tested again, so a dark area reached only by that move
    // still ends in false.
    int jumps = 0;
    for (int pass = 1; pass <= 4; ++pass) {
        const int b = QrDarkMoveCode(ctx, cur.x, cur.y);
        if (b == kMoveDarkArea) return true;
        if (b < 0) return false;
        if (b == kMoveLightArea) cur = grid.Points[jumps++];
        else Move(cur, b);
    }
    return false;
}

// Walk three, the settling walk: Check here means "go on to the blob centre"; Store keeps
// the point reached, unsettled.
WalkEnd WalkSettle(const EngineContext& ctx, ImagePoint& cur) {
    int r4 = -2, r5 = -2, last = 0;
    for (int pass = 1;; ++pass) {
        if (pass == kWalkPasses) {
            const int m = ResolvedMove(r4, r5);
            if (m < 0) return WalkEnd::Fail;
            Move(cur, m);
            return WalkEnd::Check;
        }
        const int b = QrDarkMoveCode(ctx, cur.x, cur.y);
        if (pass == 5) r4 = b;
        if (pass == 6) r5 = b;
        if (b == kMoveDarkArea) return WalkEnd::Check;
        if (b < 0) return WalkEnd::Store;
        if (b == kMoveLightArea) {
            // A light area after a move carries the point two more pixels the same way; on the
            // first pass last is 0 and the point stays.
            Move(cur, last, 2);
            return WalkEnd::Check;
        }
        Move(cur, b);
        last = b;
    }
}

// Module vector (d x 8) / 60 per coordinate, truncating.
float ModuleComponent(int d) { return static_cast<float>((int64_t{d} * 8) / 60); }

}  // namespace

int QrDarkCount3x3(const EngineContext& ctx, int x, int y) {
    if (NearBorder(ctx, x, y)) return -1;
    const int px = x >> 5, py = y >> 5;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) n += DarkPixel(ctx, px + dx, py + dy);
    return n;
}

int QrDarkMoveCode(const EngineContext& ctx, int x, int y) {
    if (NearBorder(ctx, x, y)) return -1;
    const int px = x >> 5, py = y >> 5;
    // Neighbours row by row: TL T TR / L C R / BL B BR.
    int g[9];
    bool d[9];
    int n = 0;
    for (int k = 0; k < 9; ++k) {
        g[k] = GreyAt(ctx, px + k % 3 - 1, py + k / 3 - 1);
        d[k] = g[k] <= ctx.Qr.QrRefineThreshold;
        n += d[k];
    }
    const int TL = g[0], T = g[1], TR = g[2], L = g[3], R = g[5], BL = g[6], B = g[7], BR = g[8];
    const bool dTL = d[0], dT = d[1], dTR = d[2], dL = d[3], dR = d[5], dBL = d[6], dB = d[7],
               dBR = d[8];
    if (n == 0) return kMoveLightArea;
    if (n >= 7) return kMoveDarkArea;
    // One to three dark pixels: step towards the first dark corner found, along its darker side.
    // With TL dark, T + TR = 260 against L + BL = 300 gives 1 (north), the reverse gives 7 (west),
    // and equal sums give the diagonal 8.
    if (n <= 3) {
        if (dTL) return T + TR < L + BL ? 1 : (L + BL < T + TR ? 7 : 8);
        if (dTR) return TL + T < R + BR ? 1 : (R + BR < TL + T ? 3 : 2);
        if (dBL) return TL + L < B + BR ? 7 : (B + BR < TL + L ? 5 : 6);
        if (dBR) return TR + R < BL + B ? 3 : (BL + B < TR + R ? 5 : 4);
        if (dT) return 1;
        if (dL) return 7;
        if (dR) return 3;
        if (dB) return 5;
        // Only the centre pixel is dark here, which is treated as a light area.
        return kMoveLightArea;
    }
    // Four to six dark pixels: step away from the first light corner, towards the darker of the
    // two corners beside it. With TL light, BL = 40 and TR = 90 give 5 (south).
    if (!dTL) return BL < TR ? 5 : (TR < BL ? 3 : 4);
    if (!dTR) return BR < TL ? 5 : (TL < BR ? 7 : 6);
    if (!dBL) return BR < TL ? 3 : (TL < BR ? 1 : 2);
    if (!dBR || !dT) {
        if (dBR) return 5;
        return BL < TR ? 7 : (TR < BL ? 1 : 8);
    }
    if (!dL) return 3;
    if (!dR) return 7;
    if (!dB) return 1;
    return kMoveLightArea;
}

void QrBehindGridOffsets(CornerRefineGrid& grid) {
    // Rows accumulate u1 in floats; columns add the integer part of u2.
    const int u2x = SaturatingTrunc(grid.U2x), u2y = SaturatingTrunc(grid.U2y);
    // u1 and u2 point into the symbol, so the grid starts two modules outside it. With u1 = (0,
    // -96) and u2 = (-96, 0) the first offset is (192, 192) and index 8 comes out as (0, 0), the
    // base point itself.
    float rowX = -2 * grid.U1x - 2 * grid.U2x, rowY = -2 * grid.U1y - 2 * grid.U2y;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            grid.Behind[3 * r + k] = {SaturatingTrunc(rowX + static_cast<float>(k * u2x)),
                                      SaturatingTrunc(rowY + static_cast<float>(k * u2y))};
        rowX += grid.U1x;
        rowY += grid.U1y;
    }
}

void QrPlaceBehindGrid(CornerRefineGrid& grid, int x, int y) {
    for (int k = 0; k < 9; ++k) grid.Points[k] = {x + grid.Behind[k].x, y + grid.Behind[k].y};
}

namespace {

void PlaceGrid(CornerRefineGrid& grid, int x, int y, float sign) {
    // Multiples of u1 and u2 from near to far, so successive jumps of a walk go further from its
    // start.
    static constexpr int kOrder[9][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2},
                                         {2, 0}, {1, 2}, {2, 1}, {2, 2}};
    for (int k = 0; k < 9; ++k) {
        const float i = sign * static_cast<float>(kOrder[k][0]);
        const float j = sign * static_cast<float>(kOrder[k][1]);
        grid.Points[k] = {SaturatingTrunc(x + i * grid.U1x + j * grid.U2x),
                          SaturatingTrunc(y + i * grid.U1y + j * grid.U2y)};
    }
}

}  // namespace

void QrInwardGrid(CornerRefineGrid& grid, int x, int y) { PlaceGrid(grid, x, y, 1.0f); }

void QrOutwardGrid(CornerRefineGrid& grid, int x, int y) { PlaceGrid(grid, x, y, -1.0f); }

int QrTestGridNeighbours(const EngineContext& ctx, CornerRefineGrid& grid, int x, int y,
                         ImagePoint& out) {
    QrPlaceBehindGrid(grid, x, y);
    int rebases = 0;
    // Index 8 is the base point and is not tested. A position with a dark pixel around it, or one
    // near the border (-1), becomes the new base, and the tests start again from index 0.
    for (int p = 0; p < 8; ++p) {
        if (QrDarkCount3x3(ctx, grid.Points[p].x, grid.Points[p].y) == 0) continue;
        if (++rebases == kMaxRebases) {
            out = {x, y};
            return -1;
        }
        const ImagePoint base = grid.Points[p];
        QrPlaceBehindGrid(grid, base.x, base.y);
        p = -1;
    }
    out = grid.Points[8];
    return 0;
}

int QrWalkToBlobCentre(const EngineContext& ctx, int x, int y, ImagePoint& out) {
    const int px = x >> 5, py = y >> 5;
    int r, l, d, u;
    if (!WalkToLight(ctx, px, py, 1, 0, r) || !WalkToLight(ctx, px, py, -1, 0, l)) return -1;
    const int cx = (r + l) / 2;
    if (!WalkToLight(ctx, cx, py, 0, 1, d) || !WalkToLight(ctx, cx, py, 0, -1, u)) return -1;
    const int cy = (d + u) / 2;
    if (!WalkToLight(ctx, cx, cy, 1, 0, r) || !WalkToLight(ctx, cx, cy, -1, 0, l)) return -1;
    // r and l are the light pixels on either side; 16 (r + l) is 32 times their mean, and 15 leads
    // to the middle of a pixel. With l = 6 and r = 13 the dark pixels are 7 to 12, x2 = 319 and x2
    // >> 5 = 9.
    const int x2 = (r + l) * 16 + 15;
    if (!WalkToLight(ctx, x2 >> 5, cy, 0, 1, d) || !WalkToLight(ctx, x2 >> 5, cy, 0, -1, u))
        return -1;
    out = {x2, (d + u) * 16 + 15};
    return 0;
}

int QrRefinePoint(EngineContext& ctx, int source) {
    QrWorkArea& qr = ctx.Qr;
    ImagePoint& corner = qr.QrFinderCornerSets.FourthCorner;
    const ImagePoint entry = corner;
    const int64_t maxX = (int64_t{ctx.Geometry.ImageWidth} - 1) * 32;
    const int64_t maxY = (int64_t{ctx.Geometry.ImageHeight} - 1) * 32;
    // At these limits a one-pixel move still lands inside the image (42 - 32 = 10). Points nearer
    // the border return with the corner and the flag unchanged.
    if (entry.x < 42 || entry.x > maxX - 10 || entry.y < 42 || entry.y > maxY - 10) return -1;

    const QrFinderCornerSet& f = qr.QrFinderCornerSets.Sets[0];
    CornerRefineGrid grid;
    const ImagePoint a = source == 1 ? f.Corners[1] : f.Midpoints[0];
    const ImagePoint b = source == 1 ? f.Corners[2] : f.Midpoints[2];
    const ImagePoint c = source == 1 ? f.Corners[3] : f.Midpoints[3];
    const ImagePoint e = source == 1 ? f.Corners[2] : f.Midpoints[1];
    grid.U1x = ModuleComponent(a.x - b.x);
    grid.U1y = ModuleComponent(a.y - b.y);
    grid.U2x = ModuleComponent(c.x - e.x);
    grid.U2y = ModuleComponent(c.y - e.y);
    QrBehindGridOffsets(grid);

    ImagePoint p = entry;
    bool fail = false;
    const int x0 = QrDarkMoveCode(ctx, p.x, p.y);
    // The entry is on dark already: the grid walks are skipped, QrRefineUnsettled keeps its value,
    // and a failed centring leaves the point where it was.
    if (x0 == kMoveDarkArea && QrDarkCount3x3(ctx, p.x, p.y) > 2) {
        ImagePoint centre;
        if (QrWalkToBlobCentre(ctx, p.x, p.y, centre) == 0) p = centre;
        corner = p;
        return 0;
    }
    if (x0 < 0) {
        fail = true;
    } else {
        ImagePoint cur = p;
        Move(cur, x0);
        QrInwardGrid(grid, cur.x, cur.y);
        cur = grid.Points[0];
        WalkEnd end = WalkInward(ctx, grid, cur);
        // An earlier refinement that left the flag raised sends this one outward first.
        if (end == WalkEnd::Check && qr.QrRefineUnsettled) {
            qr.QrRefineUnsettled = 0;
            QrOutwardGrid(grid, cur.x, cur.y);
            if (!WalkOutward(ctx, grid, cur)) end = WalkEnd::Fail;
        }
        if (end == WalkEnd::Fail) {
            fail = true;
        } else {
            ImagePoint settled;
            // If the range or the neighbour test fails, the point the walks reached is still
            // stored, with the flag raised; only a failed walk brings back the entry.
            if (cur.x >= 32 && cur.x <= maxX && cur.y >= 32 && cur.y <= maxY &&
                QrTestGridNeighbours(ctx, grid, cur.x, cur.y, settled) == 0) {
                cur = settled;
                end = WalkSettle(ctx, cur);
                if (end == WalkEnd::Check) {
                    ImagePoint centre;
                    // A failed centring keeps the settled point and does not raise the flag.
                    if (QrWalkToBlobCentre(ctx, cur.x, cur.y, centre) == 0) cur = centre;
                } else if (end == WalkEnd::Store) {
                    qr.QrRefineUnsettled = 1;
                } else {
                    fail = true;
                }
            } else {
                qr.QrRefineUnsettled = 1;
            }
            p = cur;
        }
    }
    if (fail) {
        p = entry;
        // The result is still 0, so callers learn of an unsettled point only from this flag.
        qr.QrRefineUnsettled = 1;
    }
    corner = p;
    return 0;
}

}  // namespace vistrel
