// Micro QR timing ends by profile: the far corners C1 and C3 measured again once the size is
// known. Seven lines fanned from C0 around each extrapolated end pick the one through the
// timing modules; its grey profile, binarised by block averages, gives the runs of the
// timing pattern, and the centre of the last one is the corner. All points and lengths in
// 1/1024 px, directions x 128; pixels are read at (x / 1024, y / 1024).
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kFanLines = 7;
constexpr int kFanMaxSamples = 2048;
constexpr int kTimingProfileSize = 1024;  // a profile along a line holds fewer samples
constexpr int kTimingMaxRuns = 128;

// Replaces C1 and C3 of MicroQrOutline from the finder box (1/1024 px) and refreshes the
// finder side extent (1/32 px); 0, or -1.
int MicroQrModulePitch(EngineContext& ctx, const ImagePoint box[4], int n);
// Sum of |main - third| over the fan line from F0 with direction d (towards F0), module
// lengths m along and q across, length L; side 1 shifts the companion lines the other way.
// -1 when a point leaves the image, the step is 0 or the line needs over 2048 samples.
int FanLineContrast(const EngineContext& ctx, ImagePoint f0, int m, int q, int l, ImagePoint d,
                    int side);
// Sum of the grey values one module beside the same fan line; -1 as FanLineContrast.
int FanLineBesideGrey(const EngineContext& ctx, ImagePoint f0, int m, int q, int l,
                      ImagePoint d, int side);
// out[j] := |a[j] - a[j + 1]| for j < n - 1.
void AbsDifferences(const int* a, int n, int* out);
// Index of the first largest of s[0..n-1].
int LargestValueIndex(const int* s, int n);
// The centre of the last timing module on the line from F0; 0, or -1.
int MicroQrTimingEnd(const EngineContext& ctx, ImagePoint f0, ImagePoint& end, int m, int l,
                     ImagePoint d);
// Grey values from `start` moving away from the direction d, five per module over L plus two
// modules, into out (kTimingProfileSize entries); the count, or -1.
int SampleGreyProfile(const EngineContext& ctx, ImagePoint start, int* out, int m, int l,
                      ImagePoint d);
// Each sample := 1 (light) when above its block's average, else 0; the first two block
// thresholds are smoothed.
void BinariseByBlocks(int* s, int n, int block);
// Runs of the binary profile (first 32 samples forced dark): the sample index of the centre
// of module N - 1 (N = SymbolSize), or a fixed estimate when too few runs were seen.
int TimingRunsEnd(const EngineContext& ctx, int* s, int n, int& centre, int& end);

// |P - Q| x 32: the coordinate differences divided by 32 (truncating), their float
// distance, times 32.
float DistanceBy32(ImagePoint p, ImagePoint q);

}  // namespace vistrel
