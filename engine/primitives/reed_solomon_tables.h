// Exponent and logarithm tables of the two GF(256) fields, alpha = 2 in both.
#pragma once
#include <array>
#include <cstdint>

namespace vistrel {

// exp[i] = alpha^i for i = 0..254, exp[255] = 1.
// log[x] for x = 1..255; log[0] = 256 marks the zero element.
extern const std::array<uint8_t, 256> QrGf256Exp;  // x^8 + x^4 + x^3 + x^2 + 1 (0x11D)
extern const std::array<int16_t, 256> QrGf256Log;
extern const std::array<uint8_t, 256> DmGf256Exp;  // x^8 + x^5 + x^3 + x^2 + 1 (0x12D)
extern const std::array<int16_t, 256> DmGf256Log;  // stores 255 for the element 1

constexpr int kGfZeroLog = 256;

// Products from a sum of two logarithms (0..255 each) without a reduction: [i] = alpha^(i mod 255)
// for i = 0..510, and 0 from kGfZeroLogMark on, where a logarithm 0..255 is added to the mark
// standing for the zero element.
constexpr int kGfZeroLogMark = 511;
constexpr int kGfExpOfSumSize = kGfZeroLogMark + 256;
extern const std::array<uint8_t, kGfExpOfSumSize> QrGf256ExpOfSum;
extern const std::array<uint8_t, kGfExpOfSumSize> DmGf256ExpOfSum;

}  // namespace vistrel
