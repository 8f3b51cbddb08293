// The pairs of a GS1 DataBar Expanded (Stacked) symbol put at their places in the symbol, line
// by line, and the symbol checked and decoded once every place holds a pair.
#pragma once

namespace vistrel {

struct EngineContext;
struct DataBarPair;
struct DataBarSegmentSet;

// The symbol's character count told by its first data character's encodation method: 6 for
// methods 1 and 2, 8 for methods 5 to 12; else -1, with `variableBits` the variable-length
// field (odd/even bit x 2 + size-group bit) of methods 0, 3, 4 and 13, -1 otherwise.
int DataBarExpandedLengthField(int value, int& variableBits);

// The number of pairs of the symbol whose sequence every placed finder follows and whose
// places all hold a pair (only one sequence can, once the size-group bit is known); -1 none.
int DataBarCountFromFinders(const DataBarPair* places, int variableBits);

// The place in a symbol of `pairs` pairs of a pair whose finder lies on `side` (1 forwards in
// reading order, the even places; 2 backwards, the odd ones): the first place of that parity
// whose finder the sequence gives; -1 none.
int DataBarSequencePosition(int pairs, int finder, int side);

// The checksum over the data characters of the first `chars` characters at their places
// (mod 211); -1 when a pair's finder is not the sequence's for their number of pairs.
int DataBarExpandedChecksum(const DataBarPair* places, int chars);

// Puts the pairs of a line (filed as stored set `row`) at their places in the symbol pair
// list, an Omnidirectional half at place 0 or 1 by its first character's type: 1 when every
// place of the symbol holds a pair, 0 while some place is empty, -1 when the line fits no
// free place.
int DataBarAssembleStacked(EngineContext& ctx, const DataBarSegmentSet& line, int row);

// An Expanded symbol whole on one line (its pairs in `line`, `chars` characters read): checked
// against its check character and decoded into the current symbol; the data length, or 0.
int DataBarExpandedLineResult(EngineContext& ctx, const DataBarSegmentSet& line, int chars);

// Checks the symbol of the pair list and decodes its data into the current symbol: mode 1 the
// Omnidirectional halves at places 0 and 1 (their finders against the checksum mod 79), mode
// 3 an Expanded symbol (its check character against 211 (n - 4) plus the checksum); the data
// length, or 0.
int DataBarBuildResult(EngineContext& ctx, int mode);

}  // namespace vistrel
