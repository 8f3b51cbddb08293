// Bit strings held one bit per byte (0 or 1, most significant first), as the GS1 data
// decoders read them.
#pragma once
#include <cstdint>

namespace vistrel {

// The unsigned value of n bits (n at most 32); any non-zero byte counts as 1.
uint32_t BitsToInt(const uint8_t* bits, int n);
// Writes the n low bits of value as bytes 0/1, most significant first; returns n.
int IntToBits(uint32_t value, uint8_t* buffer, int n);

}  // namespace vistrel
