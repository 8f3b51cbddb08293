// Character sets of the C40, Text and X12 encodations.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr uint8_t kDmC40Invalid = 255;
constexpr uint8_t kDmC40UpperShift = 235;

// Per value 0..39: the basic set, Shift 1, Shift 2 and Shift 3 (values 0..2 of the basic set
// name the shift they select).
extern const uint8_t DmC40TextTable[40][4];
// The 40 X12 values.
extern const uint8_t DmX12Set[40];

}  // namespace vistrel
