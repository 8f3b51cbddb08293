// QR finder-pattern search: line scan for 1:1:3:1:1 runs, grouping of the hits, verification
// with a grey threshold of each finder's own, and the finder records with centre and size.
#pragma once

namespace vistrel {

struct EngineContext;
struct ImagePoint;
struct QrFinderHitGroup;

constexpr int kQrColourDark = 0;
constexpr int kQrColourLight = 255;

// Whole search over the prepared image: the number of finder records (1..192), or -1 with
// FailBits 0x20000000 (no hit) or 0x80000000 (no group verified).
int QrFindFinders(EngineContext& ctx);
// One pass of the line scan from QrScanResumeRow; returns the hits stored in this pass.
int QrScanFinderLines(EngineContext& ctx);
// Groups the hits of this pass into QrFinderHitGroups; returns the new QrGroupCount.
int QrGroupFinderHits(EngineContext& ctx, int hitCount);
// Orders the first groupCount groups by half member count, largest first.
void QrSortFinderGroups(EngineContext& ctx, int groupCount);
// Verifies the groups; the verified ones move to the front. Returns their count.
int QrVerifyFinders(EngineContext& ctx, int groupCount);

// Binary walk (BinaryAtOffset with `offset`) along row y over `colour` ('R' right, 'L' left)
// to the first pixel of the other colour; -1 when more than `limit` pixels or the image
// edge would be passed.
int QrWalkToColourX(EngineContext& ctx, int& x, int y, int colour, char direction, int offset,
                    int limit);
// Cross-check of a group at the first light pixel right of its finder; writes the verified
// group to `out`. 0, or -1 when the finder does not hold.
int QrCrossCheckFinder(EngineContext& ctx, int x, int y, int group, int offset,
                       QrFinderHitGroup& out);
// Grey walks against FinderThreshold (dark when below it), bounded by FinderWalkLimit and
// the image: rows 'R'/'L', columns 'B' (down) / 'T' (up). The coordinate stops at the first
// pixel not of `colour` (0 dark, other light); -1 when the bound is passed.
int QrWalkFinderRows(EngineContext& ctx, int& x, int y, int colour, char direction);
int QrWalkFinderColumns(EngineContext& ctx, int x, int& y, int colour, char direction);

// The six colour changes of a finder along one axis, from the left (top) outside edge to
// the right (bottom) outside edge; see QrMeasureFinderCross.
struct QrFinderCross {
    int r[6];
};

// Builds the finder records from the verified groups; returns the record count.
int QrMakeFinderRecords(EngineContext& ctx, int verifiedCount);
int QrMeasureFinderCross(EngineContext& ctx, int x, int y, QrFinderCross& row,
                         QrFinderCross& column);
int QrCheckFinderRatios(const QrFinderCross& row, const QrFinderCross& column);
int QrIsDuplicateFinder(const EngineContext& ctx, int x, int y, const QrFinderCross& row,
                        const QrFinderCross& column, int recordCount);
int QrCheckSmallFinderDiagonal(EngineContext& ctx, const QrFinderCross& row,
                               const QrFinderCross& column);
// Removes records lying within half the size of an earlier one; returns the new count.
int QrMergeFinders(EngineContext& ctx, int recordCount);
// 0 when at most one side of the box (corners in order, 1/32 px) is less than 70 % dark.
int QrCheckFinderSquare(EngineContext& ctx, const ImagePoint corners[4]);

}  // namespace vistrel
