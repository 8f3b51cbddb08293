// Digit patterns of the 2 of 5 symbologies, from the Interleaved 2 of 5 standard.
#pragma once

namespace vistrel {

// The digit of a 5-bit wide/narrow pattern (first element in bit 4, 1 = wide), or 0.
constexpr char ItfDigits[32] = {
    0, 0, 0, '7', 0, '4', '0', 0, 0, '2', '9', 0, '6', 0, 0, 0,
    0, '1', '8', 0, '5', 0, 0, 0, '3', 0, 0, 0, 0, 0, 0, 0};
// The digit whose pattern read backwards gives the index.
constexpr char ItfDigitsReversed[32] = {
    0, 0, 0, '3', 0, '5', '6', 0, 0, '8', '9', 0, '0', 0, 0, 0,
    0, '1', '2', 0, '4', 0, 0, 0, '7', 0, 0, 0, 0, 0, 0, 0};

}  // namespace vistrel
