// A small grey image wired into an engine context the way the area run sets it up: row
// tables, clip limits, a block threshold map and the scan-line buffers.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/context.h"

namespace vistrel::testing_support {

// Owns both the pixels and the context whose row tables point into them, so a Set or Fill after
// construction is seen through ImageRows and WorkingRows at once. The pixel vector must keep its
// storage for as long as the context is used. The constructor leaves the image ready to use, and
// tests then change pixels, block thresholds or context fields through ctx().
class TestImage {
public:
    TestImage(int width, int height, uint8_t fill = 255, int blockShift = 4)
        : ctx_(std::make_unique<EngineContext>()),
          pixels_(static_cast<size_t>(width) * height, fill) {
        ImageGeometry& g = ctx_->Geometry;
        g.ImageWidth = width;
        g.ImageHeight = height;
        g.LastColumn = width - 1;
        g.LastRow = height - 1;
        g.LastColumn32 = (width - 1) * 32;
        g.LastRow32 = (height - 1) * 32;
        g.BlockShift = blockShift;
        g.BlockSize = 1 << blockShift;
        // Rounded up so that a partial block at the edge has its own threshold: 61 pixels in
        // blocks of 16 give 4 columns.
        g.BlockColumns = (width + g.BlockSize - 1) / g.BlockSize;
        g.BlockRows = (height + g.BlockSize - 1) / g.BlockSize;
        g.ImageRows.Allocate(height + 1);
        g.WorkingRows.Allocate(4 * (static_cast<size_t>(height) + 1));
        // The entry at index height is the address just past the last pixel; it has no pixels
        // behind it.
        for (int y = 0; y <= height; ++y) {
            g.ImageRows[y] = pixels_.data() + static_cast<size_t>(y) * width;
            g.WorkingRows[y] = g.ImageRows[y];
        }
        BlockMaps& b = ctx_->Blocks;
        b.ThresholdMap.Allocate(static_cast<size_t>(g.BlockColumns) * g.BlockRows);
        for (size_t i = 0; i < b.ThresholdMap.size; ++i) b.ThresholdMap[i] = 128;
        const size_t profile = 2 * static_cast<size_t>(std::max(width + 1, height + 1));
        ctx_->Linear.ScanGrey.Allocate(profile);
        ctx_->Linear.ScanDerivative.Allocate(profile);
        // The upper limit is exclusive, so the first and last image rows stay out of the scan by
        // default.
        ctx_->Linear.LinearScanRowLimits[0] = 1;
        ctx_->Linear.LinearScanRowLimits[1] = height - 1;
    }

    EngineContext& ctx() { return *ctx_; }
    int width() const { return ctx_->Geometry.ImageWidth; }
    int height() const { return ctx_->Geometry.ImageHeight; }

    // Coordinates are not checked: x must be below width(), or the write lands in a later row.
    void Set(int x, int y, uint8_t v) { pixels_[static_cast<size_t>(y) * width() + x] = v; }
    // Fills the pixels x0 <= x < x1, y0 <= y < y1.
    void Fill(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, v);
    }
    // Takes block indices, not pixels: with the default shift of 4, pixel column 20 lies in block
    // column 1.
    void SetBlockThreshold(int blockColumn, int blockRow, int t) {
        ctx_->Blocks.ThresholdMap[static_cast<size_t>(blockRow) * ctx_->Geometry.BlockColumns +
                                  blockColumn] = t;
    }

private:
    std::unique_ptr<EngineContext> ctx_;
    std::vector<uint8_t> pixels_;
};

}  // namespace vistrel::testing_support
