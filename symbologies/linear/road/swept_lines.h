// The lines a linear area has swept and the resume and candidate bar edges it has traced (a
// candidate's edge traced again when a later line hits the same point). Candidates on the same
// bars trace the same edge and sweep the same lines, sample for sample, and the scan-line
// dispatch lays some lines again (the centre line of each region, rows scanned once more): a
// line kept here gives its greys and elements back without sampling and extracting it again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/primitives/bar_edge.h"
#include "engine/work_buffer.h"

namespace vistrel {

struct EngineContext;

// Everything a swept line's greys and elements depend on besides the image: the line, its
// direction set, the extraction mode and the settings the extraction reads.
struct SweptLineKey {
    static constexpr int kFields = 16;
    int v[kFields] = {};
};

struct SweptLineCache {
    static constexpr int kLines = 512;
    static constexpr int kBuckets = 1024;
    static constexpr int kTraces = 256;  // room for an area's traces: a full ring drops the oldest
    struct Line {
        SweptLineKey key;
        size_t offset = 0;  // greys, then the elements, in Store
        int samples = 0, count = 0, endRow = 0, endColumn = 0, meanAmplitude = 0, clean = 0;
        int16_t bucket = 0, next = -1;  // the line's bucket and the next line in it
    };
    struct Trace {
        int polarity = 0, dir = 0, direction = 0, y = 0, x = 0, maximum = 0;
        int firstRow = 0, rowLimit = 0, active = 0, stacked = 0;  // what the trace reads besides
        int length = 0;                                          // its result
        BarEdgeTrace edge;
    };
    // The kept lines, oldest first from `first`, in Store in that order from `write` on and
    // round to it: the next line overwrites the oldest ones.
    Line lines[kLines];
    int first = 0, lineCount = 0;
    size_t write = 0;
    int16_t buckets[kBuckets] = {};  // the newest line of each key hash, -1 for none
    Trace traces[kTraces];
    int traceCount = 0, nextTrace = 0;
    WorkBuffer<uint8_t> Store;  // the kept lines' greys and elements
};

// The modes of a kept line's key: a line swept across a candidate, a continuation's swept
// line, a line of the scan-line dispatch, the bar-angle probes' line.
constexpr int kKeptSweptLine = 0;
constexpr int kKeptContinuationLine = 1;
constexpr int kKeptDispatchLine = 2;
constexpr int kKeptProbeLine = 3;

// Forgets every kept line and trace (the image or the area changes).
void ClearSweptLines(EngineContext& ctx);
// The key of the line from (y, x) along `dir` and `sense` for `extent` pixels, extracted in
// `mode` into at most `capacity` elements.
SweptLineKey SweptLineKeyOf(const EngineContext& ctx, int dir, int sense, int y, int x, int extent, int mode,
                            int capacity);
// A kept line: its greys into `greys`, its elements into widths and the scan profile as its
// sampling and extraction left them; the sample count, or -1 when the line is not kept.
int FindSweptLine(EngineContext& ctx, const SweptLineKey& key, WorkBuffer<uint8_t>& greys, int* widths, int capacity,
                  int& count);
// Keeps the line just sampled into `greys` (`samples`) and extracted into widths (`count`).
void KeepSweptLine(EngineContext& ctx, const SweptLineKey& key, const WorkBuffer<uint8_t>& greys, int samples,
                   const int* widths, int count);
// TraceBarEdge(ctx, dir, direction, y, x, length), its edge kept once it succeeds.
int TraceKeptBarEdge(EngineContext& ctx, int dir, int direction, int y, int x, int length);
// The same for TraceBarEdgePolarity(ctx, polarity, dir, direction, y, x, length).
int TraceKeptBarEdgePolarity(EngineContext& ctx, int polarity, int dir, int direction, int y, int x, int length);

}  // namespace vistrel
