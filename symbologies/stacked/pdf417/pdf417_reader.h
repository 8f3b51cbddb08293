// PDF417 symbol reading: the stages from the first line to the decoded symbol.
#pragma once
#include <cstdint>

#include "symbologies/stacked/pdf417/pdf417_state.h"

namespace vistrel {

struct EngineContext;
struct Pdf417Symbol;
struct Pdf417LineCodeword;

// Statistics of a line's codeword records (Pdf417LineRunStats).
struct Pdf417RunStats {
    int longest = 0, longestCluster = -1, longestFirst = -1;
    int leading = 0;         // run beginning at the marker
    int leadingInSequence = 0;
    int trailing = 0;        // run ending on a closing marker
    int trailingLast = -1;
    int firstCluster = -1, secondCluster = -1;
    int smallSteps = 1;      // every column step below 4
};

// Lines.
int Pdf417SampleLine(EngineContext& ctx, int axis, int sense, int y, int x, int extent, int mode);
int Pdf417ReadLine(EngineContext& ctx, int lineType, int row);
void Pdf417RereadWeakLine(EngineContext& ctx, int lineType, int row);
// Reads the line last sampled from the start (or stop) marker half a pattern width in, the
// row's cluster given, as line type 1 with the weak-line re-read; returns the records.
int Pdf417ReadFromMarker(EngineContext& ctx, bool stop, int cluster, int pattern);
// Image point (pixels) of a position along the line last sampled (1/16 sample).
void Pdf417LinePoint(EngineContext& ctx, int position, int& y, int& x);
// Stores a row indicator read on the line last sampled, at its near (or far) edge.
void Pdf417StoreIndicator(EngineContext& ctx, int side, int row, const Pdf417LineCodeword& r, bool nearSide);
void Pdf417PointAlongLine(EngineContext& ctx, int axis, int direction, int y, int x, int distance,
                          int unitShift, int& yOut, int& xOut);
int Pdf417ClipLineStart(EngineContext& ctx, int axis, int direction, int length, int slope, int& y, int& x,
                        int& remaining);
int Pdf417LineQuality(const Pdf417LineCodeword* list, int count);
int Pdf417LineRunStats(EngineContext& ctx, int mode, Pdf417RunStats& stats, const Pdf417LineCodeword* list,
                       int count);

// Symbol record and first line.
void Pdf417ResetSymbol(EngineContext& ctx);
void Pdf417InitSymbol(EngineContext& ctx, int axis, int direction, int startY, int startX);
int Pdf417ScanFirstLine(EngineContext& ctx, const int* runs, int runCount);
// 60 % of the least contrast between neighbouring elements of a start or stop pattern that
// begins at element `index` of a line's runs (mode: 0 start, 1 stop after the data, 2 stop at
// the line's start, 3 start at the line's end); 256 when it cannot be measured.
int Pdf417PatternContrast(int mode, const uint8_t* greys, int samples, const int* runs, int runCount, int index);
int Pdf417CompareAttempts(const int* a, const int* b);
void Pdf417MirrorRows(EngineContext& ctx);
int Pdf417CountErasures(EngineContext& ctx, int& empty);
int Pdf417CountEmptyCells(EngineContext& ctx);

// Row indicators and dimensions.
int Pdf417ReadRowIndicators(EngineContext& ctx);
// Appends to the readings list the extra readings of the line whose own readings begin at
// `from`, but none whose side and row one of those has: the new count, or -1 when the list
// would overflow.
int Pdf417MergeReadings(Pdf417State& st, int from, const Pdf417IndicatorReading* extra, int extraCount);
// The vote of the readings' symbol values; 1 when rows, level and columns are all settled.
int Pdf417VoteRowIndicators(EngineContext& ctx, int minVotes);
// How far (rows, up and down from `row`) the rows of the voted count still without a row
// indicator lie beyond those found, on the side that has them farther; 1 when no jump is needed.
int Pdf417IndicatorGaps(EngineContext& ctx, int row, int& up, int& down);
int Pdf417SetDimensions(EngineContext& ctx);
void Pdf417CheckRowIndicators(EngineContext& ctx);
// The indicator value the dimensions give a row on one side (kSideLeft or kSideRight).
int Pdf417ExpectedIndicator(const Pdf417Symbol& s, int row, int side);
// The row an indicator value read in a cluster (0, 1, 2) on one side stands for.
int Pdf417RowFromIndicator(const Pdf417Symbol& s, int value, int cluster, int side);
int Pdf417Orientation(EngineContext& ctx);

// Edges and corners.
int Pdf417TraceSideEdge(EngineContext& ctx, int far, int y, int x, int& slope);
int Pdf417FitEdges(EngineContext& ctx);
// Traces a missing pattern edge at its side's first row indicators, then marks the edge ends
// of the first (last) row exact where the line between them has a clean quiet zone outside
// and bars inside: 1 tested, 0 an edge missing or a line outside the image.
int Pdf417EdgeLinesFromIndicators(EngineContext& ctx);
// Moves a corner (kind 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right) outwards by
// (dy, dx) and onto the end of its side's traced pattern edge when that end lies further out
// within the tolerance; 1 when it was put on the end. rowSense: +1 when the rows run towards
// larger coordinates across them, -1 the other way.
int Pdf417ExtendCorner(EngineContext& ctx, int kind, int rowSense, int dy, int dx, int tolerance, int& y, int& x);
// The point of a row at a side, at row / (rows - 1) between the side's corners (pixels).
void Pdf417RowPoint(const EngineContext& ctx, int side, int row, int& y, int& x);
int Pdf417CheckCorners(EngineContext& ctx, int mode);
// Refines the corners where the pattern edges end and checks the quiet zone outside the first
// row (and, in mode 0, the last); 1 when the exact corners stand.
int Pdf417FitCorners(EngineContext& ctx, int mode);
// The result corners (x, y: TL, TR, BL, BR) from the corners, moved out over the patterns the
// corners leave outside: 0, or -1 when one has a negative coordinate.
int Pdf417OutputCorners(EngineContext& ctx);
// The symbol's rotation in whole degrees from the top edge of the result corners; -1 when the
// edge is steeper than 1220 / 1024 against the scan axis.
int Pdf417Rotation(EngineContext& ctx);
// Anchors the corners on the first and last rows' indicators found again on the pixels; a
// side with both corners anchored is refitted through them and kept from then on.
void Pdf417RefitEdges(EngineContext& ctx);

// One-row rescans of the row indicators.
// Looks for the indicator of `row` on one side (kSideLeft, kSideRight) with lines of the given
// direction moved across the row from (y, x), the indicator's outer end; on success (1) (y, x)
// is that end in the middle of the row, extent the row's height across in pixels (0 not
// measured), value and width the indicator's.
int Pdf417RescanRow(EngineContext& ctx, int row, int side, int tan, int sin, int cos, int& y, int& x, int& value,
                    int& width, int& extent);
// Rescans both indicators of the row a whole-symbol scan starts from, and widens the row
// pitch of a side that is not refitted when the row shows it larger.
void Pdf417RescanAroundRow(EngineContext& ctx, int row);
// The direction of the row nearest `row` that has one (one row up, one down, and so on).
bool Pdf417NearestRowDirection(const Pdf417State& st, const Pdf417Symbol& s, int row, Pdf417RowDir& d);
// A row indicator read on the pixels (not missing, not a place interpolated as 999).
inline bool Pdf417RealIndicator(const RapRowEntry& e) { return e.value >= 0 && e.value != 999; }
// The slope of a side's edge, or the one square to rows of direction tan when none is fitted.
int Pdf417RowSlope(const Pdf417Symbol& s, int side, int tan);
// A row's direction through its two indicators, grade 32 (unchanged when the table refuses).
void Pdf417RowThrough(EngineContext& ctx, int row);

// Row scanning.
int Pdf417AssignLine(EngineContext& ctx, int fromIndicator, int row, int& leftIndex, int& rightIndex);
int Pdf417VoteLine(EngineContext& ctx, int row);
int Pdf417ScanRows(EngineContext& ctx, int firstRow, int lastRow);
// The row the row scans start from: near the middle, complete and with the most weight of
// row indicators; -1 when no row has one.
int Pdf417BestStartRow(EngineContext& ctx);
// One line per row between the exact corners: 2 corrected, 1 enough cells, 0 not. Mode 0
// PDF417 (lines from the left indicators on); mode 1 MicroPDF417 (lines from outside the
// symbol's reading side, their rows given by their row address patterns).
int Pdf417ScanRowByRow(EngineContext& ctx, int mode = 0);
// The scheduled correction attempt of the row-by-row scan at `filled` cells; 1 corrected.
int Pdf417TryCorrection(EngineContext& ctx, int filled);
// Whether the line last read for `row` (its cluster 0..2) has left the row: the end that is
// off (1 the start side, 2 the stop side, 0 both) plus 10 x the rows it is off by, negated
// when that part lies in higher-numbered rows; `index` a record of the line's part in the row
// (-1, -2 none).
int Pdf417LineRowDrift(EngineContext& ctx, const Pdf417RunStats& stats, int row, int cluster, int& index);
// Places the line's codewords into the row's column candidates like the form above; returns
// those placed within the window of windowSize columns from windowColumn on in the line's
// sense (all columns when windowColumn is negative).
int Pdf417AssignLine(EngineContext& ctx, int fromIndicator, int row, int& leftIndex, int& rightIndex,
                     int windowColumn, int windowSize);
// The scheduled correction of the row scans and rescans at `filled` cells; 1 corrected.
int Pdf417ScheduledCorrection(EngineContext& ctx, int filled);
// Rescans the gaps of incomplete rows from their known cells (mode 1 also complete rows with
// weak cells, and with a stricter rule for a good cell): 2 corrected, 1 done, 0 failed.
int Pdf417RescanMissing(EngineContext& ctx, int mode);
// The last resort once the gap rescans have not corrected the symbol: every incomplete row
// read again with the row scan's line search, from the start side and then the stop side.
// 0 when a line's direction lies outside the trigonometry table or the stop word is set.
int Pdf417RescanIncompleteRows(EngineContext& ctx);

// The bad cells of a row, from both ends towards the middle.
struct Pdf417RowGapInfo {
    int first = -1, last = -1;             // first bad column from the start side, from the stop side
    int widthBefore = 0, widthAfter = 0;   // summed mean widths of the good cells before them, 1/16 sample
    int runStart = -1, runLength = 0;      // the longest run of good cells between them
};
// -1, 0, 1: 0 no bad cell, 1 more bad cells in the start-side half (or a tie, unless only
// the stop side is fitted), -1 more in the stop-side half. strict: a good cell needs a quality
// above 1 (else above 0 or more than one reading).
int Pdf417RowGaps(EngineContext& ctx, int row, int strict, Pdf417RowGapInfo& gaps);
// Reads up to 5 lines over `missing` columns of a row from `column` on (side kSideLeft or
// kSideRight), beginning at the known cells before them (knownWidth, 1/16 sample) or at the
// side's row indicator; returns the codewords placed in the gap.
int Pdf417RescanGap(EngineContext& ctx, int side, int row, int column, int knownWidth, int missing);
// Places a row's missing indicator of one side (value 999) between, or beyond, the nearest
// rows that have one; 0 when placed, -1 when fewer than two such rows exist.
int Pdf417InterpolateIndicator(EngineContext& ctx, int row, int side);
int Pdf417CountFilledCells(EngineContext& ctx);
// Empties weak cells: mode 0 every filled cell with an error score of 800 or more, mode 1 the
// two filled cells with the highest error scores above 0 (of equal scores the first in row
// order).
void Pdf417DropWeakCells(EngineContext& ctx, int mode);
// The columns with candidates among `size` columns from `column` on in the sense of the line
// being read (all columns when column is negative).
int Pdf417CountCandidateColumns(EngineContext& ctx, int column, int size);

// Driver.
int Pdf417DecodeSymbol(EngineContext& ctx, int axis, int direction, int startY, int startX, const int* runs,
                       int runCount);

}  // namespace vistrel
