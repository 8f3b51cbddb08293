#include "engine/threshold_map.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"

namespace vistrel {

namespace {

// True when the image rows and every map of the threshold part cover the block grid.
bool ThresholdMapsReady(const EngineContext& ctx) {
    const ImageGeometry& g = ctx.Geometry;
    const BlockMaps& b = ctx.Blocks;
    const size_t cells = static_cast<size_t>(g.BlockRows) * g.BlockColumns;
    if (cells == 0 || g.ImageWidth < 1 || g.ImageHeight < 1) return false;
    if (g.ImageRows.size < static_cast<size_t>(g.ImageHeight)) return false;
    for (const WorkBuffer<uint16_t>* m : {&b.HorizontalMax, &b.HorizontalMin, &b.VerticalMax,
                                          &b.VerticalMin, &b.BlockMax, &b.BlockMin})
        if (m->size < cells) return false;
    return b.ThresholdMap.size >= cells;
}

// Block rows (or columns) that are measured: all but the last, or the only one there is.
int MeasuredCount(int blocks) { return std::max(blocks - 1, 1); }

// First bin above the valley between the low-contrast (background) blocks and the rest.
int ContrastValley(const int32_t* n) {
    int s = 0;
    for (int m = 2; m <= 14; ++m) {
        if (n[m + 1] >= n[m - 1]) {
            if (s == 2) return m;
            s = 1;
        } else {
            const int d = n[m - 1] - n[m];
            const int limit = n[m - 1] < 100 ? 10 : n[m - 1] / 10;
            if (s == 1 || n[m - 1] > 50) {
                if (d > limit) s = 2;
            } else if (s == 2 && d < limit) {
                return m;
            }
        }
    }
    return 15;
}

// Mean contrast in grey levels of the bins from m up, or of all but bin 0 when they are few.
int MeanContrast(const int32_t* n, int m) {
    int64_t cnt = 0, sum = 0;
    for (int b = m; b < kContrastBins; ++b) {
        cnt += n[b];
        sum += static_cast<int64_t>(b) * n[b];
    }
    if (cnt >= 10) return static_cast<int>(4 * sum / cnt);
    cnt = sum = 0;
    for (int b = 1; b < kContrastBins; ++b) {
        cnt += n[b];
        sum += static_cast<int64_t>(b) * n[b];
    }
    return cnt > 0 ? static_cast<int>(4 * sum / cnt) : 0;
}

// Block columns whose vertical centre lines are followed together (a multiple of 16).
constexpr int kExtremesBand = 64;

// Grey maximum and minimum of p[0..n - 1] (n >= 1), 16 pixels a step (vectorised) where
// they fill one.
void LineExtremes(const uint8_t* p, int n, uint8_t& hi, uint8_t& lo) {
    uint8_t h = p[0], l = p[0];
    int x = 0;
    for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; ++k) {
            const uint8_t v = p[x + k];  // written out: std::max keeps GCC from vectorising
            h = v > h ? v : h;
            l = v < l ? v : l;
        }
    for (; x < n; ++x) {
        h = std::max(h, p[x]);
        l = std::min(l, p[x]);
    }
    hi = h;
    lo = l;
}

}  // namespace

void BuildThresholdMap(EngineContext& ctx) {
    BlockExtremes(ctx);
    BlockThresholds(ctx);
    ContrastOffsets(ctx);
}

void BlockExtremes(EngineContext& ctx) {
    if (!ThresholdMapsReady(ctx)) return;
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    const int e = g.BlockSize, K = g.BlockColumns, columns = MeasuredCount(K);
    const uint8_t* const* rows = g.ImageRows.get();
    // Lines are clipped to the image: only a single block row or column can reach past it.
    const int firstColumn = std::min(e / 2, g.LastColumn);
    for (int i = 0; i < MeasuredCount(g.BlockRows); ++i) {
        const uint8_t* line = rows[std::min(e * i + e / 2, g.LastRow)];
        for (int j = 0; j < columns; ++j) {
            const size_t cell = static_cast<size_t>(i) * K + j;
            const int xa = e * j, xb = std::min(e * j + e - 1, g.LastColumn);
            uint8_t hi, lo;
            LineExtremes(line + xa, xb - xa + 1, hi, lo);
            b.HorizontalMax[cell] = hi;
            b.HorizontalMin[cell] = lo;
        }

        // The vertical centre lines in bands of block columns: each row read once, its
        // samples gathered and folded in 16 a step.
        const int ya = e * i, yb = std::min(e * i + e - 1, g.LastRow);
        for (int j0 = 0; j0 < columns; j0 += kExtremesBand) {
            const int n = std::min(kExtremesBand, columns - j0);
            uint8_t hi[kExtremesBand] = {}, lo[kExtremesBand] = {}, grey[kExtremesBand] = {};
            const int x0 = firstColumn + e * j0;
            for (int k = 0; k < n; ++k) hi[k] = lo[k] = rows[ya][x0 + e * k];
            for (int y = ya + 1; y <= yb; ++y) {
                const uint8_t* p = rows[y] + x0;
                for (int k = 0; k < n; ++k, p += e) grey[k] = *p;
                for (int c = 0; c < n; c += 16)
                    for (int k = c; k < c + 16; ++k) {
                        const uint8_t v = grey[k];
                        hi[k] = v > hi[k] ? v : hi[k];
                        lo[k] = v < lo[k] ? v : lo[k];
                    }
            }
            const size_t cell = static_cast<size_t>(i) * K + j0;
            for (int k = 0; k < n; ++k) {
                b.VerticalMax[cell + k] = hi[k];
                b.VerticalMin[cell + k] = lo[k];
            }
        }
    }
}

void BlockThresholds(EngineContext& ctx) {
    if (!ThresholdMapsReady(ctx)) return;
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    const int R = g.BlockRows, K = g.BlockColumns;
    const size_t cells = static_cast<size_t>(R) * K;

    // The last block row and column take the values of the ones before them.
    for (WorkBuffer<uint16_t>* m : {&b.HorizontalMax, &b.HorizontalMin, &b.VerticalMax, &b.VerticalMin}) {
        uint16_t* map = m->get();
        if (K >= 2)
            for (int i = 0; i < MeasuredCount(R); ++i)
                map[static_cast<size_t>(i) * K + K - 1] = map[static_cast<size_t>(i) * K + K - 2];
        if (R >= 2)
            std::memcpy(map + static_cast<size_t>(R - 1) * K, map + static_cast<size_t>(R - 2) * K,
                        K * sizeof(uint16_t));
    }

    int32_t* map = b.ThresholdMap.get();
    if (ctx.Run.GreyLevelFlag == 0) {
        std::fill(map, map + cells, kFixedThreshold);
    } else if (ctx.Run.RunDigitizeMode == 0) {
        for (size_t c = 0; c < cells; ++c) map[c] = std::max(b.HorizontalMax[c], b.VerticalMax[c]);
        SmoothBlockGrid(ctx, map, R - 1, K - 1);
    } else if (ctx.Run.RunDigitizeMode == 2) {
        std::fill(map, map + cells, ctx.Run.RunDigiThreshold);
    } else {
        std::fill(map, map + cells, OtsuThreshold(ctx, 1, 1, g.ImageWidth - 1, g.ImageHeight - 1));
    }
}

int OtsuThreshold(EngineContext& ctx, int x0, int y0, int x1, int y1) {
    const ImageGeometry& g = ctx.Geometry;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, g.LastColumn);
    y1 = std::min(y1, std::min(g.LastRow, static_cast<int>(g.ImageRows.size) - 1));
    // Four histograms taking every fourth sample in turn: in a run of one grey value (a blank
    // margin) each increment would otherwise wait for the one before it.
    uint32_t part[4][256] = {};
    for (int y = y0; y <= y1; y += 2) {
        const uint8_t* row = g.ImageRows[y];
        if (!row) continue;
        int x = x0;
        for (; x + 14 <= x1; x += 16) {
            ++part[0][row[x]];
            ++part[1][row[x + 2]];
            ++part[2][row[x + 4]];
            ++part[3][row[x + 6]];
            ++part[0][row[x + 8]];
            ++part[1][row[x + 10]];
            ++part[2][row[x + 12]];
            ++part[3][row[x + 14]];
        }
        for (; x <= x1; x += 2) ++part[0][row[x]];
    }
    uint32_t counts[256];
    for (int v = 0; v < 256; ++v) counts[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
    int64_t n = 0, total = 0;
    for (int v = 0; v < 256; ++v) {
        n += counts[v];
        total += static_cast<int64_t>(v) * counts[v];
    }
    if (n == 0) return kFixedThreshold;

    const double muT = static_cast<double>(total) / n;
    int best = -1;
    double bestSigma = 0.0;
    int64_t c = 0, s = 0;
    for (int k = 0; k < 256; ++k) {
        // An empty bin repeats the split before it, which cannot beat itself.
        if (counts[k] == 0) continue;
        c += counts[k];
        s += static_cast<int64_t>(k) * counts[k];
        if (c == n) break;
        const double omega = static_cast<double>(c) / n;
        const double mu = static_cast<double>(s) / n;
        const double diff = muT * omega - mu;
        const double sigma = diff * diff / (omega * (1.0 - omega));
        if (best < 0 || sigma > bestSigma) {
            best = k;
            bestSigma = sigma;
        }
    }
    // Samples of one grey value give no split.
    return best < 0 ? kFixedThreshold : best;
}

void SmoothBlockGrid(EngineContext& ctx, int32_t* map, int lastRow, int lastColumn) {
    const int R = lastRow + 1, K = lastColumn + 1;
    if (!map || R < 5 || K < 5) return;
    const size_t cells = static_cast<size_t>(R) * K;
    if (ctx.Blocks.ThresholdScratch.size < cells) return;
    int32_t* before = ctx.Blocks.ThresholdScratch.get();
    std::memcpy(before, map, cells * sizeof(int32_t));
    auto V = [&](int r, int k) { return before[static_cast<size_t>(r) * K + k]; };
    auto W = [&](int r, int k) -> int32_t& { return map[static_cast<size_t>(r) * K + k]; };

    // Interior: 7/64 of the 3 x 3 sum, from column sums slid along the row.
    for (int r = 1; r <= R - 3; ++r) {
        auto column = [&](int k) { return V(r - 1, k) + V(r, k) + V(r + 1, k); };
        int32_t left = column(0), centre = column(1);
        for (int k = 1; k <= K - 3; ++k) {
            const int32_t right = column(k + 1);
            const int32_t s = left + centre + right;
            W(r, k) = (s + 4) / 8 - (s + 4) / 64;
            left = centre;
            centre = right;
        }
    }
    W(1, K - 2) = V(1, K - 2);
    W(R - 3, K - 2) = V(R - 3, K - 2);
    for (int k = 1; k <= K - 2; ++k) {
        const int32_t p = k == 1 ? V(1, 0) : W(1, k - 1);
        W(0, k) = (V(0, k - 1) + p + V(0, k) + W(1, k) + 2) >> 2;
    }
    W(0, K - 1) = W(0, K - 2);
    for (int k = 1; k <= K - 2; ++k) {
        const int32_t q = k == 1 ? V(R - 3, 0) : W(R - 3, k - 1);
        W(R - 2, k) = W(R - 1, k) = (q + V(R - 2, k - 1) + W(R - 3, k) + V(R - 2, k) + 2) >> 2;
    }
    for (int r = 1; r <= R - 2; ++r) W(r, 0) = (W(r - 1, 1) + V(r - 1, 0) + W(r, 1) + V(r, 0) + 2) >> 2;
    W(R - 1, 0) = W(R - 2, 0);
    for (int r = 1; r <= R - 2; ++r)
        W(r, K - 2) = W(r, K - 1) = (W(r - 1, K - 3) + V(r - 1, K - 2) + W(r, K - 3) + V(r, K - 2) + 2) >> 2;
    W(R - 1, K - 2) = W(R - 1, K - 1) = W(R - 2, K - 2);
    W(0, 0) = (V(0, 0) + V(1, 0) + 1) >> 1;
}

void ContrastOffsets(EngineContext& ctx) {
    if (!ThresholdMapsReady(ctx)) return;
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    const int R = g.BlockRows, K = g.BlockColumns;
    const size_t cells = static_cast<size_t>(R) * K;
    for (size_t c = 0; c < cells; ++c) {
        b.BlockMax[c] = std::max(b.HorizontalMax[c], b.VerticalMax[c]);
        b.BlockMin[c] = std::min(b.HorizontalMin[c], b.VerticalMin[c]);
    }
    if (ctx.Run.GreyLevelFlag == 0) {
        // A bilevel image is thresholded at 128 exactly; no offset applies, not even one
        // left over from an earlier grey image.
        b.BinaryOffset = b.BinaryOffset16 = 0;
        b.ContrastBinaryOffset = 0;
        ctx.DataMatrix.SecondBinaryOffset = 0;
        b.TransitionOffset = 0;
        return;
    }

    // Block row 0 and column 0 are left out, unless the grid has no other.
    int32_t* n = b.ContrastHistogram;
    std::fill(n, n + kContrastBins, 0);
    for (int i = std::min(1, R - 1); i < R; ++i) {
        for (int j = std::min(1, K - 1); j < K; ++j) {
            const size_t c = static_cast<size_t>(i) * K + j;
            const int contrast = std::max(b.HorizontalMax[c] - b.HorizontalMin[c],
                                          b.VerticalMax[c] - b.VerticalMin[c]);
            ++n[std::clamp(contrast >> 2, 0, kContrastBins - 1)];
        }
    }
    const int t = MeanContrast(n, ContrastValley(n));

    const int binary = -(((t + 1) * b.ContrastPercent) / 100);
    b.BinaryOffset = binary;
    b.BinaryOffset16 = static_cast<int16_t>(binary);
    b.ContrastBinaryOffset = binary;
    b.TransitionOffset = -((75 * t + 37) / 100);
    ctx.DataMatrix.SecondBinaryOffset = -((t + 1) * 40 / 100);
    if (ctx.Run.RunDigitizeMode != 0) {
        b.BinaryOffset = b.BinaryOffset16 = 0;
        ctx.DataMatrix.SecondBinaryOffset = 0;
        b.TransitionOffset = 0;
    }
}

}  // namespace vistrel
