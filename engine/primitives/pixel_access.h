// Pixel accessors: one pixel's grey value or binary colour (0 dark, 255 light) at a whole
// or 1/32-pixel position. They hide the row table, the block threshold map and the image
// bounds. Outside the image every accessor reads light (255), except GreyAtOrDark (0).
// They only read the context and sit in the innermost loops, so they are inline.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/context.h"

namespace vistrel {

namespace pixel_detail {

inline bool Inside(const ImageGeometry& g, int x, int y) {
    return x >= 0 && y >= 0 && x < g.ImageWidth && y < g.ImageHeight &&
           static_cast<size_t>(y) < g.ImageRows.size && g.ImageRows[y] != nullptr;
}

// Block threshold of the pixel's block; false when the map does not cover it.
inline bool BlockThreshold(const EngineContext& ctx, int x, int y, int& threshold) {
    const ImageGeometry& g = ctx.Geometry;
    const int bx = x >> g.BlockShift, by = y >> g.BlockShift;
    if (bx >= g.BlockColumns) return false;
    const size_t cell = static_cast<size_t>(by) * g.BlockColumns + bx;
    if (cell >= ctx.Blocks.ThresholdMap.size) return false;
    threshold = ctx.Blocks.ThresholdMap[cell];
    return true;
}

// 0 when grey <= map + offset (or grey < map + offset with notBelow), else 255.
inline int MapColour(const EngineContext& ctx, int x, int y, int offset, bool notBelow) {
    if (!Inside(ctx.Geometry, x, y)) return 255;
    int t;
    if (!BlockThreshold(ctx, x, y, t)) return 255;
    const int grey = ctx.Geometry.ImageRows[y][x];
    const int64_t limit = static_cast<int64_t>(t) + offset;
    return (notBelow ? grey < limit : grey <= limit) ? 0 : 255;
}

}  // namespace pixel_detail

// Grey value of pixel (x, y); 255 outside.
inline uint8_t GreyAt(const EngineContext& ctx, int x, int y) {
    return pixel_detail::Inside(ctx.Geometry, x, y) ? ctx.Geometry.ImageRows[y][x] : 255;
}

// Grey value of pixel (x, y) through the working row table (the linear and stacked
// readers' view of the image); 255 outside.
inline uint8_t WorkingGreyAt(const EngineContext& ctx, int x, int y) {
    const ImageGeometry& g = ctx.Geometry;
    if (x < 0 || y < 0 || x >= g.ImageWidth || y >= g.ImageHeight) return 255;
    if (static_cast<size_t>(y) >= g.WorkingRows.size || g.WorkingRows[y] == nullptr) return 255;
    return g.WorkingRows[y][x];
}

// Grey values read in a loop over many pixels, with the row table and the bounds read from the
// context once: WorkingGreyAt (Working) or GreyAtOrDark (OrDark), value for value.
class GreyRows {
public:
    static GreyRows Working(const EngineContext& ctx) {
        const ImageGeometry& g = ctx.Geometry;
        return GreyRows(g.WorkingRows.get(), g.WorkingRows.size, g.ImageWidth, g.ImageHeight, 255);
    }
    static GreyRows OrDark(const EngineContext& ctx) {
        const ImageGeometry& g = ctx.Geometry;
        return GreyRows(g.ImageRows.get(), g.ImageRows.size, std::min<int64_t>(g.ImageWidth, int64_t{g.LastColumn} + 1),
                        std::min<int64_t>(g.ImageHeight, int64_t{g.LastRow} + 1), 0);
    }
    int operator()(int x, int y) const {
        if (static_cast<unsigned>(x) >= width_ || static_cast<unsigned>(y) >= height_ ||
            static_cast<size_t>(y) >= count_ || rows_[y] == nullptr)
            return outside_;
        return rows_[y][x];
    }
    // Whether the pixel lies below both limits.
    bool Holds(int x, int y) const {
        return static_cast<unsigned>(x) < width_ && static_cast<unsigned>(y) < height_;
    }
    // The data of a row known to lie below the height limit; null for one without data.
    const uint8_t* RowOrNull(int y) const { return static_cast<size_t>(y) < count_ ? rows_[y] : nullptr; }
    // operator() for a pixel known to lie below both limits (Holds): only its row is checked.
    // The walk area's pixels lie inside the image, which are below the Working limits.
    int Within(int x, int y) const {
        if (static_cast<size_t>(y) >= count_ || rows_[y] == nullptr) return outside_;
        return rows_[y][x];
    }

private:
    // Pixels below both limits are inside.
    GreyRows(const uint8_t* const* rows, size_t count, int64_t width, int64_t height, int outside)
        : rows_(rows),
          count_(count),
          width_(width > 0 ? static_cast<unsigned>(width) : 0u),
          height_(height > 0 ? static_cast<unsigned>(height) : 0u),
          outside_(outside) {}
    const uint8_t* const* rows_;
    size_t count_;
    unsigned width_, height_;
    int outside_;
};

// BinaryAtOffset for loops over many pixels: the row table, the block map and their bounds
// are read from the context once.
class BinaryOffsetReader {
public:
    BinaryOffsetReader(const EngineContext& ctx, int offset)
        : rows_(ctx.Geometry.ImageRows.get()),
          rowCount_(ctx.Geometry.ImageRows.size),
          map_(ctx.Blocks.ThresholdMap.get()),
          cells_(ctx.Blocks.ThresholdMap.size),
          width_(static_cast<unsigned>(ctx.Geometry.ImageWidth)),
          height_(static_cast<unsigned>(ctx.Geometry.ImageHeight)),
          shift_(ctx.Geometry.BlockShift),
          columns_(ctx.Geometry.BlockColumns),
          offset_(offset) {}
    int operator()(int x, int y) const {
        if (static_cast<unsigned>(x) >= width_ || static_cast<unsigned>(y) >= height_ ||
            static_cast<size_t>(y) >= rowCount_ || rows_[y] == nullptr)
            return 255;
        const int bx = x >> shift_;
        if (bx >= columns_) return 255;
        const size_t cell = static_cast<size_t>(y >> shift_) * columns_ + bx;
        if (cell >= cells_) return 255;
        return rows_[y][x] <= static_cast<int64_t>(map_[cell]) + offset_ ? 0 : 255;
    }

private:
    const uint8_t* const* rows_;
    size_t rowCount_;
    const int32_t* map_;
    size_t cells_;
    unsigned width_, height_;
    int shift_, columns_, offset_;
};

// Grey value of the pixel that holds the 1/32-pixel point (x >> 5, y >> 5); 255 outside.
inline uint8_t GreyAtSubpixel(const EngineContext& ctx, int x, int y) {
    return GreyAt(ctx, x >> 5, y >> 5);
}

// Grey value of pixel (x, y); 0 outside (the world beyond the image reads dark).
inline int GreyAtOrDark(const EngineContext& ctx, int x, int y) {
    const ImageGeometry& g = ctx.Geometry;
    if (x < 0 || y < 0 || x > g.LastColumn || y > g.LastRow) return 0;
    return pixel_detail::Inside(g, x, y) ? g.ImageRows[y][x] : 0;
}

// 0 when grey <= block threshold + binary offset, else 255; 255 outside.
inline int BinaryAt(const EngineContext& ctx, int x, int y) {
    return pixel_detail::MapColour(ctx, x, y, ctx.Blocks.BinaryOffset, false);
}

// BinaryAt of the pixel holding the 1/32-pixel point.
inline int BinaryAtSubpixel(const EngineContext& ctx, int x, int y) {
    return BinaryAt(ctx, x >> 5, y >> 5);
}

// 0 when grey <= block threshold + offset, else 255; 255 outside.
inline int BinaryAtOffset(const EngineContext& ctx, int x, int y, int offset) {
    return pixel_detail::MapColour(ctx, x, y, offset, false);
}

// 0 when grey <= t, else 255; 255 outside. No map.
inline int BinaryAtThreshold(const EngineContext& ctx, int x, int y, int t) {
    if (!pixel_detail::Inside(ctx.Geometry, x, y)) return 255;
    return ctx.Geometry.ImageRows[y][x] <= t ? 0 : 255;
}

// 0 when grey < block threshold + binary offset (equal counts as light), else 255; 255 outside.
inline int BinaryAtNotBelow(const EngineContext& ctx, int x, int y) {
    return pixel_detail::MapColour(ctx, x, y, ctx.Blocks.BinaryOffset, true);
}

}  // namespace vistrel
