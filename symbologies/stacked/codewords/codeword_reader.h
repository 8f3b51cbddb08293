// The PDF417-family codeword reader: codeword key tables, the start and stop pattern tests,
// one codeword from eight element widths, and one scan line read into codeword records.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr int kLineCodewordMax = 34;
constexpr int kCodeStart = 1000;
constexpr int kCodeStop = 1009;

constexpr int kCodewordNone = -1;
constexpr int kCodewordIsStop = -2;
constexpr int kCodewordIsStart = -3;

// LinePatternFlags bits.
constexpr uint8_t kLineSawStart = 0x01;
constexpr uint8_t kLineSawStop = 0x02;
constexpr uint8_t kLineSawCentre = 0x04;
constexpr uint8_t kLineBeganOnStop = 0x10;

// One element group read on a line.
struct Pdf417LineCodeword {
    int16_t code = 0;        // 0..928, 1000 start, 1009 stop, 2000 + row address pattern
    int8_t cluster = -1;     // 0, 1, 2 for clusters 0, 3, 6; -1 start and stop
    int32_t column = 0;      // -2 start, -1 left indicator, 0..c-1 data, c right indicator, c+1 stop
    int16_t elementIndex = 0;
    int16_t width = 0;       // the group's widths summed (a pattern's 17-module part)
    int32_t position = 0;    // widths before the group
    int8_t quality = 0;      // 0..5, 5 best
    int16_t errorScore = 0;
};

// State of the codeword reader in the stacked work area.
struct CodewordReaderState {
    int LineDirection = 1;                // +1 read from the start side, -1 from the stop side
    int LineStartElement = 0;
    uint8_t LinePatternFlags = 0;
    int StartPatternWidth = -1, StopPatternWidth = -1;
    int BarSpaceStats[4] = {};            // bar sum, space sum, bar modules, space modules
    int BarScale = 10, SpaceScale = 10;   // x10
    int CodewordQuality = 0;
    int CodewordErrorScore = 0;
    int LastEdgeSum = 0;
    int StackedCandidateSeen = 0;
};

// Elements 1..8 of runs as a start pattern (count >= 9) and elements 1..9 as a stop pattern
// given in reverse (count >= 10). 1 on a match; the pattern width is recorded, -1 on failure.
int Pdf417CheckStartPattern(EngineContext& ctx, const int* runs, int count);
int Pdf417CheckStopPattern(EngineContext& ctx, const int* runs, int count);
// Searches runs for the pattern at even offsets; 1 and the offset, or 0. Adds the pattern's
// widths to BarSpaceStats.
int Pdf417FindStartPattern(EngineContext& ctx, const int* runs, int count, int& offset);
int Pdf417FindStopPattern(EngineContext& ctx, const int* runs, int count, int& offset);
void Pdf417BarSpaceScale(EngineContext& ctx);

// Grade of scaled widths against a codeword's pattern (counts: measured module counts that
// must equal it, or null); -1 when they cannot be it. Sets CodewordErrorScore.
int Pdf417MatchWidths(EngineContext& ctx, int value, int cluster, const int* scaled, const int* counts);
// One codeword from eight widths in run order (reversed when direction <= 0): 0..928, -1
// none, -2 a stop pattern, -3 a start pattern; writes the cluster, quality and error score.
int Pdf417DecodeCodeword(EngineContext& ctx, int direction, const int* widths, int& cluster);

// Reads one line into list (kLineCodewordMax records; record 0 prepared by the caller for
// line types 1 and 2). row: the matrix row the line should cross, or -1. Returns the records.
int Pdf417ReadLineCodewords(EngineContext& ctx, int lineType, const int* runs, int runCount,
                            Pdf417LineCodeword* list, int row);

}  // namespace vistrel
