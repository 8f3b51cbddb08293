/*
 * Shifts bits between integers and byte arrays; callers must size the arrays.
 */
#include "symbologies/linear/gs1/gs1_bits.h"

namespace vistrel {

uint32_t BitsToInt(const uint8_t* bits, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n && i < 32; ++i) v = (v << 1) | (bits[i] != 0 ? 1u : 0u);
    return v;
}

int IntToBits(uint32_t value, uint8_t* buffer, int n) {
    // Keeps the shift below at most 31; shifting a uint32_t by 32 is undefined.
    if (n > 32) n = 32;
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>((value >> (n - 1 - i)) & 1u);
    return n < 0 ? 0 : n;
}

}  // namespace vistrel
