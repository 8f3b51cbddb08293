// The GS1 DataBar decoders: ReadLine entries of the linear decoder contract
// (road/linear_decoder.h) for DataBar Omnidirectional / Expanded, the segment store that
// assembles stacked symbols from their rows, and the area reset.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct DataBarSegmentSet;
struct DataBarLinePair;
struct LineDecodeState;

// ReadLine: reads the DataBar pairs from P on (the first finder within reach of P), files
// them in the segment store and assembles the symbol from every row stored. The data length
// when a symbol is complete (letter 'R'); 0 with DataBarPairsRead above 0 when pairs were
// read but the symbol is not complete; -1 nothing.
int DataBarReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);

// The finder search from 10 elements into the list (with `attempts` up to 20 tries 2
// elements apart) and the pair walk from it: results as DataBarReadLine's, -2 when nothing
// was read.
int DataBarWalkRead(EngineContext& ctx, const int* P, int remaining, int attempts);

// ReadLine of DataBar Limited (tried by DataBarReadLine at the dispatcher's position when no
// finder pair is there): the data length (DataBarMode 2, letter 'R') or -1.
int DataBarLimitedReadLine(EngineContext& ctx, const int* P, int remaining, int attempts);
// ContinueLine: on a later line of an Expanded symbol under way, P at the resume index: the
// last character kept (same kind, read in the same step along the line) at one of 5 positions
// from 2 elements before P, then the pairs after it, filed and assembled like a line's own.
// The data length when the symbol is complete, 0 when pairs were added and the line ended
// with the symbol's end or without running out inside it, else -1.
int DataBarContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd);
// FinalCheck of a symbol completed by a continued line: its data length, or -1 while none.
int DataBarFinalCheck(EngineContext& ctx);
int LinearTryDataBar(EngineContext& ctx, int dir, int sense, int y, int x, LineDecodeState& state);

// Files a line's pairs: the index of an identical stored set (its repeat count raised),
// else -1 (stored, replaced, or dropped).
int DataBarStoreSegments(EngineContext& ctx, const DataBarSegmentSet& line);

// 1 when the last line filed nothing new: its pairs repeat a stored row, all of it or a
// part of it.
int DataBarSameSegments(const EngineContext& ctx);

// GS1 DataBar Omnidirectional: 1 when the character the last line met after its last finder
// is an outer one (16 modules), 0 for an inner one (15) and for the other modes.
int DataBarHalfFlag(const EngineContext& ctx);

// The check and data of an Omnidirectional symbol from its left and right pair: the data
// length in the current symbol's data, or -1 when the finders do not check.
int DataBarOmniCheck(EngineContext& ctx, const DataBarLinePair& left, const DataBarLinePair& right);

// The elements from the symbol's length to its last one, for the extent of a read of the
// pair walk (its first element follows the list's first): Limited 3; Omnidirectional 3, or by
// the side code while the read is under way (2 for sides 1 and 3, 4 for 2 and 4); Expanded 3
// for an even number of pairs, else by the side code. 0 while no finder was found.
int DataBarRunOffset(const EngineContext& ctx);
// The elements of the read's symbol from its first element on, SymbolElementCount plus
// DataBarRunOffset; of a symbol that runs beyond the `available` elements of the line (printed
// up to the picture's border) those up to the last one the read met.
int DataBarSymbolLength(const EngineContext& ctx, int available);

// Whether the area's mode lets a finished DataBar symbol of this linkage flag be reported:
// CodeKind 16 reports every one, else a linked one under composite reading with a DataBar
// composite kind.
int DataBarModeAllows(const EngineContext& ctx, int linkage);


// 1 when the last line filed pairs of a symbol still incomplete (a stacked symbol with rows
// missing): sets DataBarMode for the row scan.
int DataBarRowsMissing(EngineContext& ctx);

// Records where a line read the row it filed: its first and last bar in the picture, the
// elements `start` and its symbol length further on of `list`, whose first element begins at
// (y, x) and runs in `sense`; and from the rows so placed the order of the rows across the bars.
void DataBarRecordRow(EngineContext& ctx, int dir, int sense, int y, int x, const int* list, int count,
                      int start);
// The way the finished symbol reads along the current line (sampled in `sense`), from the
// finders of its rows: LineDirection +1 from the symbol's start, -1 from its end; 0 returned
// when no row tells it (LineDirection 1).
int DataBarLineDirection(EngineContext& ctx, int sense);
// The side of the tracked rows on which the row scan looks first for further rows of the
// symbol under way (the other half of an Omnidirectional one, the rows of an Expanded one):
// +1 after them (larger rows or columns), -1 before, 0 not known.
int DataBarRowScanSide(const EngineContext& ctx, int dir);
// 1 when every row of the assembled symbol lies on the side of its first row (the row holding
// the first pair) that the rows run to, each compared at its own place along the scan lines
// (sets within half a row of the first are reads of that row); 0 for a row out of order.
int DataBarCheckRowOrder(EngineContext& ctx, int dir);
// The four corners and the rotation of a symbol assembled from several rows, from its outer
// rows' ends traced along their bars: 1 written to the result record and, in reading order,
// to the stored corners (RowsCornered set); 0 otherwise, the record then taking the stored
// corners (the symbol's first and last bars as traced) when they are known.
int DataBarStackedCorners(EngineContext& ctx, int dir, int sense);

// Per scan region: the DataBar words to their start values. The rows stored stay for the
// area's other regions (a stacked symbol's rows may lie in several).
void DataBarAreaReset(EngineContext& ctx);
// Per image: the words and the segment store to their start values.
void DataBarImageReset(EngineContext& ctx);

}  // namespace vistrel
