#include "engine/primitives/scan_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/saturate.h"

namespace vistrel {

DirectionSet& AxisDirection(EngineContext& ctx, int axis) { return axis ? ctx.Direction.YMajor : ctx.Direction.XMajor; }

DirectionSet DirectionFromTangent(int t) {
    const uint32_t q = ISqrt(static_cast<uint32_t>(1024 * 1024 + int64_t{t} * t));
    const int cos = q > 0 ? static_cast<int>(int64_t{1024} * 1024 / q) : 1024;
    return {t, static_cast<int>(int64_t{t} * cos / 1024), cos};
}

int SampleScanLine(EngineContext& ctx, int axis, int direction, int startRow, int startColumn,
                   int extent, uint8_t* buffer, size_t capacity) {
    const int* rowLimits = ctx.Linear.LinearScanRowLimits;
    if (startRow < rowLimits[0] || startRow >= rowLimits[1]) return 0;
    if (startColumn < 1 || startColumn >= ctx.Geometry.ImageWidth - 1) return 0;
    const DirectionSet& set = axis == kScanAxisRows ? ctx.Direction.XMajor : ctx.Direction.YMajor;
    const int cosine = std::abs(set.Cos), sine = std::abs(set.Sin);
    if (cosine == 0 || extent < 0) return 0;
    const int count = ClampToInt(static_cast<int64_t>(extent) * 1024 / cosine + 1);
    const bool xMajor = axis == kScanAxisRows;
    const int xIncrement = xMajor ? cosine : sine;
    const int yIncrement = xMajor ? sine : cosine;
    const int forward = direction > 0 ? 1 : -1;
    int xStep = forward, yStep = forward;
    if (set.Tan < 0) {
        if (xMajor) yStep = -forward;
        else xStep = -forward;
    }
    ScanProfile& p = ctx.Profile;
    p.StartRow = startRow;
    p.StartColumn = startColumn;
    ctx.Linear.LinearScanDirectionWord = direction;
    ImagePoint point{startColumn, startRow};
    const int n = WalkScanLine(ctx, axis, xIncrement, yIncrement, point, count, xStep, yStep,
                               buffer, capacity);
    p.EndRow = point.y;
    p.EndColumn = point.x;
    return n;
}

namespace {

// The moves of `step` from `from` until the walk passes `stop` (reaches it or beyond going
// up, goes below it going down): the first k >= 1 that does; INT64_MAX when none does.
int64_t MovesToStop(int from, int stop, int step) {
    const int64_t gap = int64_t{stop} - from;
    if (step > 0) return std::max<int64_t>(1, (gap + step - 1) / step);
    if (step < 0) return std::max<int64_t>(1, -gap / -step + 1);
    return gap <= 0 ? 1 : INT64_MAX;
}

// The column (row) after `samples` samples: one move of `step` each time the fraction, which
// gains `increment` (0..1024) per sample, passes 1024.
int AfterSamples(int from, int64_t samples, int increment, int step) {
    return static_cast<int>(from + samples * increment / 1024 * step);
}

// Samples n samples of a line whose samples' four pixels all lie on rows with data inside
// the image: the blend of the general walk, without its checks.
void WalkInside(const uint8_t* const* rows, int xIncrement, int yIncrement, int col, int row,
                int64_t n, int xStep, int yStep, uint8_t* buffer) {
    if (yIncrement == 0 && xIncrement == 1024) {
        // Along a row, pixel by pixel: the samples are the pixels.
        const uint8_t* here = rows[row];
        for (int64_t k = 0; k < n; ++k, col += xStep) buffer[k] = here[col];
        return;
    }
    const uint8_t* here = rows[row];
    const uint8_t* across = rows[row + yStep];
    int fx = 0, fy = 0;
    for (int64_t k = 0;;) {
        // p00 x (1024 - fx) + p10 x fx on both rows, then across by fy; all terms are
        // non-negative and below 2^30.
        const int p00 = here[col], p10 = here[col + xStep];
        const int p01 = across[col], p11 = across[col + xStep];
        const int t = p00 * 1024 + (p10 - p00) * fx, b = p01 * 1024 + (p11 - p01) * fx;
        buffer[k] = static_cast<uint8_t>((t * 1024 + (b - t) * fy) >> 20);
        if (++k == n) return;
        fx += xIncrement;
        if (fx >= 1024) fx -= 1024, col += xStep;
        fy += yIncrement;
        if (fy >= 1024) {
            fy -= 1024;
            row += yStep;
            here = rows[row];
            across = rows[row + yStep];
        }
    }
}

}  // namespace

int WalkScanLine(EngineContext& ctx, int axis, int xIncrement, int yIncrement, ImagePoint& point,
                 int count, int xStep, int yStep, uint8_t* buffer, size_t capacity) {
    if (xIncrement == 0 && yIncrement == 0) return 0;
    const ImageGeometry& g = ctx.Geometry;
    const int firstRow = ctx.Linear.LinearScanRowLimits[0];
    const int rowLimit = ctx.Linear.LinearScanRowLimits[1];
    int col = point.x, row = point.y;
    int colStop, rowStop;
    const int64_t reach = static_cast<int64_t>(count);
    if (axis == kScanAxisColumns) {
        rowStop = ClampToInt(std::clamp<int64_t>(row + reach * yStep, firstRow, rowLimit - 1));
        colStop = xStep > 0 ? g.ImageWidth - 1 : 1;
    } else {
        colStop = ClampToInt(std::clamp<int64_t>(col + reach * xStep, 1, g.ImageWidth - 2));
        rowStop = yStep > 0 ? rowLimit : firstRow;
    }
    // The working row of a row inside the image; null for one without data (it reads 255).
    auto rowData = [&](int y) -> const uint8_t* {
        return static_cast<size_t>(y) < g.WorkingRows.size ? g.WorkingRows[y] : nullptr;
    };
    auto grey = [](const uint8_t* r, int x) { return r ? static_cast<int>(r[x]) : 255; };
    auto inside = [&] { return col >= 0 && row >= 0 && col < g.ImageWidth && row < g.ImageHeight; };
    const int64_t limit = capacity < static_cast<size_t>(std::max(count, 0)) ? static_cast<int64_t>(capacity) : count;
    int n = 0;
    if (n >= limit || !inside()) {
        point = {col, row};
        return 0;
    }
    // The rows of the current pixel and of its neighbour across, and the four pixels a sample
    // blends (a neighbour outside the image reads as the current pixel): they change only when
    // the walk moves to another pixel, and a zero fraction gives its neighbours no weight.
    const uint8_t* here = nullptr;
    const uint8_t* across = nullptr;
    bool acrossInside = false;
    auto loadRows = [&] {
        here = rowData(row);
        acrossInside = row + yStep >= 0 && row + yStep < g.ImageHeight;
        across = acrossInside ? rowData(row + yStep) : nullptr;
    };
    // The blend of a sample along x on both rows, from the four pixels: p00 x 1024 +
    // (p10 - p00) x fx on this row, the same on the row across.
    int64_t top = 0, topStep = 0, bottom = 0, bottomStep = 0;
    auto loadPixels = [&] {
        const bool nextInside = col + xStep >= 0 && col + xStep < g.ImageWidth;
        const int64_t p00 = grey(here, col);
        const int64_t p10 = nextInside ? grey(here, col + xStep) : p00;
        const int64_t p01 = acrossInside ? grey(across, col) : p00;
        const int64_t p11 = nextInside && acrossInside ? grey(across, col + xStep) : p00;
        top = p00 * 1024, topStep = p10 - p00;
        bottom = p01 * 1024, bottomStep = p11 - p01;
    };
    int64_t columnMoves = MovesToStop(col, colStop, xStep), rowMoves = MovesToStop(row, rowStop, yStep);
    // With increments of at most a pixel, the walk ends at the first of: the buffer or count,
    // the column stop, the row stop, a row outside the image. When every sample before that
    // reads its four pixels inside the image, it runs without checks.
    if (xIncrement >= 0 && xIncrement <= 1024 && yIncrement >= 0 && yIncrement <= 1024 &&
        (xStep == 1 || xStep == -1) && (yStep == 1 || yStep == -1)) {
        auto samplesToMoves = [](int64_t moves, int increment) {
            return increment > 0 ? (moves * 1024 + increment - 1) / increment : INT64_MAX;
        };
        const int64_t rowExit = std::min<int64_t>(rowMoves, yStep > 0 ? g.ImageHeight - row : row + 1);
        const int64_t n = std::min({limit, samplesToMoves(columnMoves, xIncrement), samplesToMoves(rowExit, yIncrement)});
        const int lastCol = AfterSamples(col, n - 1, xIncrement, xStep);
        const int lastRow = AfterSamples(row, n - 1, yIncrement, yStep);
        const int colLow = std::min(col, lastCol) + std::min(xStep, 0), colHigh = std::max(col, lastCol) + std::max(xStep, 0);
        const int rowLow = std::min(row, lastRow) + std::min(yStep, 0), rowHigh = std::max(row, lastRow) + std::max(yStep, 0);
        bool rowsInside = colLow >= 0 && colHigh < g.ImageWidth && rowLow >= 0 && rowHigh < g.ImageHeight &&
                          static_cast<size_t>(rowHigh) < g.WorkingRows.size;
        for (int y = rowLow; rowsInside && y <= rowHigh; ++y) rowsInside = g.WorkingRows[y] != nullptr;
        if (rowsInside) {
            WalkInside(g.WorkingRows.get(), xIncrement, yIncrement, col, row, n, xStep, yStep, buffer);
            point = {AfterSamples(col, n, xIncrement, xStep), AfterSamples(row, n, yIncrement, yStep)};
            return static_cast<int>(n);
        }
    }
    loadRows();
    loadPixels();
    int fx = 0, fy = 0;
    for (;;) {
        // The interpolated grey x 1024 x 1024: along x on both rows, then across.
        const int64_t t = top + topStep * fx, b = bottom + bottomStep * fx;
        buffer[n++] = static_cast<uint8_t>((t * 1024 + (b - t) * fy) >> 20);
        fx += xIncrement;
        const bool moved = fx >= 1024;
        if (moved) fx -= 1024, col += xStep;
        fy += yIncrement;
        const bool newRow = fy >= 1024;
        if (newRow) fy -= 1024, row += yStep;
        if (n >= limit) break;
        // A column that did not pass colStop lies inside the image (colStop does); a row may not.
        if (moved && --columnMoves == 0) break;
        if (newRow) {
            if (--rowMoves == 0 || !inside()) break;
            loadRows();
            loadPixels();
        } else if (moved) {
            loadPixels();
        }
    }
    point = {col, row};
    return n;
}

namespace {

// The profile read forward or from its last sample backwards, the ends continued flat.
template <bool Reversed>
struct ProfileView {
    const uint8_t* s;
    int length;
    // Sample i of the view, 0 <= i < length.
    int At(int i) const { return s[Reversed ? length - 1 - i : i]; }
    int operator[](int i) const { return At(std::clamp(i, 0, length - 1)); }
    // Mean of the four samples from two before to one after sample k.
    int FourSampleMean(int k) const {
        return ((*this)[k - 2] + (*this)[k - 1] + (*this)[k] + (*this)[k + 1]) / 4;
    }
};

// Index (in the view) of the peak that starts the first significant fall; -1 when none.
template <bool Reversed>
int FirstSignificantFall(const ProfileView<Reversed>& s, int minimumAmplitude, int& noise) {
    noise = 0;
    bool rising = true, firstFall = true;
    int peakLevel = s.length > 0 ? s.At(0) : 0, peakIndex = 0, peakMean = peakLevel;
    int before = peakLevel;  // sample k - 1
    for (int k = 1; k < s.length; ++k) {
        const int v = s.At(k), d = v - before;
        if (rising && d < 0) {
            peakLevel = before;
            peakIndex = k - 1;
            peakMean = s.FourSampleMean(k);
            rising = false;
        } else if (!rising && d > 0) {
            const int fall = peakLevel - before;
            if (fall >= minimumAmplitude && peakMean - s.FourSampleMean(k) >= minimumAmplitude / 2)
                return peakIndex;
            if (!firstFall && fall > noise) noise = fall;
            firstFall = false;
            rising = true;
        }
        before = v;
    }
    return -1;
}

}  // namespace

int ProfileStatistics(const uint8_t* s, int length, int16_t* derivative, int& contrast,
                      int& imbalance, int& darkLevel, int& lightLevel, int& runs, int& largest) {
    if (length <= 0) return 0;
    derivative[0] = 0;
    int runStart = s[0], highest = 0, lowest = 255, big = 0;
    int rises = 0, falls = 0;
    int64_t amplitudeSum = 0, afterPeaks = 0, afterValleys = 0;
    // Alternating monotone runs, equal samples continuing a run: each inner loop runs to the
    // sample that turns it.
    int k = 1;
    while (k < length) {
        for (; k < length; ++k) {
            const int d = s[k] - s[k - 1];
            derivative[k] = static_cast<int16_t>(d);
            if (d < 0) break;
        }
        if (k >= length) break;
        const int rise = s[k - 1] - runStart;
        runStart = s[k - 1];
        highest = std::max(highest, runStart);
        if (rise >= 15) {
            ++rises;
            amplitudeSum += rise;
            afterPeaks += s[k];
        }
        big = std::max(big, rise);
        for (++k; k < length; ++k) {
            const int d = s[k] - s[k - 1];
            derivative[k] = static_cast<int16_t>(d);
            if (d > 0) break;
        }
        if (k >= length) break;
        const int fall = runStart - s[k - 1];
        runStart = s[k - 1];
        lowest = std::min(lowest, runStart);
        if (fall >= 15) {
            ++falls;
            amplitudeSum += fall;
            afterValleys += s[k];
        }
        big = std::max(big, fall);
        ++k;
    }
    if (rises + falls < 4 || rises == 0 || falls == 0) return 0;
    const int range = highest - lowest;
    contrast = static_cast<int>(afterPeaks / rises - afterValleys / falls);
    imbalance = std::abs(rises - falls);
    darkLevel = lowest + (range >> 3);
    lightLevel = highest - (range >> 3);
    runs = rises + falls;
    largest = big;
    return static_cast<int>(amplitudeSum / runs);
}

int FindLeftQuietZone(const uint8_t* s, int length, int minimumAmplitude, int& noise) {
    noise = 0;
    if (length <= 0) return 0;
    const int peak = FirstSignificantFall(ProfileView<false>{s, length}, minimumAmplitude, noise);
    return peak < 0 ? 0 : peak;
}

int FindRightQuietZone(const uint8_t* s, int length, int minimumAmplitude, int& noise) {
    noise = 0;
    if (length <= 0) return 0;
    const int peak = FirstSignificantFall(ProfileView<true>{s, length}, minimumAmplitude, noise);
    return peak < 0 ? length : length - peak;
}

}  // namespace vistrel
