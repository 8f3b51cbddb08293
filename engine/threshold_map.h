// Block threshold map: per block grey extremes along the centre lines, a threshold chosen by
// DigitizeMode (local maxima smoothed, global Otsu, or fixed), and the binary offsets derived
// from the typical block contrast.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Threshold of every sample of a bilevel image, and Otsu's answer when the samples do not
// split into two classes.
constexpr int kFixedThreshold = 128;

// BlockExtremes, BlockThresholds, ContrastOffsets, in this order.
void BuildThresholdMap(EngineContext& ctx);
// The four centre-line maps of the measured blocks.
void BlockExtremes(EngineContext& ctx);
// Completes the centre-line maps and fills the block threshold map.
void BlockThresholds(EngineContext& ctx);
// Otsu threshold of every second pixel of every second row of the window (inclusive bounds).
int OtsuThreshold(EngineContext& ctx, int x0, int y0, int x1, int y1);
// Smooths the map of lastRow + 1 rows by lastColumn + 1 columns in place (at least 5 x 5).
void SmoothBlockGrid(EngineContext& ctx, int32_t* map, int lastRow, int lastColumn);
// Block maximum and minimum maps, mean contrast and the binary offsets.
void ContrastOffsets(EngineContext& ctx);

}  // namespace vistrel
