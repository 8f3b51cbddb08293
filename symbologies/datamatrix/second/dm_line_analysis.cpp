/*
 * Walks the element widths of one scan line pair by pair, counting two modules for each pair that
 * resembles the one before. The running distance gives the track's end and the points where the
 * count passes multiples of the region count. Both public analyses share this walk and differ by a
 * flag and a starting offset. Widths measured here sit in a scratch record of the context, so a
 * line has to be analysed before the next is measured.
 */
#include "symbologies/datamatrix/second/dm_line_analysis.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"

namespace vistrel {

namespace {

constexpr int kLastCount = 28;

// The point `along` (1/32 px) from p towards q.
ImagePoint Along(ImagePoint p, ImagePoint q, int64_t along, int length) {
    return ImagePoint{p.x + static_cast<int>(along * (q.x - p.x) / length),
                      p.y + static_cast<int>(along * (q.y - p.y) / length)};
}

// Both analyses: `from` the one for a line starting `offset` modules in.
int Analyse(const int* w, int n, int count, int L, ImagePoint p, ImagePoint q, bool from, int offset,
            DmLineAnalysis& out) {
    out = DmLineAnalysis{};
    if (n < 3 || count <= 0 || L <= 0) return -1;
    // With L = 64 the margin may be at most 48 and the first pair 32 to 96.
    if (!from && (w[0] > (75 * L) / 100 || w[1] + w[2] > (3 * L) / 2 || w[1] + w[2] < L / 2)) return -1;
    const int maxRecords = from ? kDmMaxCrossings - 1 : kDmMaxCrossings;
    int64_t at[kDmMaxCrossings] = {};  // crossing positions along the line (1/16 px)
    int width[kDmMaxCrossings] = {};
    int crossings = 0;
    auto record = [&](int64_t position, int pair) {
        if (crossings < maxRecords) at[crossings] = position, width[crossings] = pair, ++crossings;
    };
    int m = 2, ref = w[1] + w[2], older = ref, lastRegular = 2, episodes = 0, t = 0;
    int64_t pos = w[0] + w[1] + w[2];
    enum { kNormal, kPending, kInterpreted } state = kNormal;
    for (int j = 2; j < n / 2; ++j) {
        const int u = w[2 * j - 1] + w[2 * j];
        // The reference follows each accepted pair, so widths may drift gradually; a reference of
        // 64 accepts 50 to 84.
        const bool regular = ref >= (77 * u) / 100 && ref <= (13 * u) / 10;
        if (regular && state != kPending) {
            m += 2, pos += u, lastRegular = 2 * j, state = kNormal, older = ref, ref = u;
            if (m % count == 0) record(pos, u);
            continue;
        }
        // Irregular pairs are bridged only after 16 modules, at most twice, and never back to
        // back. A pending pair is left out of m and pos until its successor joins it.
        if (episodes >= 2 || state == kInterpreted || m < 16) break;
        if (state != kPending) {
            t = u, state = kPending;
            continue;
        }
        if (j == n / 2 - 1 || older <= 0) break;
        // An irregular stretch read as k pairs of the reference width; a boundary inside it is
        // placed in proportion.
        const int k = (older / 2 + u + t) / older;
        if (k > 8 || k == 0) break;
        const int next = (m / count + 1) * count;
        // With older = 64 and t + u = 130, k is 2; from m = 26 and count 14, boundary 28 lies
        // halfway, 65 further on.
        if (m + 2 * k >= next) record(pos + int64_t{next - m} * (t + u) / (2 * k), 2 * (t + u) / (2 * k));
        m += 2 * k, pos += t + u, state = kInterpreted, ref = older, ++episodes;
    }
    out.coverage = lastRegular * 100 / std::max(n - 1, 1);
    if (out.coverage < (from ? 80 : 70) && m < count) {
        out.modules = m;
        return -1;
    }
    // The element after the last regular pair: a single module that closes the track, or the end.
    const int v = lastRegular + 1 < n ? w[lastRegular + 1] : 0;
    // For a reference of 64 this takes a v of 25 to 42, about half a pair.
    if ((150 * v) / 100 < ref && ref < (260 * v) / 100) {
        m += 2;
        pos += from ? (3 * (w[lastRegular] + v)) / 4 - 16 : (3 * ref) / 4 - 16;
        out.coverage = (lastRegular + 2) * 100 / std::max(n - 1, 1);
    } else if (from) {
        pos -= w[lastRegular - 1] / 2 + w[lastRegular] + 16;
        m -= 1;
    } else {
        pos -= 16 + w[lastRegular] / 2;
    }
    const int length = PointDistance(p.x, p.y, q.x, q.y);
    if (length > 0) out.end = Along(p, q, 2 * pos, length);
    int code = from ? (crossings < 2 ? 3 : 2) : (crossings > 1 ? 2 : crossings == 1 ? 3 : -1);
    for (int i = 0; i < crossings; ++i) {
        DmCrossingRecord& r = out.crossing[i];
        r.position = count * (i + 1);
        r.width = width[i];
        // A quarter of the pair is half a module; doubling turns 1/16 px into 1/32 px.
        if (length > 0) r.point = Along(p, q, 2 * (at[i] - width[i] / 4 - 16), length);
    }
    out.crossings = crossings;
    if (m == count * (crossings + 1) && crossings < maxRecords) {
        out.crossing[crossings] = DmCrossingRecord{m, ref, out.end};
        out.crossings = crossings + 1;
        const int whole = m + offset;
        // A whole of 26 gives 0; with count 16, 32 gives 1 and 48 gives 2.
        code = whole < kLastCount ? 0 : ((whole / count) % 2 == 0 ? 1 : 2);
    }
    // The offset enters the total only; record positions stay counted from p.
    out.modules = m + offset;
    out.pairWidth = ref;
    return code;
}

}  // namespace

int DmAnalyseClockLine(const int* w, int n, int count, int L, ImagePoint p, ImagePoint q, DmLineAnalysis& out) {
    return Analyse(w, n, count, L, p, q, false, 0, out);
}

int DmAnalyseClockLineFrom(const int* w, int n, int count, int L, ImagePoint p, ImagePoint q, int offset,
                           DmLineAnalysis& out) {
    return Analyse(w, n, count, L, p, q, true, offset, out);
}

int DmLineWidths(EngineContext& ctx, ImagePoint p, ImagePoint q, int*& widths) {
    widths = ctx.DataMatrix.CountRecords[0].e;
    if (ScanLineSetup(ctx, p.x, p.y, q.x, q.y) <= 0) return -1;
    return ScanLineEdges(ctx, 1, widths, kDmClockWidths);
}

}  // namespace vistrel
