// Constant angle tables of the fixed-point trigonometry.
#pragma once

namespace vistrel {

constexpr int kTanTableSize = 86;

// tan(k degrees) x 1024 for k = 0..85.
extern const int TanTable[kTanTableSize];

}  // namespace vistrel
