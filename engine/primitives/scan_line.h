// Scan-line sampling: one bilinearly interpolated grey sample per pixel of line length
// along a direction given by its tan, sin and cos x 1024, and the profile statistics and
// quiet-zone search over such a profile.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// tan, sin and cos x 1024 of a scan direction.
struct DirectionSet {
    int Tan = 0;
    int Sin = 0;
    int Cos = 1024;
};

// The two direction sets: x-major lines (tan = dy / dx) and y-major lines (tan = dx / dy).
struct ScanDirection {
    DirectionSet XMajor;
    DirectionSet YMajor;
};

// The current scan line. Its grey samples and first derivative live in the run's work
// buffers (LinearWorkArea::ScanGrey and ScanDerivative, 2 x max(width + 1, height + 1)).
struct ScanProfile {
    int Count = 0;  // samples in ScanGrey
    int StartRow = 0, StartColumn = 0;
    int EndRow = 0, EndColumn = 0;
    int MeanAmplitude = 0;  // mean edge amplitude of the last extraction
    int Clean = 0;          // clean-profile flag used during extraction
};

constexpr int kScanAxisRows = 0;     // x-major
constexpr int kScanAxisColumns = 1;  // y-major

// The current direction set of lines along `axis` (0 x-major, 1 y-major).
DirectionSet& AxisDirection(EngineContext& ctx, int axis);
// The direction set of a line with tangent t (x 1024).
DirectionSet DirectionFromTangent(int t);

// Samples from (startRow, startColumn) along the direction set of `axis`, forward for
// direction > 0, for `extent` pixels of the major axis, into buffer[0 .. capacity).
// Returns the samples written; 0 when the start lies outside the scan rows or columns.
int SampleScanLine(EngineContext& ctx, int axis, int direction, int startRow, int startColumn,
                   int extent, uint8_t* buffer, size_t capacity);

// The sampler behind SampleScanLine: increments per sample in 1/1024 pixel, steps +-1.
// point is (column, row) on entry and the end pixel on return; returns the samples written.
int WalkScanLine(EngineContext& ctx, int axis, int xIncrement, int yIncrement, ImagePoint& point,
                 int count, int xStep, int yStep, uint8_t* buffer, size_t capacity);

// Fills derivative[0 .. length) and returns the mean amplitude of the runs of at least 15
// grey levels; 0 when fewer than four such runs (or no rise or no fall) occur.
int ProfileStatistics(const uint8_t* profile, int length, int16_t* derivative, int& contrast,
                      int& imbalance, int& darkLevel, int& lightLevel, int& runs, int& largest);

// Index of the peak that starts the first fall of at least minimumAmplitude (with 4-sample
// means differing by half of it); 0 when none. noise: the largest smaller fall after the first.
int FindLeftQuietZone(const uint8_t* profile, int length, int minimumAmplitude, int& noise);
// The same search from the last sample backwards: the index one past the peak that starts
// the last significant rise; length when none.
int FindRightQuietZone(const uint8_t* profile, int length, int minimumAmplitude, int& noise);

// Extraction modes: quiet zones at both ends, none, the left one only, the right one only.
constexpr int kEdgesBothQuietZones = 0;
constexpr int kEdgesNoQuietZone = 1;
constexpr int kEdgesLeftQuietZone = 2;
constexpr int kEdgesRightQuietZone = 3;
// Both quiet zones, else none: the second extraction when the first finds no edge.
constexpr int kEdgesQuietZonesElseNone = 4;
// As mode 4, but a quiet zone is not taken when it holds a fall as deep as the profile's
// mean edge after a light stretch of more than 4 samples: narrow elements (modules of one
// or two samples) fail the 4-sample mean test of the zone search, which then ends the zone
// inside the symbol and drops its first elements. Such a side is walked without its zone.
constexpr int kEdgesQuietZonesUnlessDeepFall = 5;
// The right quiet zone, else none.
constexpr int kEdgesRightQuietZoneElseNone = 6;

// Element widths in 1/16 sample of the profile, edges at the extrema of its slope, the
// leading margin first and the trailing margin last, into widths[0 .. capacity) (a capacity
// of length + 2 always suffices). Uses the ScanDerivative buffer and leaves the mean edge
// amplitude in ctx.Profile. Returns the width count; 0 when no edge is found.
int ExtractLineEdges(EngineContext& ctx, int mode, const uint8_t* profile, int length, int* widths,
                     int capacity);

// Merges weak elements (a shallow notch inside a wide element) into their neighbours and
// compacts the list; returns the new count.
int RefineLineEdges(EngineContext& ctx, const uint8_t* profile, int length, int* widths, int count);

// Removes the entries <= 0 in place, keeping the order; returns the remaining count.
int DropEmptyWidths(int* widths, int count);
// Joins a light element that rises less than a third of the way from the dark elements beside
// it to the light ones beyond them, and is narrower than the mean of the two dark ones, with
// them into one dark element (a wide bar with a paler middle); returns the new count.
int MergeInkGaps(const uint8_t* profile, int length, int* widths, int count);

// darkLevel for RestoreWeakElements: take the levels from windows of 30 samples.
constexpr int kRestoreLocalLevels = -1;

// Rewrites the profile so that every element reaches the light (dark) level at its extreme
// sample. darkLevel kRestoreLocalLevels chooses windowed levels (lightLevel is then unused).
void RestoreWeakElements(uint8_t* profile, int length, const int* widths, int count, int darkLevel,
                         int lightLevel);

// Mean over the elements of (light maximum - dark minimum) along the profile; 0 without
// elements.
int ElementContrast(const uint8_t* profile, int length, const int* widths, int count);

}  // namespace vistrel
