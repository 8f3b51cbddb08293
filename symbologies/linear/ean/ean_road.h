// Where the EAN/UPC decoder meets the reading road: the per-line, per-area and per-image
// resets of its add-on votes and the final step of a voted read (the add-on).
#pragma once

namespace vistrel {

struct EngineContext;

// At the start of every scan line: add-on votes emptied, nothing seen beyond the symbol.
void EanLineReset(EngineContext& ctx);
// At the start of every scan region: add-on votes, remembered edges and the kept main code.
void EanAreaReset(EngineContext& ctx);
// Per image: the add-on and main-code votes to their start values.
void EanImageReset(EngineContext& ctx);

// Remembers the first bar edge of a main code whose add-on was seen (`state`: EanAddOnSeen)
// for the region; the new count, -1 when the 6 places are taken.
int AddFoundSegment(EngineContext& ctx, int dir, int y1, int x1, int y2, int x2, int state);
// The remembered edge (index) within 10 pixels of either point, -1 none.
int FindNearSegment(const EngineContext& ctx, int dir, int y1, int x1, int y2, int x2);

// The final step of a read voted in by enough lines: the length to report, 0 while the
// sweep should go on (an add-on is there but not voted in yet). Under a MultiBar list such a
// read returns its length with AddOnDecision set: the list decides.
int EanFinishRead(EngineContext& ctx);
// The region's result with add-ons enabled: a region ending without a result beside a kept
// main code reports it once the main-code vote accepts it; otherwise `result`, the main-code
// vote cleared where the region's outcome ends it.
int EanAreaResult(EngineContext& ctx, int result);

}  // namespace vistrel
