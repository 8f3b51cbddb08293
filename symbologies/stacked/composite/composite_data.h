// The data of a GS1 composite component (CC-A, CC-B, CC-C): codewords or bytes to a bit
// string, and the bit string to the GS1 element string reported after the linear data.
#pragma once
#include <cstdint>

namespace vistrel {

// A CC-A component's bits fit well inside this; a CC-B or CC-C component's byte data may
// fill up to this many bits.
constexpr int kCompositeBitCapacity = 9008;
constexpr int kCompositeWordCount = kCompositeBitCapacity / 16;

// Packed bits (bit 0 is 0x8000 of word 0) and the same bits one byte each, in the stacked
// work area.
struct CompositeBitBuffers {
    uint16_t Words[kCompositeWordCount] = {};
    uint8_t Bits[kCompositeBitCapacity] = {};
};

// Writes the n low bits of value, most significant first, at bit position pos of words
// (capacityBits long). Fails (false, nothing written) when n is outside 0..16 or the bits
// would pass the end.
bool PutBits(uint16_t* words, int capacityBits, int pos, int n, uint32_t value);

// Converts base-928 codewords, in groups of seven, to 10 n - 1 bits per group of n; returns
// the bits written, or -1 for a codeword above 927 or when the bits do not fit.
int Base928ToBits(uint16_t* words, int capacityBits, const int16_t* codewords, int count);

// Decodes the component's bit string (one byte per bit) into out (capacity bytes, the 0 byte
// included); returns the element string's length, or 0 when nothing valid was decoded.
int CompositeDecodeData(const uint8_t* bits, int count, uint8_t* out, int capacity);

// A CC-A component's data codewords, decoded through the buffers; the length or 0.
int CompositeDecodeCodewords(CompositeBitBuffers& buf, const int16_t* codewords, int count,
                             uint8_t* out, int capacity);
// A CC-B or CC-C component's byte data (after its linkage codeword); the length, or 0 when
// nothing valid was decoded or the bytes pass the bit capacity.
int CompositeDecodeBytes(CompositeBitBuffers& buf, const uint8_t* bytes, int count,
                         uint8_t* out, int capacity);

}  // namespace vistrel
