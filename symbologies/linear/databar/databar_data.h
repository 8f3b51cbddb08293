// The data of GS1 DataBar symbols as GS1 element strings.
#pragma once
#include <cstdint>

namespace vistrel {

// Omnidirectional: "01", the 13 digits of left x 4537077 + right after the linkage digit, and
// the GTIN check digit (16 characters and a 0 byte; 64-bit arithmetic throughout). Returns 16,
// or -1 for a number of more than 14 digits; `linkage` gets the linkage digit.
int DataBarOmniData(int64_t left, int64_t right, uint8_t* out, int capacity, int& linkage);

// Limited: "01", the 13 digits of left x 2013571 + right and the GTIN check digit (the
// linkage flag already taken off left). Returns 16, or -1 for a number of more than 13 digits.
int DataBarLimitedData(int64_t left, int64_t right, uint8_t* out, int capacity);

// Expanded: the data characters (all but the check character), 12 bits each, most
// significant first, as an element string. Returns its length, -1 when the data are invalid
// or do not fit; `linkage` gets the linkage bit and `variableBits` the variable-length field
// (odd/even bit x 2 + size-group bit), -1 for methods without one.
int Gs1DecodeExpanded(const int* values, int dataChars, uint8_t* out, int capacity, int& linkage,
                      int& variableBits);

}  // namespace vistrel
