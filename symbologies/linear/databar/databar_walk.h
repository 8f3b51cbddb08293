// The pair walk of GS1 DataBar Omnidirectional and Expanded: from the finder that the entry
// found near the start of the run list, character, finder and character of each pair in
// turn, with the guard and end checks that tell where the symbol or its row ends.
#pragma once

namespace vistrel {

struct EngineContext;
struct DataBarSegmentSet;

// Where and which way the finder lies at element `pos` or one element on: the side code
// (1 forwards at pos, 2 forwards at pos + 1, 3 backwards at pos, 4 backwards at pos + 1; 0
// none), `finder` the element index of its first element along the line and `orient` +1
// forwards, -1 backwards.
int DataBarFindFinder(const int* P, int count, int pos, int& finder, int& orient);

// Whether the guard's narrow element lies between 0.5 and 1.5 modules of a character of
// `width` measured over `modules` modules.
bool DataBarGuardCheck(int element, int width, int modules);

// What follows a character (the `avail` elements from e on, the module from its `width`
// over `modules`): 0 a further element of the symbol, 9 the end guard and the quiet zone, 1
// another character, 2 an end inferred (too little of a character follows).
int DataBarEndCheck(const int* e, int avail, int width, int modules);

// The walk from the finder at element f (orientation `orient`): the line's pairs into `set`
// (Count, FirstFinder), up to 2 Omnidirectional or 11 Expanded pairs, and the
// DataBar words of the line (DataBarEndCode, DataBarStopFlag, DataBarHalfFlag; SymbolMayContinue).
// `lastElement` gets the index of the symbol's last element met (the end guard's outer
// element when seen).
// Returns 1 when the walk ended where the symbol or its row ends or the line runs out, 0
// when the first character lacks its guard, -1 on an element that reads no character.
int DataBarDecodePairs(EngineContext& ctx, const int* P, int count, int f, int orient, DataBarSegmentSet& set,
                       int& lastElement);

}  // namespace vistrel
