/*
 * Remembers work done on one image area so that it is not repeated: swept lines with their greys
 * and element widths, and traced bar edges. A caller builds a key, asks for the line, and on a
 * miss samples, extracts and then keeps it while ctx.Profile still describes it. Lines form a ring
 * by age, their bytes lie in a second ring in Store, and hash chains lead to them. ClearSweptLines
 * must run before the first line is kept, since buckets start at zero, which is a valid slot
 * number.
 */
#include "symbologies/linear/road/swept_lines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/context.h"

namespace vistrel {

namespace {

bool SameKey(const SweptLineKey& a, const SweptLineKey& b) { return std::memcmp(a.v, b.v, sizeof a.v) == 0; }

int BucketOf(const SweptLineKey& key) {
    uint32_t h = 0;
    for (int v : key.v) h = h * 0x9E3779B1u + static_cast<uint32_t>(v);
    // The modulo by 1024 uses just the low ten bits, so the high ones are folded in first.
    return static_cast<int>((h ^ (h >> 15)) % SweptLineCache::kBuckets);
}

// Forgets the oldest line.
void DropOldest(SweptLineCache& c) {
    const int slot = c.first;
    // Lines enter a chain at its head, so the oldest is its tail. `link` ends on the index that
    // names the slot, be it the bucket or another line's `next`. The slot must be unlinked before
    // reuse, or two chains would run through it.
    int16_t* link = &c.buckets[c.lines[slot].bucket];
    while (*link != slot) link = &c.lines[*link].next;
    *link = c.lines[slot].next;
    c.first = (c.first + 1) % SweptLineCache::kLines;
    --c.lineCount;
}

}  // namespace

void ClearSweptLines(EngineContext& ctx) {
    SweptLineCache& c = ctx.Linear.SweptLines;
    c.first = c.lineCount = c.traceCount = c.nextTrace = 0;
    c.write = 0;
    // Old entries stay in place, unreachable once their chain heads are -1.
    std::fill(std::begin(c.buckets), std::end(c.buckets), static_cast<int16_t>(-1));
}

SweptLineKey SweptLineKeyOf(const EngineContext& ctx, int dir, int sense, int y, int x, int extent, int mode,
                            int capacity) {
    const LinearWorkArea& lin = ctx.Linear;
    const DirectionSet& set = dir == kScanAxisRows ? ctx.Direction.XMajor : ctx.Direction.YMajor;
    // FindSweptLine reads sense, y and x back from places 1 to 3, so their order is fixed.
    return SweptLineKey{{dir, sense, y, x, extent, mode, set.Tan, set.Sin, set.Cos, lin.LinearScanRowLimits[0],
                         lin.LinearScanRowLimits[1], lin.LinearEnableMask, ctx.Stacked.StackedReadingFlag,
                         lin.LinearLineKind, ctx.Stacked.StackedEdgeFloor, capacity}};
}

int FindSweptLine(EngineContext& ctx, const SweptLineKey& key, WorkBuffer<uint8_t>& greys, int* widths, int capacity,
                  int& count) {
    LinearWorkArea& lin = ctx.Linear;
    const SweptLineCache& c = lin.SweptLines;
    if (c.lineCount == 0) return -1;
    for (int i = c.buckets[BucketOf(key)]; i >= 0; i = c.lines[i].next) {
        const SweptLineCache::Line& l = c.lines[i];
        if (!SameKey(l.key, key)) continue;
        // Tested before anything is written, so a miss leaves the caller's buffers and the profile
        // untouched.
        if (l.count > capacity || static_cast<size_t>(l.samples) > greys.size) return -1;
        const uint8_t* kept = c.Store.get() + l.offset;
        std::memcpy(greys.get(), kept, static_cast<size_t>(l.samples));
        // Copied bytewise because the widths follow the greys unpadded: after 101 samples they
        // start at an odd distance from the line's offset.
        std::memcpy(widths, kept + l.samples, sizeof(int) * static_cast<size_t>(l.count));
        ScanProfile& p = ctx.Profile;
        p.StartRow = key.v[2], p.StartColumn = key.v[3];
        p.EndRow = l.endRow, p.EndColumn = l.endColumn;
        p.MeanAmplitude = l.meanAmplitude, p.Clean = l.clean;
        lin.LinearScanDirectionWord = key.v[1];
        count = l.count;
        return l.samples;
    }
    return -1;
}

void KeepSweptLine(EngineContext& ctx, const SweptLineKey& key, const WorkBuffer<uint8_t>& greys, int samples,
                   const int* widths, int count) {
    LinearWorkArea& lin = ctx.Linear;
    SweptLineCache& c = lin.SweptLines;
    const size_t bytes = static_cast<size_t>(samples) + sizeof(int) * static_cast<size_t>(count);
    // The quarter limit stops one long line from pushing out most others; it also turns every line
    // away when Store has no size.
    if (samples <= 0 || count < 0 || bytes > c.Store.size / 4) return;
    // Lines at or after `write` are older than those before it: a line that does not fit before
    // the end goes to the start, and the lines after it, the oldest, go.
    if (c.write + bytes > c.Store.size) {
        while (c.lineCount > 0 && c.lines[c.first].offset >= c.write) DropOldest(c);
        c.write = 0;
    }
    auto overwritten = [&](const SweptLineCache::Line& l) { return l.offset >= c.write && l.offset < c.write + bytes; };
    // Testing the oldest line is enough, because offsets rise with age order from `write` on. With
    // `write` 0, 200 new bytes and old lines at 0, 150 and 300, the first two go and the third
    // stays.
    while (c.lineCount > 0 && (c.lineCount == SweptLineCache::kLines || overwritten(c.lines[c.first])))
        DropOldest(c);
    const int slot = (c.first + c.lineCount) % SweptLineCache::kLines;
    ++c.lineCount;
    SweptLineCache::Line& l = c.lines[slot];
    uint8_t* kept = c.Store.get() + c.write;
    std::memcpy(kept, greys.get(), static_cast<size_t>(samples));
    std::memcpy(kept + samples, widths, sizeof(int) * static_cast<size_t>(count));
    const ScanProfile& p = ctx.Profile;
    l.key = key;
    l.offset = c.write;
    l.samples = samples, l.count = count;
    l.endRow = p.EndRow, l.endColumn = p.EndColumn;
    l.meanAmplitude = p.MeanAmplitude, l.clean = p.Clean;
    // Stored so that dropping the line needs no second hash.
    l.bucket = static_cast<int16_t>(BucketOf(key));
    l.next = c.buckets[l.bucket];
    c.buckets[l.bucket] = static_cast<int16_t>(slot);
    c.write += bytes;
}

// Shares its kept traces with calls of the polarity form that pass 0.
int TraceKeptBarEdge(EngineContext& ctx, int dir, int direction, int y, int x, int length) {
    return TraceKeptBarEdgePolarity(ctx, 0, dir, direction, y, x, length);
}

int TraceKeptBarEdgePolarity(EngineContext& ctx, int polarity, int dir, int direction, int y, int x, int length) {
    SweptLineCache& c = ctx.Linear.SweptLines;
    const int first = ctx.Linear.LinearScanRowLimits[0], limit = ctx.Linear.LinearScanRowLimits[1];
    const int active = ctx.Linear.LinearAreaActive, stacked = ctx.Stacked.StackedReadingFlag;
    for (int i = 0; i < c.traceCount; ++i) {
        const SweptLineCache::Trace& t = c.traces[i];
        // The row limits and both flags are compared too, so a trace made under other settings is
        // a miss.
        if (t.y == y && t.x == x && t.dir == dir && t.direction == direction && t.maximum == length &&
            t.polarity == polarity && t.firstRow == first && t.rowLimit == limit && t.active == active &&
            t.stacked == stacked) {
            // Callers read the edge from ctx.BarEdge, so a hit must fill it as a new trace would.
            ctx.BarEdge = t.edge;
            return t.length;
        }
    }
    const int traced = TraceBarEdgePolarity(ctx, polarity, dir, direction, y, x, length);
    // A failed trace may leave the edge half written: it is traced again when asked again.
    if (traced < 0) return traced;
    SweptLineCache::Trace& t = c.traces[c.nextTrace];
    // Once 256 traces are held, this index points at the oldest, which the next one replaces.
    c.nextTrace = (c.nextTrace + 1) % SweptLineCache::kTraces;
    if (c.traceCount < SweptLineCache::kTraces) ++c.traceCount;
    t = SweptLineCache::Trace{polarity, dir, direction, y, x, length, first, limit, active, stacked, traced, ctx.BarEdge};
    return traced;
}

}  // namespace vistrel
