#include "engine/area_search.h"

#include <algorithm>
#include <cstring>

#include "engine/area_search_regions.h"
#include "engine/context.h"

namespace vistrel {

namespace {

constexpr int kMaxMapValue = 65535;  // the transition and energy maps hold 16-bit values

uint16_t Saturate16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, kMaxMapValue)); }

// The colour before a line's first pixel: equal to neither colour.
constexpr uint8_t kNoTransitionColour = 2;
// Block columns whose vertical lines are followed together (a multiple of 8).
constexpr int kBandBlocks = 32;

// Colour changes between neighbours of p[0..16], every pixel taken against t (0..254).
int PairChanges16(const uint8_t* p, uint8_t t) {
    uint8_t n = 0;
    for (int k = 0; k < 16; ++k) n = static_cast<uint8_t>(n + ((p[k] > t) != (p[k + 1] > t)));
    return n;
}

// Colour changes along the e pixels of p (e a multiple of 16) against threshold t, the colour
// before p[0] in previous (updated to that of p[e - 1]). Reads p[e].
int BlockLineTransitions(const uint8_t* p, int e, int t, int& previous) {
    const int first = p[0] > t;
    int n = first != previous;
    // A threshold below 0 or from 255 up gives every pixel one colour.
    if (t >= 0 && t < 255) {
        const uint8_t u = static_cast<uint8_t>(t);
        for (int x = 0; x < e; x += 16) n += PairChanges16(p + x, u);
        n -= (p[e - 1] > t) != (p[e] > t);  // the pair across the block's end
    }
    previous = p[e - 1] > t;
    return n;
}

}  // namespace

bool AreaSearchMapsReady(const EngineContext& ctx) {
    const ImageGeometry& g = ctx.Geometry;
    const BlockMaps& b = ctx.Blocks;
    const size_t cells = static_cast<size_t>(g.BlockRows) * g.BlockColumns;
    if (cells == 0 || g.ImageRows.size < static_cast<size_t>(g.ImageHeight)) return false;
    for (const WorkBuffer<uint16_t>* m : {&b.HorizontalTransitions, &b.VerticalTransitions, &b.EdgeEnergy,
                                          &b.HorizontalMax, &b.HorizontalMin, &b.VerticalMax, &b.VerticalMin})
        if (m->size < cells) return false;
    for (const WorkBuffer<uint8_t>* m : {&b.BinaryBlockMap, &b.OrientationLabels, &b.LabelVisits,
                                         &ctx.Linear.TransitionBytesH, &ctx.Linear.TransitionBytesV})
        if (m->size < cells) return false;
    if (b.ThresholdMap.size < cells || b.RegionFillX.size < cells || b.RegionFillY.size < cells) return false;
    if (b.BoundaryX.size < kBoundaryLists * cells || b.BoundaryY.size < kBoundaryLists * cells) return false;
    for (int i = 0; i < kBoundaryLists; ++i)
        if (!b.BoundaryXList[i] || !b.BoundaryYList[i]) return false;
    return true;
}

void AreaSearch(EngineContext& ctx) {
    ctx.Blocks.RegionCount = 0;
    if (!AreaSearchMapsReady(ctx)) return;
    BlockTransitions(ctx);
    BlockEdgeEnergy(ctx);
    BinaryBlockMap(ctx);
    if (ctx.Run.SegmentationChoice == 1)
        SegmentByOrientation(ctx);
    else
        SegmentBlockMap(ctx);
}

void AreaSearchDefaults(EngineContext& ctx) {
    ctx.Blocks.SmoothingMode = 2;
    ctx.Blocks.TransitionLineVariant = 0;
}

void BlockTransitions(EngineContext& ctx) {
    if (!AreaSearchMapsReady(ctx)) return;
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    const int R = g.BlockRows, K = g.BlockColumns, e = g.BlockSize;
    const size_t cells = static_cast<size_t>(R) * K;
    uint16_t* H = b.HorizontalTransitions.get();
    uint16_t* V = b.VerticalTransitions.get();
    const int offset = b.TransitionOffset;

    // The last block row and column are not counted (they lie partly outside the image).
    for (int j = 0; j < K; ++j) H[static_cast<size_t>(R - 1) * K + j] = V[static_cast<size_t>(R - 1) * K + j] = 0;
    for (int i = 0; i < R; ++i) H[static_cast<size_t>(i) * K + K - 1] = V[static_cast<size_t>(i) * K + K - 1] = 0;

    // Horizontal: a line's colour carries over from block to block; a counted block ends at
    // least one pixel before the image edge, so the pixel after it can be read.
    for (int i = 0; i + 1 < R; ++i) {
        const int32_t* thresholds = b.ThresholdMap.get() + static_cast<size_t>(i) * K;
        uint16_t* counts = H + static_cast<size_t>(i) * K;
        for (int l = 0; l < 2; ++l) {
            const uint8_t* line = g.ImageRows[e * i + l * (e / 2)];
            int previous = kNoTransitionColour;
            for (int j = 0; j + 1 < K; ++j) {
                const int n = BlockLineTransitions(line + e * j, e, thresholds[j] + offset, previous);
                counts[j] = static_cast<uint16_t>(l == 0 ? n : counts[j] + n);
            }
        }
    }

    // Vertical: the two columns of every block are followed row by row, each row read once,
    // in bands of block columns whose samples are gathered per row and counted 16 a step.
    const int half = e / 2;
    for (int j0 = 0; j0 + 1 < K; j0 += kBandBlocks) {
        const int blocks = std::min(kBandBlocks, K - 1 - j0), lanes = 2 * blocks;
        int16_t grey[2 * kBandBlocks] = {}, threshold[2 * kBandBlocks] = {};
        uint16_t previous[2 * kBandBlocks], counts[2 * kBandBlocks];
        std::fill(previous, previous + 2 * kBandBlocks, kNoTransitionColour);
        for (int i = 0; i + 1 < R; ++i) {
            const int32_t* thresholds = b.ThresholdMap.get() + static_cast<size_t>(i) * K + j0;
            // Clamped to -1..255, a threshold splits the greys as before.
            for (int k = 0; k < lanes; ++k)
                threshold[k] = static_cast<int16_t>(std::clamp(thresholds[k / 2] + offset, -1, 255));
            std::fill(counts, counts + 2 * kBandBlocks, 0);
            for (int y = e * i; y < e * i + e; ++y) {
                const uint8_t* p = g.ImageRows[y] + e * j0;
                for (int k = 0; k < lanes; k += 2, p += e) {
                    grey[k] = p[0];
                    grey[k + 1] = p[half];
                }
                for (int c = 0; c < lanes; c += 16)
                    for (int k = c; k < c + 16; ++k) {
                        const uint16_t colour = grey[k] > threshold[k];
                        counts[k] = static_cast<uint16_t>(counts[k] + (colour != previous[k]));
                        previous[k] = colour;
                    }
            }
            uint16_t* out = V + static_cast<size_t>(i) * K + j0;
            for (int m = 0; m < blocks; ++m) out[m] = static_cast<uint16_t>(counts[2 * m] + counts[2 * m + 1]);
        }
    }
    for (size_t c = 0; c < cells; ++c) {
        ctx.Linear.TransitionBytesH[c] = static_cast<uint8_t>(H[c]);
        ctx.Linear.TransitionBytesV[c] = static_cast<uint8_t>(V[c]);
    }
}

void ClearTransitionBorders(EngineContext& ctx) {
    if (!AreaSearchMapsReady(ctx)) return;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    for (uint16_t* map : {ctx.Blocks.HorizontalTransitions.get(), ctx.Blocks.VerticalTransitions.get()}) {
        for (int j = 0; j < K; ++j) map[j] = map[static_cast<size_t>(R - 1) * K + j] = 0;
        for (int i = 0; i < R; ++i) map[static_cast<size_t>(i) * K] = map[static_cast<size_t>(i) * K + K - 1] = 0;
    }
}

void BlockEdgeEnergy(EngineContext& ctx) {
    if (!AreaSearchMapsReady(ctx)) return;
    const ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    const int R = g.BlockRows, K = g.BlockColumns;
    const size_t cells = static_cast<size_t>(R) * K;
    uint16_t* H = b.HorizontalTransitions.get();
    uint16_t* V = b.VerticalTransitions.get();

    for (int j = 0; j < K; ++j) H[static_cast<size_t>(R - 1) * K + j] = V[static_cast<size_t>(R - 1) * K + j] = 0;
    for (int i = 0; i < R; ++i) H[static_cast<size_t>(i) * K + K - 1] = V[static_cast<size_t>(i) * K + K - 1] = 0;
    for (size_t c = 0; c < cells; ++c) {
        ctx.Linear.TransitionBytesH[c] = static_cast<uint8_t>(H[c]);
        ctx.Linear.TransitionBytesV[c] = static_cast<uint8_t>(V[c]);
    }
    // Counts weighted by the contrast along the same lines; a dense high-contrast block in a
    // large block saturates rather than wrapping round to look empty.
    for (int i = 0; i + 1 < R; ++i) {
        for (int j = 0; j + 1 < K; ++j) {
            const size_t c = static_cast<size_t>(i) * K + j;
            H[c] = Saturate16((static_cast<int64_t>(H[c]) * (b.HorizontalMax[c] - b.HorizontalMin[c])) >> 1);
            V[c] = Saturate16((static_cast<int64_t>(V[c]) * (b.VerticalMax[c] - b.VerticalMin[c])) >> 1);
        }
    }
    ClearTransitionBorders(ctx);

    uint16_t* E = b.EdgeEnergy.get();
    int peak = 0;
    const uint16_t mask = ctx.Run.SymbologyMask;
    if (mask == 0x0002 || mask == 0x0080) {
        // Linear and composite symbols: the stronger direction alone.
        for (size_t c = 0; c < cells; ++c) {
            E[c] = std::max(H[c], V[c]);
            peak = std::max<int>(peak, E[c]);
        }
    } else {
        const SmoothedBlocks smoothed(ctx);
        for (int i = 0; i < R; ++i) {
            for (int j = 0; j < K; ++j) {
                const size_t c = static_cast<size_t>(i) * K + j;
                if (i + 1 < R && j + 1 < K) {
                    E[c] = Saturate16(smoothed.Inner(c, 3));
                    peak = std::max<int>(peak, E[c]);
                } else {
                    E[c] = static_cast<uint16_t>((H[c] + V[c]) >> 1);
                }
            }
        }
    }
    b.EnergyThreshold = peak / 3;
}

SmoothedBlocks::SmoothedBlocks(const EngineContext& ctx)
    : H(ctx.Blocks.HorizontalTransitions.get()),
      V(ctx.Blocks.VerticalTransitions.get()),
      R(ctx.Geometry.BlockRows),
      K(ctx.Geometry.BlockColumns),
      Scale(std::max(1600 / ctx.Geometry.BlockSize, 1)) {}  // to a block of 16 pixels, in percent

int SmoothedBlockValue(const EngineContext& ctx, int row, int column, int kind) {
    const ImageGeometry& g = ctx.Geometry;
    const int R = g.BlockRows, K = g.BlockColumns;
    if (row < 0 || column < 0 || row >= R || column >= K) return 0;
    const size_t cells = static_cast<size_t>(R) * K;
    if (ctx.Blocks.HorizontalTransitions.size < cells || ctx.Blocks.VerticalTransitions.size < cells) return 0;
    return SmoothedBlocks(ctx).Value(row, column, kind);
}

void BinaryBlockMap(EngineContext& ctx) {
    if (!AreaSearchMapsReady(ctx)) return;
    const int R = ctx.Geometry.BlockRows, K = ctx.Geometry.BlockColumns;
    BlockMaps& b = ctx.Blocks;
    std::memset(b.BinaryBlockMap.get(), 0, static_cast<size_t>(R) * K);
    for (int i = 1; i <= R - 3; ++i)
        for (int j = 1; j <= K - 3; ++j) {
            const size_t c = static_cast<size_t>(i) * K + j;
            b.BinaryBlockMap[c] = b.EdgeEnergy[c] > b.EnergyThreshold ? 1 : 0;
        }
}

int RegionBoundingBox(EngineContext& ctx, int i) {
    BlockMaps& b = ctx.Blocks;
    std::fill(std::begin(b.RegionBox), std::end(b.RegionBox), 0);
    if (i < 0 || i >= b.RegionCount || i >= kBoundaryLists) return 0;
    const int number = b.SortedRegions[i][0];
    if (number < 0 || number >= kBoundaryLists) return 0;
    const int16_t* xs = b.BoundaryXList[number];
    const int16_t* ys = b.BoundaryYList[number];
    if (!xs || !ys) return 0;
    const size_t capacity = static_cast<size_t>(ctx.Geometry.BlockRows) * ctx.Geometry.BlockColumns;
    int x0 = INT16_MAX, x1 = -1, y0 = INT16_MAX, y1 = -1;
    for (size_t p = 0; p < capacity && xs[p] >= 0 && ys[p] >= 0; ++p) {
        x0 = std::min<int>(x0, xs[p]);
        x1 = std::max<int>(x1, xs[p]);
        y0 = std::min<int>(y0, ys[p]);
        y1 = std::max<int>(y1, ys[p]);
    }
    if (x1 < 0) return 0;
    const int box[8] = {x0, y0, x1 + 1, y0, x1 + 1, y1 + 1, x0, y1 + 1};
    std::copy(box, box + 8, b.RegionBox);
    return y1 + 1;
}

}  // namespace vistrel
