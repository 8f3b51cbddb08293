/*
 * Turns the current area's image size and resolution into clip limits and a block grid, then
 * allocates and releases the work buffers sized from them. SetupDecodeGeometry has to run before
 * AllocateWorkBuffers, because the buffer sizes are computed from ctx.Geometry. Allocation and
 * release walk one buffer list with different functors, and a failed allocation releases the whole
 * set. The kSrcBuffers bit in the area's SourceWord records whether the buffers are held.
 */
#include "engine/geometry.h"

#include <algorithm>

#include "engine/context.h"

namespace vistrel {

namespace {

// Block size in pixels and QR finder line step by resolution class and ModSize 0..4.
constexpr int BlockSizeTable[12][5] = {
    {16, 16, 16, 16, 16},       {16, 16, 32, 32, 32},       {16, 32, 32, 64, 64},
    {16, 32, 64, 64, 64},       {32, 64, 64, 128, 128},     {32, 64, 128, 128, 128},
    {32, 64, 128, 128, 256},    {64, 128, 128, 256, 256},   {64, 128, 256, 256, 256},
    {128, 256, 256, 512, 512},  {128, 256, 512, 512, 512},  {256, 512, 512, 1024, 1024},
};
// Shares its indices with BlockSizeTable, so both need the same rows, and ResolutionClass has to
// stay within 0 to 11.
constexpr int LineStepTable[12][5] = {
    {0, 0, 0, 1, 1},     {0, 0, 1, 2, 2},      {0, 1, 2, 3, 4},      {0, 1, 2, 4, 5},
    {0, 2, 4, 6, 8},     {1, 3, 5, 8, 11},     {1, 4, 6, 11, 13},    {1, 5, 8, 13, 16},
    {2, 6, 11, 17, 22},  {3, 10, 16, 26, 33},  {4, 13, 22, 35, 44},  {6, 20, 33, 53, 66},
};

// The limits descend because the first match wins: 600 matches at i = 7 and gives class 4, while
// anything below 200 gives class 0.
int ResolutionClass(int r) {
    constexpr int lower[] = {4800, 3200, 2400, 1600, 1200, 1000, 800, 600, 400, 300, 200};
    for (int i = 0; i < 11; ++i)
        if (r >= lower[i]) return 11 - i;
    return 0;
}

// The fallback 4 is the shift of 16, the one table size the loop does not test.
int ShiftOfPowerOfTwo(int e) {
    for (int s = 12; s >= 5; --s)
        if (e == (1 << s)) return s;
    return 4;
}

}  // namespace

void SetupDecodeGeometry(EngineContext& ctx) {
    ImageGeometry& g = ctx.Geometry;
    const int a = ctx.Run.CurrentArea;
    const int cls = ResolutionClass(ctx.Settings.Resolution);
    const int modSize = std::clamp(ctx.Run.RunModSize, 0, 4);
    const int w = ctx.Settings.MemSizeX[a];
    const int h = ctx.Settings.MemSizeY[a];
    const int m = std::max(w, h);
    int e = BlockSizeTable[cls][modSize];
    // With resolution 600 and ModSize 3 the table gives 128. A 1000 pixel side keeps it with shift
    // 7, but a longer side of 100 takes the other branch.
    if (e < m) {
        g.BlockSize = e;
        g.BlockShift = ShiftOfPowerOfTwo(e);
    } else {
        // One block would cover the whole image: the largest power of two below m, 16..4096.
        int shift = 4;
        while (shift < 12 && (1 << (shift + 1)) < m) ++shift;
        // For m = 100 the loop stops at shift 6, since 128 is not below 100, so blocks are 64
        // pixels. e is updated too because the grid below divides by it.
        g.BlockSize = e = 1 << shift;
        g.BlockShift = shift;
    }
    ctx.Blocks.ContrastPercent = 60;
    g.ImageWidth = w;
    g.LastColumn = w - 1;
    g.CellColumns8 = (w + 6) / 8;
    // Rounds up so that a partial block at the edge still counts: 100 pixels in blocks of 64 make
    // 2 columns.
    g.BlockColumns = (w + e - 1) / e;
    g.LastColumn32 = (w - 1) * 32;
    g.FinderWalkLimit = 150;
    g.ImageHeight = h;
    g.LastRow = h - 1;
    g.BlockRows = (h + e - 1) / e;
    g.LastRow32 = (h - 1) * 32;
    ctx.Run.QrLineStep = LineStepTable[cls][modSize];
}

namespace {

// Every heap array of one area run, in one place so allocation and release agree.
template <typename F>
void ForEachWorkBuffer(EngineContext& ctx, F&& f) {
    // Sizes come from the geometry at the time of the call. With no image yet, w - 1 wraps around,
    // which does not matter on release because Releaser ignores the size.
    ImageGeometry& g = ctx.Geometry;
    BlockMaps& b = ctx.Blocks;
    LinearWorkArea& lin = ctx.Linear;
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const size_t w = g.ImageWidth, h = g.ImageHeight;
    const size_t L = std::max(w, h) + 1;
    const size_t Lp = std::max<size_t>(L, 481);
    const size_t B = static_cast<size_t>(g.BlockColumns) * g.BlockRows;
    const size_t R = g.BlockRows;
    const size_t lastCol = w - 1, lastRow = h - 1;

    f(g.WorkingRows, 4 * (h + 1));
    f(lin.ScanGrey, 2 * L);
    f(lin.SecondGrey, 2 * L);
    f(lin.ScanDerivative, 2 * L);
    f(lin.Elements, 2 * Lp);
    f(lin.ElementWork, 2 * Lp);
    f(lin.ColumnProfile, 2 * h);
    f(lin.EdgeOffsets, 2 * Lp);
    f(lin.VisitedRuns, 2 * Lp);
    f(lin.SweptLines.Store, 1024 * L);
    f(dm.EdgeList, std::max(w, h));  // 2 x max(w, h) bytes
    f(dm.FirstEdgeOffsets, (std::max(lastCol, lastRow) + 1) / 2);
    f(lin.TriedCellMap, (g.CellColumns8 / 8 + 1) * (h / 8 + 1));
    // One bit per 6 x 6 pixel cell, each row padded to whole bytes: a LastColumn of 99 gives 17
    // cells and 3 bytes. AllocateWorkBuffers repeats these formulas for the row strides, so both
    // must change together.
    f(dm.FineVisited, ((lastCol + 5) / 6 + 7) / 8 * ((lastRow + 5) / 6));
    f(dm.CoarseVisited, ((lastCol + 31) / 32 + 7) / 8 * ((lastRow + 31) / 32));
    f(b.HorizontalTransitions, B);
    f(b.HorizontalTransitionRows, R);
    f(b.VerticalTransitions, B);
    f(b.VerticalTransitionRows, R);
    f(b.EdgeEnergy, B);
    f(b.EdgeEnergyRows, R);
    f(b.HorizontalMax, B);
    f(b.HorizontalMin, B);
    f(b.VerticalMax, B);
    f(b.VerticalMin, B);
    f(b.BlockMax, B);
    f(b.BlockMin, B);
    f(b.ThresholdMap, B);
    f(b.ThresholdRows, R);
    f(b.ThresholdScratch, B);
    f(b.BinaryBlockMap, B);
    f(b.RegionFillX, B);
    f(b.RegionFillY, B);
    f(lin.TransitionBytesH, B);
    f(lin.TransitionBytesV, B);
    f(b.OrientationLabels, B);
    f(b.LabelVisits, B);
    f(lin.ExtentMarks, std::max<size_t>(g.BlockColumns, g.BlockRows));
    f(lin.RegionMapA, B);
    f(lin.RegionMapB, B);
    f(lin.RegionListA, B);
    f(lin.RegionListB, B);
    f(lin.PointListX, 6 * B);
    f(lin.PointListY, 6 * B);
    f(lin.RegionMarks, B);
    f(b.BoundaryX, kBoundaryLists * B);
    f(b.BoundaryY, kBoundaryLists * B);
    // A window of 5 has radius 2 and needs a ring of 3 rows, the current row and the two before
    // it.
    const size_t fr = MeanFilterRadius(ctx.Run.FilterWindow);  // 0: the run does not filter
    f(ctx.MeanFilter.FilteredImage, fr ? w * h : 0);
    f(ctx.MeanFilter.Ring, fr ? (fr + 1) * w : 0);
    f(ctx.MeanFilter.ColumnSums, fr ? w : 0);
}

// Passed to ForEachWorkBuffer by reference, so ok is still readable afterwards. Once one request
// fails, the later ones are skipped.
struct Allocator {
    EngineContext& ctx;
    bool ok = true;
    template <typename T>
    void operator()(WorkBuffer<T>& buf, size_t n) {
        if (!ok) return;
        // The hook, when set, sees the size in bytes and can refuse the request before any memory
        // is asked for.
        if (ctx.AllocationHook && !ctx.AllocationHook(n * sizeof(T))) {
            ok = false;
            return;
        }
        ok = buf.Allocate(n);
    }
};

struct Releaser {
    template <typename T>
    void operator()(WorkBuffer<T>& buf, size_t) { buf.Release(); }
};

template <typename T>
void FillRowTable(WorkBuffer<T*>& rows, T* storage, int rowCount, int stride) {
    // Widening r before the multiplication keeps the offset out of int arithmetic.
    for (int r = 0; r < rowCount; ++r) rows[r] = storage + static_cast<size_t>(r) * stride;
}

}  // namespace

uint32_t AllocateWorkBuffers(EngineContext& ctx) {
    ImageGeometry& g = ctx.Geometry;
    uint32_t& source = ctx.Status.SourceWord[ctx.Run.CurrentArea];
    // Cleared first, so that both failure returns leave the area marked as holding no buffers.
    source &= ~kSrcBuffers;
    if ((source & kSrcWidth) == 0 || (source & kSrcHeight) == 0) return 0;
    g.RegionCellLimit = 2 * g.BlockRows * g.BlockColumns;
    g.RegionBoundaryLimit = (g.BlockRows + g.BlockColumns) * 16;

    Allocator alloc{ctx};
    // The extra entry points just past the last image row.
    const size_t rows = static_cast<size_t>(g.ImageHeight) + 1;
    alloc(g.ImageRows, rows);
    ForEachWorkBuffer(ctx, alloc);
    if (!alloc.ok) {
        // ImageRows is not in the shared list, so it needs its own release here and in
        // FreeWorkBuffers.
        g.ImageRows.Release();
        ForEachWorkBuffer(ctx, Releaser{});
        return 0;
    }
    source |= kSrcBuffers;

    BlockMaps& b = ctx.Blocks;
    LinearWorkArea& lin = ctx.Linear;
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    const int B = g.BlockColumns * g.BlockRows;
    b.BlockCount = B;
    lin.ElementCapacity = static_cast<int>(lin.Elements.size / 2);
    lin.TriedCellRowBytes = g.CellColumns8 / 8 + 1;
    dm.FineRowBytes = ((g.LastColumn + 5) / 6 + 7) / 8;
    dm.FineRows = (g.LastRow + 5) / 6;
    dm.CoarseRowBytes = ((g.LastColumn + 31) / 32 + 7) / 8;
    dm.CoarseRows = (g.LastRow + 31) / 32;
    // Without an area image the row pointers are null, yet the allocation still counts as
    // successful.
    for (size_t j = 0; j < rows; ++j)
        g.ImageRows[j] = ctx.Source.AreaImage ? ctx.Source.AreaImage + j * g.ImageWidth : nullptr;
    FillRowTable(b.HorizontalTransitionRows, b.HorizontalTransitions.get(), g.BlockRows, g.BlockColumns);
    FillRowTable(b.VerticalTransitionRows, b.VerticalTransitions.get(), g.BlockRows, g.BlockColumns);
    FillRowTable(b.EdgeEnergyRows, b.EdgeEnergy.get(), g.BlockRows, g.BlockColumns);
    FillRowTable(b.ThresholdRows, b.ThresholdMap.get(), g.BlockRows, g.BlockColumns);
    // Each list is a slice of B entries in one shared buffer, list i starting at entry i * B.
    for (int i = 0; i < kBoundaryLists; ++i) {
        b.BoundaryXList[i] = b.BoundaryX.get() + static_cast<size_t>(i) * B;
        b.BoundaryYList[i] = b.BoundaryY.get() + static_cast<size_t>(i) * B;
    }
    return source & kSrcBuffers;
}

void FreeWorkBuffers(EngineContext& ctx) {
    ctx.Geometry.ImageRows.Release();
    ForEachWorkBuffer(ctx, Releaser{});
    for (int i = 0; i < kBoundaryLists; ++i) {
        // These are plain pointers into BoundaryX and BoundaryY, so they would dangle after the
        // release.
        ctx.Blocks.BoundaryXList[i] = nullptr;
        ctx.Blocks.BoundaryYList[i] = nullptr;
    }
    // After the area loop CurrentArea has run past the last area; no area holds buffers then.
    if (ctx.Run.CurrentArea >= 0 && ctx.Run.CurrentArea < kAreaCount)
        ctx.Status.SourceWord[ctx.Run.CurrentArea] &= ~kSrcBuffers;
}

}  // namespace vistrel
