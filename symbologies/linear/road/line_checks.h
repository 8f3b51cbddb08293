// Measures and bookkeeping the road and the decoders share: aiming a scan line across a
// traced bar edge, the tried-cell map, run-list tests at a symbol's ends, the grey-profile
// quiet-zone test and element positions as image points.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vistrel {

struct DirectionSet;
struct EngineContext;
struct LineDecodeState;

// The length up to which a candidate's bar edge is traced for the swept lines.
constexpr int kBarEdgeTraceLimit = 240;

// The direction set of lines with slope t (x 1024): cos and sin from the float tangent.
DirectionSet DirectionFromSlope(int slope);

// Traces the bar edge beside (y, x) (polarity from the sense) for up to `limit` pixels and
// sets the ScanDirection of `dir` across it; BarEdgeEnds, BarEdgeLength, EdgeOffsets and
// ShortBarEdge follow. 0 aimed, -1 no usable edge.
int ScanLineFromBarEdges(EngineContext& ctx, int dir, int sense, int y, int x, int limit);

// The offsets across the lines of every position along the traced bar edge in BarEdgeEnds
// (BarEdgeLength positions), 0 at the position of the line through (y, x).
void FillEdgeOffsets(EngineContext& ctx, int dir, int y, int x);

// Whether (y, x) lies within two pixels of the image border or the scan rows' limits.
bool PointOnImageBorder(const EngineContext& ctx, int y, int x);
// Whether the symbol read last runs on beyond the line: the decoder found its run list ending
// within reach of its last character (SymbolMayContinue) where the line ends on the image
// border with an element cut there (the last of the `count` widths, the trailing margin, is
// at most one sample). A run list that ends at a light patch inside the image leaves the
// symbol to the continuation over other lines.
bool RunsBeyondLine(const EngineContext& ctx, const int* widths, int count);

// The quiet zone at one end of a symbol on the swept line of `state` (its greys in the
// ScanGrey buffer): side 0 the start, the symbol's first element at elementIndex; side 1 the
// end, the element after the symbol at elementIndex. role: this end is the stop end. addOn:
// the digits (2 or 5) of an EAN/UPC add-on on this side, beyond which the zone lies; 0 none.
// 1 when the zone is light on the grey profile.
int QuietZoneProfile(EngineContext& ctx, int side, int kind, const LineDecodeState& state, int elementIndex,
                     int role, int addOn);

// ExtractLineEdges for a line whose start or end lies on the image border (room: the grey
// buffer's size). A symbol cut by the border begins dark there, and the extraction would
// merge its first bar into the margin: while the edges are found the profile is extended by a
// few light samples beyond that end, and the margin is cut back after. A wide bar with a paler
// middle is kept as one bar (MergeInkGaps).
int ExtractBorderLineEdges(EngineContext& ctx, int mode, uint8_t* greys, int count, size_t room, bool startAtBorder,
                           bool endAtBorder, int* widths, int capacity);

// Tried-cell map: 8 x 8-pixel cells of the image.
void ClearTriedCells(EngineContext& ctx);
void MarkTriedCells(EngineContext& ctx, int dir, int sense, int y, int x);
int IsTriedCell(const EngineContext& ctx, int y, int x);

// 1 when the n widths sum to less than 1.6 x reference (0 also for a reference of 0).
int QuietZoneCheck(const int* widths, int n, int reference);
// 1 while the running sum of the first n widths stays below limit.
int WidthsBelowLimit(const int* widths, int n, int limit);

// Narrow element widths and grey levels at one end of a symbol of `kind` (role: this end is
// the stop end), measured from `elements` (at most `available` of them in the step's
// direction) on the profile `greys` starting at sample `start` with sampleStep +1 (into the
// symbol to the right) or -1. Returns the contrast floor.
int EdgeModuleLevels(EngineContext& ctx, int kind, int role, const int* elements, int elementStep, int available,
                     const uint8_t* greys, int count, int start, int sampleStep);
// 1 when `width` samples from `start` away from the symbol are light.
int QuietZoneClear(const uint8_t* greys, int count, int start, int sampleStep, int width,
                   int darkLevel, int lightLevel);

// The offset (dy, dx) along the current direction of `dir` covered by the first n elements;
// 0 when fewer than n are available.
int ElementToPoint(EngineContext& ctx, int kind, int n, const int* elements, int available, int dir,
                   int sense, int& dy, int& dx);

// The number of the n widths whose running sum stays within 16 x the distance from (y1, x1)
// to (y2, x2): the elements before the second point on a line that starts at the first.
int CountElementsWithin(int y1, int x1, int y2, int x2, const int* widths, int n);

// Resume offset (1 to n) among the n - 1 widths before widthsEnd.
int RankWidths(const int* widthsEnd, int n);

}  // namespace vistrel
