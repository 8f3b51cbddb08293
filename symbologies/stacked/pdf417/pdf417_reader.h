// PDF417 symbol reading: the stages from the first line to the decoded symbol.
#pragma once
#include <cstdint>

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
int Pdf417VoteRowIndicators(EngineContext& ctx, int minVotes);
// How far (rows, up and down from `row`) the rows of the voted count still without a row
// indicator lie beyond those found, on the side that has them farther; 1 when no jump is needed.
int Pdf417IndicatorGaps(EngineContext& ctx, int row, int& up, int& down);
int Pdf417SetDimensions(EngineContext& ctx);
void Pdf417CheckRowIndicators(EngineContext& ctx);
// The indicator value the dimensions give a row on one side (kSideLeft or kSideRight).
int Pdf417ExpectedIndicator(const Pdf417Symbol& s, int row, int side);
int Pdf417Orientation(EngineContext& ctx);

// Edges and corners.
int Pdf417TraceSideEdge(EngineContext& ctx, int far, int y, int x, int& slope);
int Pdf417FitEdges(EngineContext& ctx);
// Moves a corner (kind 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right) outwards by
// (dy, dx) and onto the end of its side's traced pattern edge when that end lies further out
// within the tolerance; 1 when it was put on the end. rowSense: +1 when the rows run towards
// larger coordinates across them, -1 the other way.
int Pdf417ExtendCorner(EngineContext& ctx, int kind, int rowSense, int dy, int dx, int tolerance, int& y, int& x);
int Pdf417CheckCorners(EngineContext& ctx, int mode);
// Refines the corners where the pattern edges end and checks the quiet zone outside the first
// row (and, in mode 0, the last); 1 when the exact corners stand.
int Pdf417FitCorners(EngineContext& ctx, int mode);
int Pdf417OutputCorners(EngineContext& ctx);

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
// Rescans the rows with empty cells from both sides; 2 when a scheduled correction succeeded.
int Pdf417RescanMissing(EngineContext& ctx);
int Pdf417CountFilledCells(EngineContext& ctx);

// Driver.
int Pdf417DecodeSymbol(EngineContext& ctx, int axis, int direction, int startY, int startX, const int* runs,
                       int runCount);

}  // namespace vistrel
