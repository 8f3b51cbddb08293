// Grey profiles between two points in 1/32 pixel: the scan line between them, its element
// widths at mid-level crossings, and how strongly a segment runs along an edge.
#pragma once

namespace vistrel {

struct EngineContext;

constexpr int kEdgeStrengthNone = 9999;

// Sets the scan direction of the segment and samples it into the ScanProfile (one sample
// per pixel of its major extent). Returns the sample count; 0 when an end lies outside
// [0, width x 32) x [0, height x 32) or both lie in one pixel.
int ScanLineSetup(EngineContext& ctx, int x1, int y1, int x2, int y2);

// Element widths in 1/16 sample of the current ScanProfile, edges at the mid level between
// alternating dark and light extremes, leading margin first, trailing margin last, into
// widths[0 .. capacity). Mode 0: from the first significant edge, minimum step 15; mode 9:
// from sample 0, step 15; other modes: from sample 0, step 20. Returns the width count;
// 0 when the profile is flat or unusable or the list would not fit.
int ScanLineEdges(EngineContext& ctx, int mode, int* widths, int capacity);

// ProfileStatistics over the ScanProfile; a usable profile also gets a 0 slope after its
// last sample. Returns the mean amplitude, 0 when unusable.
int ScanProfileStatistics(EngineContext& ctx, int& contrast, int& imbalance, int& darkLevel,
                          int& lightLevel, int& runs, int& largest);

// FindLeftQuietZone over the ScanProfile.
int FindFirstEdge(EngineContext& ctx, int minimumAmplitude, int& noise);

// Grey difference across the segment p1 -> p2 x 1024 over the grey change along it, sampled
// on two lines max(module / 5, 16) to either side every max(module x percent / 100, 32)
// (at most 500 samples; with `alternate` set, blocks of 20 samples on and 20 off).
// kEdgeStrengthNone when p1 = p2, a sample leaves the image or the change along is <= 200.
int EdgeStrengthAlongLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int module,
                          int percent, int alternate);

}  // namespace vistrel
