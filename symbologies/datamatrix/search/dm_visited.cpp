/*
 * Keeps two bitmaps that record which parts of the image the search has already handled, one bit
 * per cell and eight cells per byte, highest bit first. Marking and testing share CellByte, so
 * they agree on layout and bounds. A pixel counts as visited when either map has its cell set, and
 * marks last until DmClearVisitedMaps runs.
 */
#include "symbologies/datamatrix/search/dm_visited.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/datamatrix/dm_corners.h"

namespace vistrel {

namespace {

// Byte index of cell (i, j) in a map, or -1 outside it.
long CellByte(int i, int j, int rowBytes, int rows, size_t size) {
    // Without the column check, a cell past the right edge would land in the next row's bytes.
    if (i < 0 || j < 0 || i / 8 >= rowBytes || j >= rows) return -1;
    const long b = static_cast<long>(j) * rowBytes + i / 8;
    return static_cast<size_t>(b) < size ? b : -1;
}

bool Marked(const WorkBuffer<uint8_t>& map, int i, int j, int rowBytes, int rows) {
    const long b = CellByte(i, j, rowBytes, rows, map.size);
    // Cell 10 of a row is byte 1, mask 0x20. Cells outside the map read as unmarked.
    return b >= 0 && (map[b] & (0x80 >> (i % 8))) != 0;
}

void Mark(WorkBuffer<uint8_t>& map, int i, int j, int rowBytes, int rows) {
    const long b = CellByte(i, j, rowBytes, rows, map.size);
    if (b >= 0) map[b] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

}  // namespace

void DmClearVisitedMaps(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    if (dm.FineVisited) std::memset(dm.FineVisited.get(), 0, dm.FineVisited.size);
    if (dm.CoarseVisited) std::memset(dm.CoarseVisited.get(), 0, dm.CoarseVisited.size);
}

void DmMarkFine(EngineContext& ctx, int x, int y) {
    // Tested before dividing, since -5 / 6 truncates to 0 and would mark the first cell.
    if (x < 0 || y < 0) return;
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    Mark(dm.FineVisited, x / 6, y / 6, dm.FineRowBytes, dm.FineRows);
}

bool DmVisited(const EngineContext& ctx, int x, int y) {
    if (x < 0 || y < 0) return false;
    const DataMatrixWorkArea& dm = ctx.DataMatrix;
    return Marked(dm.CoarseVisited, x / 32, y / 32, dm.CoarseRowBytes, dm.CoarseRows) ||
           Marked(dm.FineVisited, x / 6, y / 6, dm.FineRowBytes, dm.FineRows);
}

void DmMarkVisited(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    int x0 = DmCorner(dm, 0).x, x1 = x0, y0 = DmCorner(dm, 0).y, y1 = y0;
    for (int k = 1; k < 4; ++k) {
        const ImagePoint p = DmCorner(dm, k);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Corners are in 1/32 pixel, so 1024 units make one 32-pixel cell: 5000 is pixel 156, cell 4.
    x0 /= 1024, x1 /= 1024, y0 /= 1024, y1 /= 1024;
    if (x0 < 0 || y0 < 0 || x1 / 8 >= dm.CoarseRowBytes || y1 >= dm.CoarseRows) return;
    // Fills the upright bounding box, so a rotated symbol also marks cells beside it.
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) Mark(dm.CoarseVisited, i, j, dm.CoarseRowBytes, dm.CoarseRows);
}

}  // namespace vistrel
