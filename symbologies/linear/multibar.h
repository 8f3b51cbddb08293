// The MultiBar list: up to three linear symbols read together from one area.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Rebuilds the MultiBar entries from a text such as "I:10,M::AB"; 1 when the text is
// accepted, 0 otherwise (all entries and the count are then cleared).
int ParseMultiBar(EngineContext& ctx, const char* text);
// The byte of two hexadecimal digits, either case; -1 when either is not a digit.
int HexPairToByte(char high, char low);
// The symbology bits of a list letter; 0 for a letter the list does not accept.
uint16_t LinearSymbologyBits(char letter);
// The or of the symbology bits of all entries' letters.
uint16_t MultiBarKindsMask(const EngineContext& ctx);
// 1 when the letter's symbology is enabled in the copy of LinearEnableMask (1 for other letters).
int MultiBarKindEnabled(const EngineContext& ctx, char letter);
// Checks the symbol just decoded (its data in the current symbol, its corners and angle in
// the working result record) against the list; `line` holds the read line's two end points
// (y, x, y, x), `dir` the scan kind, `reading` the sign of the reading sense. -1 no entry
// fits and its symbology is enabled, 1 kept or ignored (the search goes on), 0 every entry
// has its symbol, -2 the kept symbols cannot be assigned.
int MultiBarMatch(EngineContext& ctx, char letter, int length, int dir, int reading, const int line[4]);
// Assigns kept symbols to the entries, the newest always among them; 1 or 0.
int MultiBarAssign(EngineContext& ctx);
// Puts the symbols of same-letter entries in reading order across the lines; returns 1.
int MultiBarOrder(EngineContext& ctx, int dir, int reading);
// 1 when an EAN/UPC symbol was kept with its add-on appended.
int MultiBarAddOnKept(const EngineContext& ctx);
// 1 when a kept symbol's read line ends inside the rectangle of the segment (y1, x1)-(y2, x2),
// widened by 5 pixels along the scan kind's lines and 1 across them.
int MultiBarInsideFound(const EngineContext& ctx, int dir, int y1, int x1, int y2, int x2);
// After a line that matched a symbol to the list: the band of scan lines over the traced
// first bar edge (BarEdgeEnds), so that later lines of the region pass over the symbol.
void MultiBarNoteBand(EngineContext& ctx, int dir, const int* rect);
// 1 when a scan line starting at (startY, startX) on the rectangle lies in a noted band.
int MultiBarLineSkipped(const EngineContext& ctx, int dir, int startY, int startX, const int* rect);
// The matching step of a read that enough lines agree on: the read's length r when the list
// is not active or now complete, -9 when the symbol was kept and entries remain, -1 when it
// is not wanted or the kept symbols cannot be assigned, 0 when the sweep goes on (an EAN/UPC
// main code beside an unread add-on: the answer is kept with the code).
int MultiBarStep(EngineContext& ctx, int r, int dir, int sense);
// Joins the assigned symbols' data into the area's result, one InfData record per entry;
// returns the number of entries, or 0 (nothing joined) while an entry has no symbol.
int JoinMultiBarResults(EngineContext& ctx);

}  // namespace vistrel
