#include "engine/mean_filter.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"

namespace vistrel {

namespace {

// Division by k x k as (S >> Shift1) + Sign x (S >> Shift2), each shift truncating on its own.
struct WindowNormalisation {
    uint8_t Shift1;
    int8_t Sign;  // +1, -1, or 0 for a single shift
    uint8_t Shift2;
};

// Indexed by r = (k - 1) / 2; entry 0 is unused.
constexpr WindowNormalisation kNormalisation[kMaxFilterWindow / 2 + 1] = {
    {0, 0, 0},
    {3, -1, 6},   {5, 1, 7},    {6, 1, 8},    {7, 1, 8},    {7, 1, 11},   // k 3..11
    {8, 1, 9},    {8, 1, 11},   {8, -1, 11},  {9, 1, 10},   {9, 1, 12},   // k 13..21
    {9, -1, 13},  {9, -1, 11},  {10, 1, 11},  {10, 1, 13},  {10, 1, 14},  // k 23..31
    {10, -1, 14}, {10, -1, 13}, {11, 1, 12},  {11, 1, 13},  {11, 1, 14},  // k 33..41
    {11, 1, 15},  {11, 1, 19},  {11, -1, 15}, {11, -1, 14}, {11, -1, 13}, // k 43..51
    {11, -1, 13}, {12, 1, 14},  {12, 1, 14},  {12, 1, 15},  {12, 1, 15},  // k 53..61
    {12, 1, 16},  {12, 0, 0},   {12, -1, 15}, {12, -1, 15}, {12, -1, 15}, // k 63..71
    {12, -1, 14}, {12, -1, 14}, {12, -1, 14}, {13, 1, 15},  {13, 1, 15},  // k 73..81
    {13, 1, 15},  {13, 1, 16},  {13, 1, 16},  {13, 1, 17},  {13, 1, 18},  // k 83..91
    {12, -1, 13}, {13, -1, 16}, {13, -1, 16}, {13, -1, 16}, {13, -1, 15}, // k 93..101
};

inline int Normalise(const WindowNormalisation& n, int32_t s) {
    const int v = (s >> n.Shift1) + n.Sign * (s >> n.Shift2);
    return std::min(v, 255);
}

}  // namespace

int MeanFilterRadius(int window) {
    if (window < 3 || window > kMaxFilterWindow || window % 2 == 0) return 0;
    return (window - 1) / 2;
}

int UseFilteredCopy(EngineContext& ctx) {
    ImageGeometry& g = ctx.Geometry;
    MeanFilterWorkArea& mf = ctx.MeanFilter;
    const size_t w = static_cast<size_t>(g.ImageWidth), h = static_cast<size_t>(g.ImageHeight);
    if (!ctx.Source.AreaImage || w == 0 || h == 0 || mf.FilteredImage.size < w * h ||
        g.ImageRows.size < h + 1)
        return -1;
    uint8_t* copy = mf.FilteredImage.get();
    std::memcpy(copy, ctx.Source.AreaImage, w * h);
    for (size_t j = 0; j <= h; ++j) g.ImageRows[j] = copy + j * w;
    // The linear set-up has already copied the row table; the copy must be seen there too.
    if (g.WorkingRows.size >= h + 1)
        std::copy(g.ImageRows.get(), g.ImageRows.get() + h + 1, g.WorkingRows.get());
    return 0;
}

void BoxFilter(EngineContext& ctx, int x0, int x1, int y0, int y1, int k) {
    const int r = MeanFilterRadius(k);
    if (r == 0) return;
    const ImageGeometry& g = ctx.Geometry;
    MeanFilterWorkArea& mf = ctx.MeanFilter;
    const int w = g.ImageWidth, h = g.ImageHeight;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    // The window must fit at least once; a smaller area has no pixel to change.
    if (x1 - x0 < 2 * r + 1 || y1 - y0 < 2 * r + 1) return;
    const size_t stride = static_cast<size_t>(w);
    if (mf.FilteredImage.size < stride * h || mf.Ring.size < stride * (r + 1) ||
        mf.ColumnSums.size < stride)
        return;

    uint8_t* image = mf.FilteredImage.get();
    uint8_t* ring = mf.Ring.get();
    int32_t* sums = mf.ColumnSums.get();
    const WindowNormalisation& norm = kNormalisation[r];
    const size_t span = static_cast<size_t>(x1 - x0);
    auto row = [&](int y) { return image + static_cast<size_t>(y) * stride; };

    for (int x = x0; x < x1; ++x) {
        int32_t s = 0;
        for (int y = y0; y <= y0 + 2 * r; ++y) s += row(y)[x];
        sums[x] = s;
    }
    // The ring keeps the unfiltered rows y - r .. y, since the rows above y are overwritten.
    for (int i = 0; i < r; ++i) std::memcpy(ring + i * stride + x0, row(y0 + i) + x0, span);
    int newest = r - 1;

    for (int y = y0 + r; y < y1 - r; ++y) {
        newest = (newest + 1) % (r + 1);
        std::memcpy(ring + newest * stride + x0, row(y) + x0, span);
        const uint8_t* oldest = ring + ((newest + 1) % (r + 1)) * stride;
        const uint8_t* below = row(y + r + 1);
        uint8_t* out = row(y);

        int32_t s = 0;
        for (int x = x0; x <= x0 + 2 * r; ++x) s += sums[x];
        for (int x = x0 + r; x < x1 - r; ++x) {
            out[x] = static_cast<uint8_t>(Normalise(norm, s));
            if (x + 1 < x1 - r) s += sums[x + r + 1] - sums[x - r];
            // Column x - r is done with row y: move its sum down one row.
            sums[x - r] += below[x - r] - oldest[x - r];
        }
        for (int x = x1 - 2 * r; x < x1; ++x) sums[x] += below[x] - oldest[x];
    }
}

}  // namespace vistrel
