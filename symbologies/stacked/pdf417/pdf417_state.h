// Working state of PDF417 reading beyond the symbol record: row indicators and their
// readings, per-row statistics and directions, edges and corners, column candidates, the
// correction schedule and the line buffers.
#pragma once
#include <cstdint>

#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/pdf417/pdf417_record.h"

namespace vistrel {

constexpr int kPdf417MaxReadings = 60;
constexpr int kStackedRunCapacity = 8192;
constexpr int kColumnCandidates = 5;

constexpr int kSideLeft = 0;    // start side
constexpr int kSideRight = 1;   // stop side
constexpr int kSideCentre = 2;  // MicroPDF417

struct RapRowEntry {
    int16_t value = -1;  // -1 none, 999 interpolated
    int16_t x = 0, y = 0;
    int16_t width = 0;
};

struct Pdf417RowStat {
    uint8_t status = 0;
    uint8_t bestQuality = 0;
    uint8_t leastQuality = 0;
};

struct Pdf417RowDir {
    int tan = 99999, sin = 0, cos = 1024;
    uint8_t grade = 0;
};

struct Pdf417IndicatorReading {
    uint8_t side = 0;  // 4 left, 5 right
    int16_t group = 0;
    int16_t rowsValue = -1, ecValue = -1, columnsValue = -1;
    uint8_t index = 0;
    int8_t row = 0;
    int8_t step = 0;
    uint8_t confirmed = 0;
    uint8_t quality = 0;
};

struct Pdf417IndicatorVote {
    int16_t rowsValue = -1, ecValue = -1, columnsValue = -1;
};

// A traced start- or stop-pattern edge: two ends (y, x), the first along the row order.
struct Pdf417SideEdge {
    int present = 0;
    int y[2] = {-1, -1}, x[2] = {-1, -1};
    int exact[2] = {};
};

struct Pdf417ColumnCandidate {
    int16_t value = -1;
    uint8_t quality = 0;
    int16_t errorScore = 0x7fff;
    uint8_t tentative = 1;
    uint8_t readings = 0;
    int32_t widthSum = 0;
};

struct Pdf417CorrectionSchedule {
    int enabled = 0, cellTarget = 0, failures = 0, lastCount = 0, period = 1;
};

// A line already read in the current row of a row scan: its ends (start side first, pixels)
// and what it gave, so that a line placed where an earlier one was is not read again.
struct Pdf417LineMemoEntry {
    int y[2] = {}, x[2] = {};
    int count = 0;     // codewords placed plus row indicators found
    int placed = 0;
    int coverage = 0;  // placed x 128 / columns
    int bothIndicators = 0;
    int empty = 0;     // too few elements or records
    int drift = 0;     // Pdf417LineRowDrift's code, when the line missed an indicator
    int tan = 0, sin = 0, cos = 1024;
};

constexpr int kPdf417LineMemo = 7;

struct Pdf417LineMemo {
    Pdf417LineMemoEntry entries[kPdf417LineMemo];
    int count = 0;
};

struct Pdf417State {
    RapRowEntry RowIndicators[3][kPdf417MaxRows];
    Pdf417RowStat RowStats[kPdf417MaxRows];
    Pdf417RowDir RowDirection[kPdf417MaxRows];
    Pdf417IndicatorReading Readings[kPdf417MaxReadings];
    int ReadingCount = 0;
    Pdf417IndicatorVote Vote;
    int ColumnsKnown = 0;

    int Corners[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};       // TL, TR, BL, BR (y, x)
    int ExactCorners[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};  // TL, BL, TR, BR (y, x)
    int OuterCorners[4][2] = {};  // beyond the exact corners, in the quiet zone (same order)
    Pdf417SideEdge SideEdges[2];
    int CornerAnchors[4] = {};  // TL, BL, TR, BR
    // TL, TR, BL, BR: the corner was put on its traced pattern edge's end, the symbol's outer
    // edge, half a row outside the middle of its row.
    int CornerOnEdge[4] = {};
    int EdgesRefitted[2] = {};
    int EdgesFitted[2] = {};
    int ResultCorners[4][2] = {};  // TL, TR, BL, BR (x, y)

    Pdf417ColumnCandidate Candidates[kPdf417MaxColumns][kColumnCandidates];
    int CandidateCount[kPdf417MaxColumns] = {};
    Pdf417LineMemo LineMemo;
    int RowScanOffsets[2] = {};  // the last row's best line: its ends across the row, pixels

    Pdf417CorrectionSchedule Schedule;
    int ResetPending = 1;
    int SymbolLocated = 0;
    int RereadWeakLines = 0;
    int FilledCells = 0;

    int Runs[kStackedRunCapacity] = {};
    int RunCount = 0;
    Pdf417LineCodeword Line[kLineCodewordMax];
    int LineCount = 0;
    int LineStartY = 0, LineStartX = 0;  // start point of the line last sampled
    int LineSense = 1, LineAxis = 0, LineSamples = 0;
    int LineRect[4] = {};  // top, bottom, left, right: where the symbol's lines may run
};

}  // namespace vistrel
