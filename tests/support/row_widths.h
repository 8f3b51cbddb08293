// Element-width lists of zint symbol rows (ZintDumpRows): what a scan line across a row
// gives (1/16 sample, the first entry the leading margin).
#pragma once
#include <vector>

namespace vistrel::fixtures {

// The element widths across one row: `unit` (1/16 sample) a module, `quiet` light modules
// before and after, bars widened and spaces narrowed by `spread`.
std::vector<int> ElementWidths(const std::vector<bool>& modules, int unit, int quiet, int spread = 0);

// The list read from the other end.
std::vector<int> Reversed(std::vector<int> widths);

}  // namespace vistrel::fixtures
