// Search driver, line scan and hit grouping of the QR finder-pattern search.
#include <algorithm>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {

namespace {

// True when the prepared image and its threshold map cover the whole area.
bool ImagePrepared(const EngineContext& ctx) {
    const ImageGeometry& g = ctx.Geometry;
    if (g.ImageWidth < 2 || g.ImageHeight < 1) return false;
    if (g.ImageRows.size < static_cast<size_t>(g.ImageHeight)) return false;
    for (int y = 0; y < g.ImageHeight; ++y)
        if (g.ImageRows[y] == nullptr) return false;
    const size_t blocks = static_cast<size_t>(g.BlockColumns) * g.BlockRows;
    return g.BlockColumns > 0 && ((g.ImageWidth - 1) >> g.BlockShift) < g.BlockColumns &&
           ((g.ImageHeight - 1) >> g.BlockShift) < g.BlockRows &&
           ctx.Blocks.ThresholdMap.size >= blocks;
}

// Run-length codes row y into QrRunList: light runs at even indices (index 0 may be 0),
// dark runs at odd ones. Samples are taken as the scan's row buffer holds them: one per
// pixel 0..w-2 (line step above 1) or two per pixel (line step 1), padded with dark to whole
// bytes. A row of more runs than the list holds ends at the last run that fits. Returns the
// index of the last run.
int QrRowRuns(EngineContext& ctx, int y, bool halfPixel) {
    const ImageGeometry& g = ctx.Geometry;
    const uint8_t* row = g.ImageRows[y];
    const int32_t* thresholds = &ctx.Blocks.ThresholdMap[static_cast<size_t>(y >> g.BlockShift) *
                                                         g.BlockColumns];
    const int offset = ctx.Blocks.BinaryOffset;
    const int w = g.ImageWidth;
    const int samples = halfPixel ? 2 * w - 3 : w - 1;
    const int bits = halfPixel ? ((w - 1) * 2 + 6) / 8 * 8 : g.CellColumns8 * 8;
    int* runs = ctx.Qr.QrRunList;

    int count = 0;  // runs stored
    bool colour = true;  // light
    int length = 0;
    for (int i = 0; i < bits; ++i) {
        bool light = false;
        if (i < samples) {
            const int px = halfPixel ? i >> 1 : i;
            const int grey = (halfPixel && (i & 1)) ? (row[px] + row[px + 1]) >> 1 : row[px];
            light = grey > thresholds[px >> g.BlockShift] + offset;
        }
        if (light == colour) {
            ++length;
            continue;
        }
        runs[count++] = length;
        if (count == kQrRunListSize) return count - 1;
        colour = light;
        length = 1;
    }
    runs[count++] = length;
    return count - 1;
}

}  // namespace

int QrFindFinders(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrGroupCount = 0;
    qr.QrScanComplete = 0;
    qr.QrScanResumeRow = 0;
    if (!ImagePrepared(ctx)) {
        ctx.Symbol.FailBits |= 0x20000000;
        return -1;
    }
    int passes = 0;
    do {
        const int hits = QrScanFinderLines(ctx);
        qr.QrGroupCount = QrGroupFinderHits(ctx, hits);
        ++passes;
    } while (qr.QrScanComplete != 1);

    if (qr.QrGroupCount == 0) {
        ctx.Symbol.FailBits |= 0x20000000;
        return -1;
    }
    const int verified = QrVerifyFinders(ctx, qr.QrGroupCount);
    // Groups that pass verification but none of the record checks leave no finder either.
    const int records = verified > 0 ? QrMakeFinderRecords(ctx, verified) : 0;
    if (records == 0) {
        ctx.Symbol.FailBits |= 0x80000000;
        return -1;
    }
    return passes > 1 ? QrMergeFinders(ctx, records) : records;
}

int QrScanFinderLines(EngineContext& ctx) {
    QrWorkArea& qr = ctx.Qr;
    ImageGeometry& g = ctx.Geometry;
    const int d = ctx.Run.QrLineStep + 1;
    const bool halfPixel = d == 1;
    const int* runs = qr.QrRunList;
    qr.QrHitCount = 0;

    for (int y = qr.QrScanResumeRow; y < g.ImageHeight; y += d) {
        const int last = QrRowRuns(ctx, y, halfPixel);
        int position = runs[0];  // sum of the runs before index k
        for (int k = 1; k - 1 <= last - 5; k += 2) {
            const int q0 = runs[k], q1 = runs[k + 1], q2 = runs[k + 2];
            const int q3 = runs[k + 3], q4 = runs[k + 4];
            const int before = runs[k - 1];
            const int after = k + 5 <= last ? runs[k + 5] : 0;
            const int B = q0 + q1, D = B / 4, a = D / 2, b = B - a;
            const auto module = [a, b](int q) { return a <= q && q < b; };
            const bool hit = (before >= B - D || after >= B - D) && module(q0) && module(q1) &&
                             module(q3) && module(q4) && B <= q2 && q2 < 2 * B - D;
            if (hit) {
                if (qr.QrHitCount >= kQrMaxFinderHits) {
                    qr.QrScanResumeRow = y;
                    return qr.QrHitCount;
                }
                const int p = position + q0 + q1 + q2 + q3 + q4;
                qr.QrFinderHitX[qr.QrHitCount] = halfPixel ? (p + 1) / 2 : p;
                qr.QrFinderHitY[qr.QrHitCount] = y;
                ++qr.QrHitCount;
                g.FinderWalkLimit = std::max(g.FinderWalkLimit, 2 * B - D);
            }
            position += runs[k] + runs[k + 1];
        }
    }
    if (g.FinderWalkLimit > g.ImageHeight / 4) g.FinderWalkLimit = g.ImageHeight / 4;
    qr.QrScanComplete = 1;
    return qr.QrHitCount;
}

int QrGroupFinderHits(EngineContext& ctx, int hitCount) {
    QrWorkArea& qr = ctx.Qr;
    // A full group table keeps no group of this pass and is already in order: grouping the
    // hits again would cost up to hits x groups comparisons per pass for nothing.
    if (qr.QrGroupCount >= kQrMaxHitGroups) return qr.QrGroupCount;
    const int T = (ctx.Run.QrLineStep + 1) * 5;
    const int* hx = qr.QrFinderHitX;
    const int* hy = qr.QrFinderHitY;
    int16_t* member = qr.QrHitGroupOf;
    int* reference = qr.QrGroupReference;

    // Each hit joins the first group whose latest hit lies close above it.
    int opened = 0;
    for (int j = 0; j < hitCount; ++j) {
        int k = 0;
        while (k < opened && !(hx[reference[k]] - T < hx[j] && hx[j] < hx[reference[k]] + T &&
                               hy[j] - hy[reference[k]] < T))
            ++k;
        if (k == opened) {
            if (opened + 1 >= kQrMaxGroupNumbers) {
                member[j] = -1;
                continue;
            }
            ++opened;
        }
        reference[k] = j;
        member[j] = static_cast<int16_t>(k);
    }

    // Member counts (at most kQrMaxListedMembers listed), then the middle member of each.
    int* listed = qr.QrGroupMembers;
    std::fill(listed, listed + opened, 0);
    for (int j = 0; j < hitCount; ++j)
        if (member[j] >= 0 && listed[member[j]] < kQrMaxListedMembers) ++listed[member[j]];
    int* slot = reference;  // reused: table index of each kept group, -1 when dropped
    int* seen = qr.QrGroupSeen;
    int added = qr.QrGroupCount;
    for (int k = 0; k < opened; ++k) {
        seen[k] = 0;
        slot[k] = -1;
        if (listed[k] < 2 || added >= kQrMaxHitGroups) continue;
        slot[k] = added;
        qr.QrGroupHalfCounts[added] = std::min(listed[k] >> 1, kQrMaxHitGroups);
        ++added;
    }
    for (int j = 0; j < hitCount; ++j) {
        const int k = member[j];
        if (k < 0 || slot[k] < 0) continue;
        if (seen[k]++ == std::min(listed[k] >> 1, kQrMaxHitGroups)) {
            QrFinderHitGroup& group = qr.QrFinderHitGroups[slot[k]];
            group = QrFinderHitGroup{};
            group.X = hx[j];
            group.Y = hy[j];
        }
    }
    QrSortFinderGroups(ctx, added);
    return added;
}

void QrSortFinderGroups(EngineContext& ctx, int groupCount) {
    QrWorkArea& qr = ctx.Qr;
    for (int p = 0; p + 1 < groupCount; ++p) {
        int best = p;
        for (int q = p + 1; q < groupCount; ++q)
            if (qr.QrGroupHalfCounts[q] > qr.QrGroupHalfCounts[best]) best = q;
        if (best == p) continue;
        std::swap(qr.QrFinderHitGroups[p].X, qr.QrFinderHitGroups[best].X);
        std::swap(qr.QrFinderHitGroups[p].Y, qr.QrFinderHitGroups[best].Y);
        std::swap(qr.QrGroupHalfCounts[p], qr.QrGroupHalfCounts[best]);
    }
}

}  // namespace vistrel
