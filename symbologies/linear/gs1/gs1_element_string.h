// GS1 element strings: the AI digits followed by the field's data, without parentheses; a
// variable-length field followed by another element string ends with GS (29); the whole
// string never ends with GS. Every writer here takes its output's capacity (the closing 0
// byte included) and fails rather than write past it.
#pragma once
#include <cstdint>

namespace vistrel {

// Implied-AI codes of general-purpose data.
constexpr int kImpliedAiNone = 0, kImpliedAi21 = 1, kImpliedAi8004 = 2;
// General-purpose modes.
constexpr int kGs1Numeric = 0, kGs1Alphanumeric = 1, kGs1Iso646 = 2;

// Reads the encodation-method header at `bits` (count bits available): returns the header
// length (1, 2, 4, 5 or 7) and the method code 0..13 in `code`, or -1 when the bits run out.
int Gs1EncodationMethod(const uint8_t* bits, int count, int& code);

// Writes "21" (code 1) or "8004" (code 2) without a 0 byte; returns 2 or 4, 0 for another
// code or when it does not fit.
int Gs1ImpliedAi(int code, uint8_t* out, int capacity);

// The compressed element strings of methods 1 to 13 from the bits that follow the header and
// the fields before the compressed data; returns their length in characters (0 byte written
// after them), or -1 for another method, too few bits, an out-of-range field or no room.
int Gs1CompressedFields(int method, const uint8_t* bits, int count, uint8_t* out, int capacity);

// Bits of the compressed fields of a method (the part Gs1CompressedFields reads); -1 for a
// method without them.
int Gs1CompressedBits(int method);

// General-purpose data from `mode`, with the implied AI written after the first FNC1;
// returns the characters written (0 byte after them), or -1 for an invalid value or no room.
int Gs1GeneralPurpose(int mode, int impliedAi, const uint8_t* bits, int count, uint8_t* out,
                      int capacity);

// 1 when the last element string of the data has a variable length (a GS must precede any
// further data), else 0.
int Gs1EndsVariable(const uint8_t* data, int length);

}  // namespace vistrel
