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
// Joins the assigned symbols' data into the area's result, one InfData record per entry;
// returns the number of entries.
int JoinMultiBarResults(EngineContext& ctx);

}  // namespace vistrel
