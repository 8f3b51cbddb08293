// Line decoding: a candidate re-aimed on its bar edge, parallel lines swept across it, the
// decoders run on each through the LinearTry entries, reads voted until enough lines agree.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// (y, x): the candidate's bar-edge point. Data length > 0, -1 nothing, -9 partial.
int LinearDecodeLine(EngineContext& ctx, int dir, int sense, int y, int x);
// Counts a read of `length` bytes in the read table: the index of its entry (a new one with
// one line, or a known one with one more), -1 when the table is full.
int VoteRead(EngineContext& ctx, const uint8_t* data, int length);
// 0 when n elements are enough for the first kind of `kinds`, -1 too few.
int LinearMinElements(int n, uint16_t kinds);
// Records the ends of read w's latest line; 1 when its lines are spread by minSpread at both ends.
int LineEdgeStats(EngineContext& ctx, int dir, int minSpread, int w, int startY, int startX, int endY, int endX);

}  // namespace vistrel
