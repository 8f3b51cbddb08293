// Constant tables of the GS1 element-string rules.
#pragma once
#include <cstdint>

namespace vistrel {

// From the GS1 General Specifications: the length of a whole element string (AI digits and
// data) by its first two AI digits 0..41; 0 variable length, -1 computed (AI 23x: 2 x + 4).
constexpr int8_t Gs1AiLengths[42] = {
    20, 16, 16, 16, 18, 0,  0,  0,  0,  0,   // 00-09
    0,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 10-19
    4,  0,  0,  -1, 0,  0,  0,  0,  0,  0,   // 20-29
    0,  10, 10, 10, 10, 10, 10, 0,  0,  0,   // 30-39
    0,  16};                                 // 40-41

}  // namespace vistrel
