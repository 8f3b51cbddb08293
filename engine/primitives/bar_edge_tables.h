// Column (row) shifts of the bar-edge tracer for the chosen step pair or extreme step.
#pragma once

namespace vistrel {

// By the 1-based pair position among six differences around the edge.
constexpr int EdgeStepOffsets[5] = {-2, -1, 0, 1, 2};
// By the 1-based position of the extreme among the middle four differences.
constexpr int EdgeExtremeOffsetsFalling[4] = {-1, 0, 1, 2};
constexpr int EdgeExtremeOffsetsRising[4] = {-2, -1, 0, 1};
// By the 1-based pair position among the four differences at the start.
constexpr int EdgeStartOffsets[3] = {-2, -1, 0};

}  // namespace vistrel
