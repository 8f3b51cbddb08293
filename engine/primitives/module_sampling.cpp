/*
 * Reads the grey value at each module centre of the grid and turns it into dark and light bits.
 * QrSampleSymbol lays the grid and calls SampleModules, which fills ctx.Sampling.ModuleGreys and
 * then takes one of two paths to PackModuleBits. Model 2 symbols get one threshold for the whole
 * symbol from HistogramValley; for others LocalThresholdStats proposes a threshold and an
 * uncertain band, and ClassifyModulesLocal decides module by module. That classifier replaces the
 * greys by 0 or 255, so the statistics have to be taken before it runs.
 */
#include "engine/primitives/module_sampling.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/context.h"
#include "engine/primitives/module_grid_curved.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

namespace {

// It also serves as the starting minimum count, so the first smaller count replaces it.
constexpr int kNoBin = 9999;  // a peak or minimum never found
// Each bin covers four grey levels, as greys are shifted right by 2.
constexpr int kStatsBins = 64;

bool ValidSide(int n) { return n >= 1 && n <= kGridSide; }

ImagePoint Plus(ImagePoint p, ImagePoint d) { return ImagePoint{p.x + d.x, p.y + d.y}; }

// (a - b) / divisor per coordinate, truncating.
ImagePoint Fraction(ImagePoint a, ImagePoint b, int dx, int dy) {
    return ImagePoint{(a.x - b.x) / dx, (a.y - b.y) / dy};
}

// The block of a 1/32-px point: its index in the block maps, or -1 outside them. The geometry
// makes the block size a power of two (BlockShift): then a shift divides.
class BlockCells {
public:
    // With 32 units to the pixel the shift is 5 more than BlockShift: for blocks of 8 pixels it is
    // 8, and x = 1000 falls in block 3. The range test comes first so that 1 << BlockShift is
    // defined.
    explicit BlockCells(const ImageGeometry& g)
        : columns_(g.BlockColumns),
          rows_(g.BlockRows),
          size32_(int64_t{32} * g.BlockSize),
          shift_(g.BlockShift >= 0 && g.BlockShift < 26 && g.BlockSize == 1 << g.BlockShift ? 5 + g.BlockShift : -1) {}
    int64_t operator()(int x, int y) const {
        // Negative coordinates are refused before the shift or division, as truncation would put
        // slightly negative ones in block 0.
        if (x < 0 || y < 0 || size32_ <= 0) return -1;
        const int64_t bx = shift_ >= 0 ? x >> shift_ : x / size32_;
        const int64_t by = shift_ >= 0 ? y >> shift_ : y / size32_;
        if (bx >= columns_ || by >= rows_) return -1;
        return by * columns_ + bx;
    }

private:
    int64_t columns_, rows_, size32_;
    int shift_;
};

// Corners of the symbol as the result record reports them.
void SymbolCorners(const EngineContext& ctx, ImagePoint& tl, ImagePoint& bl, ImagePoint& tr,
                   ImagePoint& br) {
    if (ctx.Symbol.SymbolModel == 2) {
        const CornerQuad& q = ctx.Grid.AreaCorners;
        tl = q.TopLeft, bl = q.BottomLeft, tr = q.TopRight, br = q.BottomRight;
        return;
    }
    const QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    // Corners run clockwise from the top left, and sets 0, 1 and 2 are the top left, bottom left
    // and top right finders, so each supplies its outermost corner.
    tl = s.Sets[0].Corners[0];
    bl = s.Sets[1].Corners[3];
    tr = s.Sets[2].Corners[1];
    br = s.FourthCorner;
}

// Rotation in whole degrees 0..359 of the top edge; y grows downwards, so clockwise.
int TopEdgeRotation(ImagePoint tl, ImagePoint tr) {
    const double a = std::atan2(static_cast<double>(tr.y) - tl.y, static_cast<double>(tr.x) - tl.x);
    const double f = a * 180.0 / 3.141592654;
    // Negative angles are rounded by magnitude and taken from 360: -90 degrees gives 360 - 90 =
    // 270. An angle of -0.2 rounds to 360, which the next line folds back to 0.
    const int angle = a >= 0 ? SaturatingTrunc(f + 0.5) : 360 - SaturatingTrunc(0.5 - f);
    return angle == 360 ? 0 : angle;
}

void WriteCornersAndRotation(EngineContext& ctx) {
    SymbolInfo* record = ctx.Source.WorkRecord;
    // Without a work record there is nothing to report to, and sampling goes on.
    if (record == nullptr) return;
    ImagePoint tl, bl, tr, br;
    SymbolCorners(ctx, tl, bl, tr, br);
    // Stored as x, y pairs in this order, cut from 1/32 pixel to whole pixels.
    const ImagePoint corners[4] = {tl, bl, tr, br};
    for (int k = 0; k < 4; ++k) {
        (*record)[14 + 2 * k] = corners[k].x / 32;
        (*record)[15 + 2 * k] = corners[k].y / 32;
    }
    (*record)[12] = TopEdgeRotation(tl, tr);
}

// One histogram pass from the dark end (bins upward) or the light end (downward).
struct HistogramPass {
    int stop = kStatsBins - 1;
    int64_t total = 0, weighted = 0;
    int maxCount = 0, maxBin = kNoBin;
    int minCount = kNoBin, minBin = kNoBin;  // smallest count after the peak
};

HistogramPass RunPass(const uint16_t* h, int counted, int kind, bool fromDark) {
    HistogramPass p;
    const int64_t share40 = int64_t{counted} * 40 / 100, share20 = int64_t{counted} * 20 / 100;
    bool emptyMet = false;
    for (int s = 0; s < kStatsBins; ++s) {
        const int b = fromDark ? s : kStatsBins - 1 - s;
        p.total += h[b];
        p.weighted += int64_t{b} * h[b];
        if (h[b] > p.maxCount) {
            p.maxCount = h[b];
            p.maxBin = b;
            // A new peak discards the minimum found so far, so the one kept lies beyond the final
            // peak, and empty bins ahead of the class do not count.
            p.minCount = p.minBin = kNoBin;
        } else if (h[b] < p.minCount) {
            p.minCount = h[b];
            p.minBin = b;
        }
        // The pass ends once more than 40 percent of the counted modules are in, so for 441
        // modules at the bin that brings the total to 177. The empty-bin flag is set after this
        // test and takes effect one bin later.
        if (p.total > share40 || emptyMet) {
            p.stop = b;
            break;
        }
        // Data Matrix: past a fifth of the modules, the first empty bin ends the class.
        if (kind == kStatsKindDataMatrix && p.total > share20 && h[b] == 0) emptyMet = true;
    }
    return p;
}

// Mean and standard deviation (in bins) of one class; the deviation sums only the bins on
// the far side of the valley. False for an empty class.
bool ClassSpread(const uint16_t* h, int first, int last, int valley, bool dark, double& mean,
                 double& sd) {
    int64_t count = 0, weighted = 0;
    for (int b = first; b <= last; ++b) {
        count += h[b];
        weighted += int64_t{b} * h[b];
    }
    if (count == 0) return false;
    mean = static_cast<float>(weighted) / static_cast<float>(count);
    // Deviations are measured from the mean rounded to a bin. The sum skips bins at or beyond the
    // valley, yet it is divided by the count of the whole class.
    const int rounded = SaturatingTrunc(mean + 0.5);
    double sum = 0;
    for (int b = first; b <= last; ++b)
        if (dark ? b < valley : b > valley) sum += static_cast<double>(h[b]) * (rounded - b) * (rounded - b);
    sd = std::sqrt(sum / static_cast<double>(count));
    return true;
}

}  // namespace

// A negative g builds a mesh from the finder corners; 0 or 1 lays the grid between the border
// lists, and mirrored then has no effect. Both ways take the size from ctx.Symbol.SymbolSize, so n
// has to match it for the sampled centres to be the ones just laid.
int QrSampleSymbol(EngineContext& ctx, int n, int mirrored, int g, const ImagePoint* first,
                   const ImagePoint* last) {
    if (!ValidSide(n)) return -1;
    ModuleSamplingState& s = ctx.Sampling;
    for (int r = 0; r < n; ++r) {
        std::memset(s.ModuleMatrix[r], 0, (n + 7) / 8);
        std::memset(s.MappingMatrix[r], 0, (n + 7) / 8);
    }
    if (g < 0) {
        // The swap stays in ctx after the call, and the corners below must be read after it.
        if (mirrored) SwapCornerRecords(ctx);
        const QrFinderCornerSetList& c = ctx.Qr.QrFinderCornerSets;
        const CornerQuad quad{c.Sets[0].Corners[0], c.Sets[2].Corners[1], c.FourthCorner,
                              c.Sets[1].Corners[3]};
        const int size = ctx.Symbol.SymbolSize;
        // BuildMesh signals failure by 0, unlike the negative results used elsewhere here.
        if (BuildMesh(ctx, quad, size, size, 0, 0, kMeshKindQr) == 0) return -1;
    } else {
        const ImagePoint* reference =
            g == 0 ? ctx.Grid.ModuleColumnPositions : ctx.Grid.ModuleRowPositions;
        if (QrTimingModuleCoords(ctx, g, first, last, reference) < 0) return -1;
    }
    return SampleModules(ctx, n, 0) < 0 ? -1 : 0;
}

// Reflects the finder records about the diagonal from the top left to the bottom right: sets 1 and
// 2 change places, and corners 1 and 3 change places within each set. FourthCorner lies on that
// diagonal and stays. Calling it twice restores the records.
void SwapCornerRecords(EngineContext& ctx) {
    QrFinderCornerSetList& s = ctx.Qr.QrFinderCornerSets;
    ImagePoint* f0 = s.Sets[0].Corners;
    ImagePoint* f1 = s.Sets[1].Corners;
    ImagePoint* f2 = s.Sets[2].Corners;
    std::swap(f0[1], f0[3]);
    std::swap(ctx.Qr.QrOrderedCentres[1], ctx.Qr.QrOrderedCentres[2]);
    std::swap(f1[0], f2[0]);
    std::swap(f1[2], f2[2]);
    // Both values are saved first, because the next two assignments overwrite them.
    const ImagePoint f1TopRight = f1[1], f1BottomLeft = f1[3];
    f1[1] = f2[3];
    f1[3] = f2[1];
    f2[1] = f1BottomLeft;
    f2[3] = f1TopRight;
}

int SampleModules(EngineContext& ctx, int n, int statisticsForbidden) {
    if (!ValidSide(n)) return -1;
    WriteCornersAndRotation(ctx);
    // Upper limits are the last pixel's coordinate in 1/32 pixel.
    const int64_t maxX = (int64_t{ctx.Geometry.ImageWidth} - 1) * 32;
    const int64_t maxY = (int64_t{ctx.Geometry.ImageHeight} - 1) * 32;
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    ModuleSamplingState& s = ctx.Sampling;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int x = grid.x[r][c], y = grid.y[r][c];
            // A centre outside the image (or never written) fails the candidate.
            if (x < 0 || x > maxX || y < 0 || y > maxY) return -1;
            s.ModuleGreys[r][c] = GreyAtSubpixel(ctx, x, y);
        }

    if (ctx.Symbol.SymbolModel == 2) {
        // This path keeps the sampled greys in ModuleGreys and changes just the bit matrix.
        PackModuleBits(ctx, n, HistogramValley(ctx, n));
        return 0;
    }
    int low = 0, high = 0;
    // Statistics are tried for sizes above 21 when the caller permits them; -1 marks them as
    // absent, like a failed attempt.
    const int t = n > 21 && statisticsForbidden == 0
                      ? LocalThresholdStats(ctx, kStatsKindQr, n, n, low, high)
                      : -1;
    if (t >= 0) {
        ClassifyModulesLocal(ctx, kStatsKindQr, t, low, high, n, n);
        ctx.Qr.SampledWithoutLocalStats = 0;
    } else {
        // A threshold of 0 tells the classifier to use the block threshold map. It cannot be
        // mistaken for a measured one, as LocalThresholdStats returns at least 2.
        ClassifyModulesLocal(ctx, kStatsKindQr, 0, 0, 0, n, n);
        ctx.Qr.SampledWithoutLocalStats = 1;
    }
    // The greys are now 0 or 255, so 128 just separates the two.
    PackModuleBits(ctx, n, 128);
    return 0;
}

// Finds a global threshold at the emptiest grey level between the dark and light peaks. The result
// suits the strict comparison in PackModuleBits, where greys below it are dark.
int HistogramValley(EngineContext& ctx, int n) {
    uint16_t* h = ctx.Sampling.GreyHistogram;
    std::memset(ctx.Sampling.GreyHistogram, 0, sizeof ctx.Sampling.GreyHistogram);
    if (!ValidSide(n)) return 128;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) ++h[ctx.Sampling.ModuleGreys[r][c]];

    // The median is the level at which more than half the modules are reached: for n = 21 half is
    // 220, so the 221st grey in order decides. It is capped at 254.
    const int half = n * n / 2;
    int median = 254, running = h[0];
    for (int i = 1; i < 256; ++i) {
        running += h[i];
        if (running > half) {
            median = i == 255 ? 254 : i;
            break;
        }
    }
    int lo = 0, hi = 255;
    for (int i = 0; i < 256; ++i)
        if (h[i]) {
            lo = i;
            break;
        }
    for (int i = 255; i >= 1; --i)
        if (h[i]) {
            hi = i;
            break;
        }
    // Fullest bins on either side of the median; an empty side leaves its peak at bin 0.
    int dark = 0, light = 0, darkCount = 0, lightCount = 0;
    for (int i = lo; i <= median; ++i)
        if (h[i] > darkCount) darkCount = h[i], dark = i;
    for (int i = median; i <= hi; ++i)
        if (h[i] > lightCount) lightCount = h[i], light = i;

    // Both searches start at the midpoint and accept strictly smaller counts, so among equally
    // empty levels the one nearest the middle wins. With peaks at 40 and 200 they cover 120 down
    // to 41 and 120 up to 199.
    const int mid = (dark + light) / 2;
    int lower = -1, lowerCount = h[dark];
    for (int i = mid; i >= dark + 1; --i)
        if (h[i] < lowerCount) {
            lowerCount = h[i];
            lower = i;
        }
    int upper = -1, upperCount = h[light];
    for (int i = mid; i <= light - 1; ++i)
        if (h[i] < upperCount) {
            upperCount = h[i];
            upper = i;
        }
    // A side with no level emptier than its peak gives no valley, as with adjacent peaks, and the
    // midpoint is used instead.
    if (lower < 0 || upper < 0) return mid;
    return lowerCount <= upperCount ? lower : upper;
}

void PackModuleBits(EngineContext& ctx, int n, int t) {
    ModuleSamplingState& s = ctx.Sampling;
    if (!ValidSide(n)) return;
    for (int r = 0; r < n; ++r) {
        uint8_t* row = s.ModuleMatrix[r];
        // The full row is cleared, so no bits remain from a larger symbol.
        std::memset(row, 0, kMatrixRowBytes);
        // The leftmost module takes the highest bit: column 10 is byte 1, mask 0x20.
        for (int c = 0; c < n; ++c)
            if (s.ModuleGreys[r][c] < t) row[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
    }
}

// Returns a grey threshold and the band around it where ClassifyModulesLocal should look at the
// neighbours, or -1 with the band untouched when the histogram does not show two separate classes.
int LocalThresholdStats(EngineContext& ctx, int kind, int cols, int rows, int& bandLow,
                        int& bandHigh) {
    if (!ValidSide(cols) || !ValidSide(rows)) return -1;
    uint16_t* h = ctx.Sampling.GreyHistogram;
    std::memset(ctx.Sampling.GreyHistogram, 0, sizeof ctx.Sampling.GreyHistogram);
    const BlockMaps& maps = ctx.Blocks;
    // A negative BinaryOffset makes this positive: -24 asks for a contrast of 12.
    const int minimumContrast = -(maps.BinaryOffset / 2);
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    const BlockCells blockCell(ctx.Geometry);

    // Modules in blocks of enough contrast, the test made once per run of the same block.
    int counted = 0;
    // -2 differs from any cell, including the -1 for outside, so the first module is tested.
    int64_t lastCell = -2;
    bool lastCounts = false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int64_t cell = blockCell(grid.x[r][c], grid.y[r][c]);
            if (cell != lastCell) {
                lastCell = cell;
                lastCounts = cell >= 0 && static_cast<size_t>(cell) < maps.BlockMax.size &&
                             static_cast<size_t>(cell) < maps.BlockMin.size &&
                             int{maps.BlockMax[cell]} - int{maps.BlockMin[cell]} >= minimumContrast;
            }
            if (!lastCounts) continue;
            ++h[ctx.Sampling.ModuleGreys[r][c] >> 2];
            ++counted;
        }
    if (counted < 100) return -1;

    const HistogramPass dark = RunPass(h, counted, kind, true);
    const HistogramPass light = RunPass(h, counted, kind, false);
    // Looks for the emptiest bin strictly between the two stops. If they meet or cross, the bin
    // after dark.stop stands, which may be one past the histogram and is refused before h[valley]
    // is read.
    int valley = dark.stop + 1;
    for (int b = dark.stop + 1; b <= light.stop - 1; ++b)
        if (h[b] < h[valley]) valley = b;
    if (valley >= kStatsBins) return -1;
    const int middle = h[valley];
    if (middle >= dark.maxCount || middle >= light.maxCount) return -1;
    int V = middle;
    // A deeper minimum inside one of the passes replaces the middle valley. The light test comes
    // last and compares with middle as well, so it prevails when both are deeper.
    if (dark.minCount < middle) {
        valley = dark.minBin;
        V = dark.minCount;
    }
    if (light.minCount < middle) {
        valley = light.minBin;
        V = light.minCount;
    }
    if (valley == kNoBin || dark.maxBin == kNoBin) return -1;

    // The threshold is placed inside the bin: valley 20 holds greys 80 to 83 and gives 82.
    const int T = valley * 4 + 2;
    // A dark peak at grey 152 or above opens the band to nearly the full range, so contrast with
    // the neighbours decides first.
    if (dark.maxBin > 37) {
        bandLow = 0;
        bandHigh = 255;
        return T;
    }
    // A valley at least half as high as either peak separates poorly, so the band spans the two
    // stops. Peaks of 60 and 40 with V = 20 already qualify.
    if (2 * V >= dark.maxCount || 2 * V >= light.maxCount) {
        bandLow = dark.stop * 4 + 2;
        bandHigh = light.stop * 4 + 2;
        return T;
    }
    double darkMean, darkSd, lightMean, lightSd;
    // Each class is extended to the bin next to the valley if its pass stopped short of it.
    const int darkLast = dark.stop > valley - 1 ? dark.stop : valley - 1;
    const int lightFirst = light.stop < valley + 1 ? light.stop : valley + 1;
    if (!ClassSpread(h, 0, darkLast, valley, true, darkMean, darkSd) ||
        !ClassSpread(h, lightFirst, kStatsBins - 1, valley, false, lightMean, lightSd))
        return -1;
    // The class edges lie 2.5 deviations towards the valley, converted from bins to greys. A dark
    // mean of 10 with deviation 2 gives 15 * 4 + 2 = 62.
    const int a = SaturatingTrunc((darkMean + 2.5 * darkSd) * 4 + 2);
    const int b = SaturatingTrunc((lightMean - 2.5 * lightSd) * 4 + 2);
    // The cases keep bandLow at or below bandHigh with the threshold inside or on an edge, even
    // when the two spreads overlap.
    if (a == T || b == T) {
        bandLow = a < b ? a : b;
        bandHigh = a < b ? b : a;
    } else if (a < T && T < b) {
        bandLow = a, bandHigh = b;
    } else if (b < T && T < a) {
        bandLow = b, bandHigh = a;
    } else if (a > T && b > T) {
        bandLow = T, bandHigh = a;
    } else {
        bandLow = b, bandHigh = T;
    }
    return T;
}

int ClassifyModulesLocal(EngineContext& ctx, int kind, int t, int bandLow, int bandHigh,
                         int cols, int rows) {
    if (!ValidSide(cols) || !ValidSide(rows)) return 128;
    ModuleSamplingState& s = ctx.Sampling;
    auto& B = s.BorderedGreys;

    // Four corners one module outside the symbol.
    ImagePoint tl, tr, br, bl;
    if (kind == kStatsKindDataMatrix) {
        const int* d = ctx.DataMatrix.DmCorners;  // A, B, C, D as (y, x), three ints apart
        const ImagePoint A{d[1], d[0]}, Bp{d[4], d[3]}, C{d[7], d[6]}, D{d[10], d[9]};
        // Extends the diagonal outwards by its length over the module count, one module per axis.
        tl = Plus(Bp, Fraction(Bp, D, cols, rows));
        tr = Plus(C, Fraction(C, A, cols, rows));
        br = Plus(D, Fraction(D, Bp, cols, rows));
        bl = Plus(A, Fraction(A, C, cols, rows));
    } else {
        const QrFinderCornerSetList& c = ctx.Qr.QrFinderCornerSets;
        const ImagePoint* f0 = c.Sets[0].Corners;
        const ImagePoint* f1 = c.Sets[1].Corners;
        const ImagePoint* f2 = c.Sets[2].Corners;
        // A finder is seven modules wide, so its first and last centres are six apart and a sixth
        // of its diagonal is one module. The fourth corner has no finder and borrows the step from
        // set 0.
        tl = Plus(f0[0], Fraction(f0[0], f0[2], 6, 6));
        tr = Plus(f2[1], Fraction(f2[1], f2[3], 6, 6));
        bl = Plus(f1[3], Fraction(f1[3], f1[1], 6, 6));
        br = Plus(c.FourthCorner, Fraction(f0[2], f0[0], 6, 6));
    }

    // The ring: each side's points, an off-image coordinate replaced by the previous one.
    const int maxX = (ctx.Geometry.ImageWidth - 1) * 32, maxY = (ctx.Geometry.ImageHeight - 1) * 32;
    auto ringSide = [&](ImagePoint from, ImagePoint to, int n, auto write) {
        int xs[kBorderedSide], ys[kBorderedSide];
        if (PointsBetween(from.x, from.y, to.x, to.y, n, xs, ys) < 0) return;
        int px = 0, py = 0;
        for (int k = 0; k < n; ++k) {
            const int x = xs[k] < 0 || xs[k] > maxX ? px : xs[k];
            const int y = ys[k] < 0 || ys[k] > maxY ? py : ys[k];
            write(k, GreyAtSubpixel(ctx, x, y));
            px = x, py = y;
        }
    };
    // The filter below reaches two cells out, so each ring value fills both border cells. Module
    // (r, c) sits at B[r + 2][c + 2].
    ringSide(tl, tr, cols + 2, [&](int k, uint8_t g) { B[0][1 + k] = B[1][1 + k] = g; });
    ringSide(bl, br, cols + 2, [&](int k, uint8_t g) { B[rows + 2][1 + k] = B[rows + 3][1 + k] = g; });
    ringSide(tl, bl, rows + 2, [&](int k, uint8_t g) { B[1 + k][0] = B[1 + k][1] = g; });
    ringSide(tr, br, rows + 2, [&](int k, uint8_t g) { B[1 + k][cols + 2] = B[1 + k][cols + 3] = g; });
    B[0][0] = B[0][1];
    B[0][cols + 3] = B[0][cols + 2];
    B[rows + 3][0] = B[rows + 3][1];
    B[rows + 3][cols + 3] = B[rows + 3][cols + 2];
    // The filter reads this copy, since ModuleGreys is overwritten module by module in the loop
    // below.
    for (int r = 0; r < rows; ++r) std::memcpy(&B[r + 2][2], s.ModuleGreys[r], cols);

    const BlockMaps& maps = ctx.Blocks;
    const int offset = maps.BinaryOffset;
    const ModuleGridTables& grid = ctx.Grid.ModuleGrid;
    const BlockCells blockCell(ctx.Geometry);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int R = r + 2, K = c + 2;
            const int C = B[R][K];
            // Sharpened value: centre against its neighbours (weights sum to zero).
            const int G = 16 * C - 2 * (B[R - 1][K] + B[R + 1][K] + B[R][K + 1] + B[R][K - 1]) -
                          (B[R - 1][K + 1] + B[R - 1][K - 1] + B[R + 1][K + 1] + B[R + 1][K - 1]) -
                          (B[R - 2][K] + B[R + 2][K] + B[R][K + 2] + B[R][K - 2]);
            bool darkModule;
            if (t == 0) {
                // A module 10 greys lighter than all its neighbours gives G = 160 and is light at
                // once; 9 gives 144 and goes to the block threshold.
                if (G > 150) {
                    darkModule = false;
                } else if (G < -150) {
                    darkModule = true;
                } else {
                    const int64_t cell = blockCell(grid.x[r][c], grid.y[r][c]);
                    // A centre outside the threshold map counts as light, and the size test guards
                    // the lookup.
                    darkModule = cell >= 0 && static_cast<size_t>(cell) < maps.ThresholdMap.size &&
                                 C <= int64_t{maps.ThresholdMap[cell]} + offset;
                }
            } else if (bandLow < C && C < bandHigh && G > -(offset / 2)) {
                darkModule = false;
            } else if (bandLow < C && C < bandHigh && G < offset / 2) {
                darkModule = true;
            } else {
                darkModule = C <= t;
            }
            s.ModuleGreys[r][c] = darkModule ? 0 : 255;
        }
    // The returned 128 is the threshold that separates the 0 and 255 just written.
    return 128;
}

}  // namespace vistrel
