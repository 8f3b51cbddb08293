// Finder records from the verified groups: the full cross measurement, ratio, duplicate and
// small-finder checks, the merge after several scan passes, and the outline check of a box.
#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {

// Groups are taken in order and the first failed check drops a group, so an earlier group wins
// over a later duplicate. Filling stops quietly once the record table is full.
int QrMakeFinderRecords(EngineContext& ctx, int verifiedCount) {
    QrWorkArea& qr = ctx.Qr;
    int count = 0;
    for (int k = 0; k < verifiedCount && count < kQrMaxFinderRecords; ++k) {
        const QrFinderHitGroup& group = qr.QrFinderHitGroups[k];
        // The threshold is shared state: the walks and the diagonal check below read it from the
        // context, so it must be set before measuring. It keeps the last tried group's value after
        // the return.
        ctx.Lines.FinderThreshold = static_cast<uint8_t>(group.Threshold);
        QrFinderCross row, column;
        if (QrMeasureFinderCross(ctx, group.X, group.Y, row, column) < 0) continue;
        if (QrCheckFinderRatios(row, column) < 0) continue;
        if (QrIsDuplicateFinder(ctx, group.X, group.Y, row, column, count) < 0) continue;
        // r[2] and r[3] are the light pixels on either side of the centre, so a difference of 7
        // means a centre 6 pixels wide. Only centres up to that width get the extra diagonal
        // check.
        if (row.r[3] - row.r[2] <= 7 && QrCheckSmallFinderDiagonal(ctx, row, column) < 0) continue;
        const int* r = row.r;
        const int* s = column.r;
        QrFinderRecord& record = qr.QrFinderRecords[count++];
        // The dark extent runs from pixel r[0] + 1 to r[5] - 1, and its middle is stored in 1/32
        // pixel. For r[0] = 9 and r[5] = 31 it covers pixels 10 to 30, and 16 * 41 = 656 is 20.5
        // pixels.
        record.X = 16 * (r[0] + r[5] + 1);
        record.Y = 16 * (s[0] + s[5] + 1);
        // Half the mean of the two extents, in 1/32 pixel. If both differences are 19, Size is 8 *
        // 40 = 320, or 10 pixels.
        record.Size = 8 * ((r[5] - r[1]) + (s[5] - s[1]) + 2);
        record.Threshold = ctx.Lines.FinderThreshold;
        record.Offset = group.Offset;
        record.Light = group.Light;
        record.Dark = group.Dark;
    }
    return count;
}

// The start must lie in the dark centre. With modules of 3 pixels and dark from 10 to 30, the
// stops are 9, 12, 15, 25, 28 and 31. One failed walk abandons the measurement, leaving the
// outputs partly filled.
int QrMeasureFinderCross(EngineContext& ctx, int x, int y, QrFinderCross& row,
                         QrFinderCross& column) {
    // Outward from the centre: dark centre, light ring, dark ring; each stop is the first
    // pixel of the next colour.
    int* r = row.r;
    int p = x;
    if (QrWalkFinderRows(ctx, p, y, kQrColourDark, 'R') < 0) return -1;
    r[3] = p;
    if (QrWalkFinderRows(ctx, p, y, kQrColourLight, 'R') < 0) return -1;
    r[4] = p;
    if (QrWalkFinderRows(ctx, p, y, kQrColourDark, 'R') < 0) return -1;
    r[5] = p;
    p = x;
    if (QrWalkFinderRows(ctx, p, y, kQrColourDark, 'L') < 0) return -1;
    r[2] = p;
    if (QrWalkFinderRows(ctx, p, y, kQrColourLight, 'L') < 0) return -1;
    r[1] = p;
    if (QrWalkFinderRows(ctx, p, y, kQrColourDark, 'L') < 0) return -1;
    r[0] = p;

    // The column is walked through the middle of the row's outer edges rather than through x, so
    // the row has to be complete first.
    const int xc = (r[0] + r[5]) / 2;
    int* s = column.r;
    p = y;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourDark, 'B') < 0) return -1;
    s[3] = p;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourLight, 'B') < 0) return -1;
    s[4] = p;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourDark, 'B') < 0) return -1;
    s[5] = p;
    p = y;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourDark, 'T') < 0) return -1;
    s[2] = p;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourLight, 'T') < 0) return -1;
    s[1] = p;
    if (QrWalkFinderColumns(ctx, xc, p, kQrColourDark, 'T') < 0) return -1;
    s[0] = p;
    return 0;
}

int QrCheckFinderRatios(const QrFinderCross& row, const QrFinderCross& column) {
    const int* r = row.r;
    const int* s = column.r;
    const int wr = r[5] - r[0], wc = s[5] - s[0];
    // Row width must be between half and 2.5 times the column height: for a height of 20, from 10
    // to 50.
    if (wr < wc / 2 || wr > wc / 2 + 2 * wc) return -1;
    // Module proportions are tested on the column alone. Using the stops 9, 12, 15, 25, 28, 31: t
    // = 38, u = 12, and the allowed range is 6 to 18. The three doubled spans, each about two
    // modules long, come out as 12, 12 and 12.
    const int t = 2 * (s[4] - s[0]);
    int u = t / 3;
    if (2 * (t - 3 * u) > u) u += 1;
    const int lo = u >> 1, hi = u + lo;
    const auto within = [lo, hi](int v) { return lo <= v && v <= hi; };
    if (!within(2 * (s[2] - s[0])) || !within(2 * ((s[4] - s[2]) / 2)) || !within(2 * (s[5] - s[3])))
        return -1;
    return 0;
}

// The window around an earlier centre is half the new finder's own width and height, not the
// stored Size. A row difference of 22 gives 352, or 11 pixels, to either side; a point exactly on
// the limit is no duplicate.
int QrIsDuplicateFinder(const EngineContext& ctx, int x, int y, const QrFinderCross& row,
                        const QrFinderCross& column, int recordCount) {
    const int hx = 16 * (row.r[5] - row.r[0]);
    const int hy = 16 * (column.r[5] - column.r[0]);
    for (int i = 0; i < recordCount; ++i) {
        const QrFinderRecord& rec = ctx.Qr.QrFinderRecords[i];
        if (rec.X - hx < 32 * x && 32 * x < rec.X + hx && rec.Y - hy < 32 * y && 32 * y < rec.Y + hy)
            return -1;
    }
    return 0;
}

int QrCheckSmallFinderDiagonal(EngineContext& ctx, const QrFinderCross& row,
                               const QrFinderCross& column) {
    const int cx = row.r[2] + (row.r[3] - row.r[2]) / 2;
    const int cy = column.r[2] + (column.r[3] - column.r[2]) / 2;
    const uint8_t threshold = ctx.Lines.FinderThreshold;
    int dark = 0;
    // Counts an unbroken dark run through the centre: up to 10 pixels up and left including the
    // centre, then up to 9 down and right. Each arm ends at its first light pixel, and 4 dark
    // pixels in total are enough.
    for (int i = 0; i <= 9 && GreyAt(ctx, cx - i, cy - i) < threshold; ++i) ++dark;
    for (int j = 0; j <= 8 && GreyAt(ctx, cx + 1 + j, cy + 1 + j) < threshold; ++j) ++dark;
    return dark >= 4 ? 0 : -1;
}

int QrMergeFinders(EngineContext& ctx, int recordCount) {
    QrFinderRecord* records = ctx.Qr.QrFinderRecords;
    for (int p = 0; p < recordCount; ++p) {
        const int h = records[p].Size / 2;
        const int px = records[p].X, py = records[p].Y;
        for (int q = p + 1; q < recordCount;) {
            if (px - h < records[q].X && records[q].X < px + h && py - h < records[q].Y &&
                records[q].Y < py + h) {
                // Closing the gap keeps the records in order. `q` stays put because the next
                // record has just moved into its place.
                for (int m = q; m + 1 < recordCount; ++m) records[m] = records[m + 1];
                --recordCount;
            } else {
                ++q;
            }
        }
    }
    return recordCount;
}

// Judges darkness by the FinderThreshold currently in the context, so the caller must have the one
// for this box in place.
int QrCheckFinderSquare(EngineContext& ctx, const ImagePoint corners[4]) {
    constexpr int kPoints = 15;
    const uint8_t threshold = ctx.Lines.FinderThreshold;
    int failed = 0;
    for (int side = 0; side < 4; ++side) {
        const ImagePoint& a = corners[side];
        const ImagePoint& b = corners[(side + 1) % 4];
        int xs[kPoints], ys[kPoints];
        PointsBetween(a.x, a.y, b.x, b.y, kPoints, xs, ys);
        int dark = 0;
        for (int i = 0; i < kPoints; ++i)
            if (GreyAtSubpixel(ctx, xs[i], ys[i]) <= threshold) ++dark;
        // The percentage is truncated: 11 dark points of 15 give 73 and pass, 10 give 66 and fail
        // the side.
        if (dark * 100 / kPoints < 70) ++failed;
    }
    return failed > 1 ? -1 : 0;
}

}  // namespace vistrel
