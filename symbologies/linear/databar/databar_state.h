// State of the GS1 DataBar decoders held in the linear work area.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kDataBarPairsMax = 11;
constexpr int kDataBarSegmentSets = 12;
constexpr int kDataBarLineElements = 2048;

// Finder values: 0-8 Omnidirectional, 10-15 Expanded (finder A is 10, F 15).
constexpr int kDataBarFinderA = 10;
inline bool DataBarOmniFinder(int finder) { return finder >= 0 && finder <= 8; }
inline bool DataBarExpandedFinder(int finder) { return finder >= kDataBarFinderA && finder <= kDataBarFinderA + 5; }

// One character read on a line: its value and module widths in the character's own order.
struct DataBarLineChar {
    int Value = -1;
    uint8_t Modules[8] = {};
};

// A finder with the characters on either side of it, as a line met them: Left is the one
// before the finder along the line (read in the line's order), Right the one after it (read
// from its far end). Orient is +1 when the finder lay forwards along the line. Side is the
// half of an Omnidirectional symbol the finder belongs to, from the colour of its first
// element in its own order: 1 the left half (a space), 2 the right half (a bar).
struct DataBarLinePair {
    int Finder = -1;
    int Orient = 0;
    int Side = 0;
    DataBarLineChar Left, Right;
};

// The pairs of one line: a row of a stacked symbol, or the whole symbol.
struct DataBarSegmentSet {
    DataBarLinePair Pairs[kDataBarPairsMax];
    int Count = 0;
    int FirstFinder = 0;             // element index of the first finder
    int Repeat = 0;
    int RowEnds[4] = {};             // (y, x) of the row's first and last bar on a swept line
    int RowInner[4] = {};            // (y, x) of those bars' inner edges
    int HasEnds = 0;
    int EndsPairs = 0;               // the pairs of the read that placed those ends
    int Sense = 0;                   // the sense of a swept line that meets its pairs in their order
};

// A pair at its place in the symbol: its first and second character in reading order (-1
// while not read), its finder (-1 an empty place; forwards in reading order at even places),
// the stored set of the line that brought it, and whether its place was only inferred
// (another place of the symbol would have held it as well).
struct DataBarPair {
    DataBarLineChar First, Second;
    int Finder = -1;
    int Uncertain = 0;
    int Row = -1;
};

struct DataBarSegmentStore {
    DataBarSegmentSet Sets[kDataBarSegmentSets];
    int Count = 0;
    // The symbol pair list of the Expanded symbol under way, by place (0 holds the check
    // character), and the sample sense in which it reads forwards (0 not known).
    DataBarPair Places[kDataBarPairsMax];
    int SymbolSense = 0;
};

// The last character a line read of a symbol under way, for the line that continues it: its
// value, kind, the step it was read in along the line, the width of its pair's finder, the
// finder's orientation, and whether it followed the finder.
struct DataBarLastChar {
    int Value = -1;
    int Kind = 0;
    int Step = 0;
    int FinderWidth = 0;
    int Orient = 0;
    int AfterFinder = 0;
};

// The words of the DataBar decoders that every scan region starts afresh.
struct DataBarWords {
    int DataBarMode = 0;           // 1 Omnidirectional, 2 Limited, 3 Expanded; 0 none
    int DataBarReadUnderWay = -1;  // rows of a stacked symbol in progress; -1 after the area reset
    int DataBarPairsRead = 0;
    int DataBarEndCode = 0;        // 0 none, 1 an end inferred, 9 the end guard seen
    // Where the line's first finder lay: 1 forwards at the finder search's position, 2
    // forwards one element on, 3 backwards at the position, 4 backwards one element on; 0 none.
    int DataBarSideCode = 0;
    // The way a symbol read whole on the last line reads along it (+1 from its start), 0
    // for a symbol assembled from stored rows.
    int WholeLineDirection = 0;
    int DataBarStopFlag = 0;       // the walk ended on an element that reads no finder
    int DataBarHalfFlag = 0;       // the character after the line's last finder is an outer one
    int DataBarExpectedChars = -1; // the symbol's characters, -1 while not known
    int DataBarVariableBits = -1;  // Expanded odd/even bit x 2 + size-group bit, -1 not known
    int LineSet = -1;              // the stored set the last line repeated, -1 none
    int StoredSet = -1;            // the stored set that holds the last line, -1 none
    // The stored set that holds the last line's row, whether the line was stored or not (-1
    // none), and the line's order against it: +1 its pairs in the set's order, -1 the set
    // read from its other end.
    int RowSet = -1, LineOrder = 0;
    // The rows of the last symbol assembled: a bit per stored set used, and the sets holding
    // its first and its last place.
    unsigned UsedSets = 0;
    // The way each set of the symbol lies in it: +1 its pairs in the symbol's reading order
    // (the order of the places), -1 the other way.
    int SetOrder[kDataBarSegmentSets] = {};
    int FirstRowSet = -1, LastRowSet = -1;
    // Of the last assembly: the places holding a pair, and 0x1 when the symbol's first place
    // holds one, 0x2 when its last place does.
    int DataBarPlacedCount = 0;
    int DataBarPlacedEnds = 0;
    int RowsCornered = 0;          // the stored corners are those of the symbol's outer rows
    int DataBarStackingOrder = 0;  // +1 the rows follow each other downwards / rightwards, -1 the
                                   // other way, 0 not known
    int CandidateElement = 0;      // a dark element of the line's first finder, from P
    int LastReadElement = 0;       // the last element the line's read met (its guard when seen), from P
    DataBarLastChar LastChar;      // of the last line that read pairs
    int LastCharElement = 0;       // where that character begins in the list the reader was given
};

// The words, and what lives longer: the stored rows (for the area's other regions), and the
// line's pairs and a swept line's elements with every edge kept (both written before each use).
struct DataBarState : DataBarWords {
    DataBarSegmentStore Store;
    DataBarSegmentSet LinePairs;  // the pairs of the line being read (cleared when a finder is met)
    int LineElements[kDataBarLineElements] = {};
};

}  // namespace vistrel
