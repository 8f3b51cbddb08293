// Rows of a MicroPDF417 symbol or CC-A / CC-B component read again along lines laid from
// their near row address patterns to their far ones: the pattern positions of the rows read
// so far place every row of the symbol, skewed or in perspective, and a run of incomplete
// rows gets two lines per row with its own direction each.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// The table whose patterns stand at a row's left end: the centre one for a 3-column CC-A,
// which has no left pattern.
int LeftTable(const Pdf417Symbol& s) {
    return s.variant == kPdf417VariantCcA && s.columns == 3 ? kSideCentre : kSideLeft;
}

// A straight fit of one table's pattern positions over the row numbers: the point at row u
// (in 1/32 row) is (y0 + dy u / 32, x0 + dx u / 32) with the slopes in 1/1024 pixel per row.
struct RowFit {
    int64_t y0 = 0, x0 = 0, dy = 0, dx = 0;  // y0, x0 in 1/1024 pixel at row 0
    int rows = 0;
    void At(int u32, int& y, int& x) const {
        y = static_cast<int>((y0 + dy * u32 / 32) / 1024);
        x = static_cast<int>((x0 + dx * u32 / 32) / 1024);
    }
};

// Least squares over the rows of `table` that hold a pattern, fitted again without the
// patterns lying more than two rows' step off the first fit (a pattern stored for a wrong
// row); false with fewer than two rows.
bool FitTable(const EngineContext& ctx, int table, RowFit& f) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const RapRowEntry* e = ctx.Stacked.Pdf.RowIndicators[table];
    const int first = std::max(0, s.firstRow), end = std::min(s.firstRow + s.rows, kPdf417MaxRows);
    bool keep[kPdf417MaxRows];
    for (int r = 0; r < kPdf417MaxRows; ++r) keep[r] = r >= first && r < end && e[r].value >= 0;
    for (int round = 0; round < 2; ++round) {
        int64_t n = 0, sr = 0, srr = 0, sy = 0, sx = 0, sry = 0, srx = 0;
        for (int r = first; r < end; ++r) {
            if (!keep[r]) continue;
            ++n, sr += r, srr += int64_t{r} * r, sy += e[r].y, sx += e[r].x;
            sry += int64_t{r} * e[r].y, srx += int64_t{r} * e[r].x;
        }
        const int64_t d = n * srr - sr * sr;
        if (n < 2 || d == 0) return false;
        f.dy = (n * sry - sr * sy) * 1024 / d;
        f.dx = (n * srx - sr * sx) * 1024 / d;
        f.y0 = (sy * 1024 - f.dy * sr) / n;
        f.x0 = (sx * 1024 - f.dx * sr) / n;
        f.rows = static_cast<int>(n);
        if (round == 1) break;
        const int64_t step = std::max<int64_t>(1024, std::abs(f.dy) + std::abs(f.dx));
        int dropped = 0;
        for (int r = first; r < end; ++r) {
            if (!keep[r]) continue;
            const int64_t ey = e[r].y * int64_t{1024} - (f.y0 + f.dy * r), ex = e[r].x * int64_t{1024} - (f.x0 + f.dx * r);
            if (std::abs(ey) + std::abs(ex) > 2 * step) keep[r] = false, ++dropped;
        }
        if (dropped == 0) break;
    }
    return true;
}


// Samples and reads the line from a near point towards a far one, begun `back` modules before
// the near point and reaching `ahead` modules beyond the far one (module width in 1/16 pixel);
// its direction is the one through the two points, with the major axis the steeper
// coordinate. The codewords stored, 0 none, -1 a line too short.
int ReadBetween(EngineContext& ctx, int ny, int nx, int fy, int fx, int module16, int back, int ahead, int fromRight) {
    const int dy = fy - ny, dx = fx - nx;
    const int axis = std::abs(dx) >= std::abs(dy) ? 0 : 1;
    const int major = axis == 0 ? dx : dy, minor = axis == 0 ? dy : dx;
    if (major == 0) return -1;
    const int sense = major > 0 ? 1 : -1;
    const int t = static_cast<int>(int64_t{minor} * 1024 / major);
    const DirectionSet& d = AxisDirection(ctx, axis) = DirectionFromTangent(t);
    int sy = 0, sx = 0, room = 0;
    const int back16 = MicroPdf417LineStart(ctx, axis, sense, ny, nx, back * module16, sy, sx, room);
    if (back16 == 0) return -1;
    const int extent = std::min(std::abs(major) + static_cast<int>(int64_t{back16 + ahead * module16} * d.Cos / 16384), room);
    if (extent < 20) return -1;
    Pdf417SampleLine(ctx, axis, sense, sy, sx, extent, 0);
    StackedWorkArea& w = ctx.Stacked;
    if (w.Pdf.LineSamples < 50) return -1;
    if (w.Pdf.RunCount <= 8) return 0;
    // Reading begins a little before the near point, which the fit gives to a module or two.
    int span = 99;
    return MicroPdf417ReadRowLine(ctx, fromRight ? 5 : 4, std::max(0, back16 - 2 * module16), span);
}

// The module width (1/16 pixel) from the patterns of the table: mean width / 10 modules.
int ModuleWidth(const EngineContext& ctx, int table) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int64_t sum = 0;
    int n = 0;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
        const RapRowEntry& e = ctx.Stacked.Pdf.RowIndicators[table][r];
        if (e.value >= 0 && e.width > 0) sum += e.width, ++n;
    }
    return n ? static_cast<int>(sum / (10 * n)) : 0;
}

}  // namespace

int MicroPdf417ExtractCodewords2(EngineContext& ctx, int n, const int near[2][2], const int far[2][2], int module16) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    // A 3-column CC-A is read from the right: from the left its first pattern is the centre one.
    const bool ccA3 = LeftTable(s) == kSideCentre;
    const int fromRight = s.lineSide < 0 || ccA3 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        if (ctx.Trace.StopWord) return 0;
        // Line i's place between the segments' ends, in 1/1024 of the way.
        const int64_t f = (2 * int64_t{i} + 1) * 512 / n;
        const auto at = [f](const int p[2][2], int k) {
            return p[0][k] + static_cast<int>((p[1][k] - p[0][k]) * f / 1024);
        };
        const int ly = at(near, 0), lx = at(near, 1), ry = at(far, 0), rx = at(far, 1);
        // The left end of a 3-column CC-A row lies a codeword and its centre pattern beyond it.
        const int r = fromRight ? ReadBetween(ctx, ry, rx, ly, lx, module16, 10, ccA3 ? 30 : 10, 1)
                                : ReadBetween(ctx, ly, lx, ry, rx, module16, 10, 10, 0);
        if (r < 0) return -1;
    }
    return 1;
}

int MicroPdf417RescanRows(EngineContext& ctx) {
    // The lines turn either axis' scan direction; the linear driver's are given back.
    struct Keep {
        EngineContext& ctx;
        const ScanDirection saved;
        ~Keep() { ctx.Direction = saved; }
    } keep{ctx, ctx.Direction};
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    if (s.rows <= 0 || s.columns <= 0 || s.firstRow < 0 || s.firstRow + s.rows > kPdf417MaxRows) return 0;
    RowFit left, right, centre;
    const bool hasLeft = FitTable(ctx, LeftTable(s), left), hasRight = FitTable(ctx, kSideRight, right);
    // A side without patterns lies on the line from the other side through the centre
    // patterns, as far beyond them as the columns put it.
    if (hasLeft != hasRight && LeftTable(s) == kSideLeft && s.columns > 2 && FitTable(ctx, kSideCentre, centre)) {
        const int modules = s.columns == 3 ? 82 : 99;
        const int at = s.lineSide < 0 ? (s.columns == 3 ? 27 : 44) : (s.columns == 3 ? 37 : 54);
        const RowFit& from = hasLeft ? left : right;
        const int ratio = hasLeft ? modules * 1024 / at : modules * 1024 / (modules - at);
        RowFit& to = hasLeft ? right : left;
        to.y0 = from.y0 + (centre.y0 - from.y0) * ratio / 1024;
        to.x0 = from.x0 + (centre.x0 - from.x0) * ratio / 1024;
        to.dy = from.dy + (centre.dy - from.dy) * ratio / 1024;
        to.dx = from.dx + (centre.dx - from.dx) * ratio / 1024;
    } else if (!hasLeft || !hasRight) {
        return 0;
    }
    const int module16 = std::max(ModuleWidth(ctx, kSideRight), ModuleWidth(ctx, LeftTable(s)));
    if (module16 < 12) return 0;
    int empty = 0;
    Pdf417CountErasures(ctx, empty);
    const int last = s.firstRow + s.rows - 1;
    for (int r = s.firstRow; r <= last; ++r) {
        if (w.Pdf.RowStats[r].status >= 100) continue;
        // A run of incomplete rows up to the next complete one with both its patterns.
        int end = r;
        while (end < last && w.Pdf.RowStats[end + 1].status < 200) ++end;
        // Its edges from half a row before its first row to half a row after its last.
        int near[2][2], far[2][2];
        left.At(32 * r - 16, near[0][0], near[0][1]);
        left.At(32 * end + 16, near[1][0], near[1][1]);
        right.At(32 * r - 16, far[0][0], far[0][1]);
        right.At(32 * end + 16, far[1][0], far[1][1]);
        const int result = MicroPdf417ExtractCodewords2(ctx, 2 * (end - r + 1), near, far, module16);
        if (result < 0 || ctx.Trace.StopWord) return 0;
        if (Pdf417CountEmptyCells(ctx) < s.ecLevel && Pdf417CorrectErrors(ctx, s)) return 2;
        r = end;
    }
    return 1;
}

}  // namespace vistrel
