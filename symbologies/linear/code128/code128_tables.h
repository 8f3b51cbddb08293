// Decoding tables of Code 128, built from the symbol character table of the Code 128
// standard (ISO/IEC 15417): element widths in modules of values 0 to 105 and of the stop.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kCode128Values = 107;  // 0..102 data and functions, 103..105 starts, 106 stop
constexpr int kCode128StartA = 103, kCode128StartB = 104, kCode128StartC = 105, kCode128Stop = 106;
constexpr int kCode128StopBackwards = 107;  // the stop's first six elements read from the other end
constexpr uint8_t kCode128NoValue = 127;

// The six element widths (bar first) of value v, as digits.
extern const char* const Code128Patterns[kCode128Values];

struct Code128Tables {
    uint8_t Key[256];          // value by the low two bits of the classes of e1..e4
    uint8_t FifthClass[108];   // class of e5 per value (4 for the stop read backwards)
    uint8_t Bars[107];         // 16 (bar 1 - 1) + 4 (bar 2 - 1) + (bar 3 - 1)
};
const Code128Tables& Code128DecodingTables();

}  // namespace vistrel
