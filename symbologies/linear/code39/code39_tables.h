// Code 39 character patterns, from the Code 39 standard's character table.
#pragma once
#include <cstdint>

namespace vistrel {

// 9-element wide/narrow patterns, element 1 (a bar) in bit 8, 1 = wide; in Code39Chars order.
constexpr uint16_t Code39Patterns[44] = {
    52,  289, 97,  352, 49,  304, 112, 37,  292, 100,  // 0-9
    265, 73,  328, 25,  280, 88,  13,  268, 76,  28,   // A-J
    259, 67,  322, 19,  274, 82,  7,   262, 70,  22,   // K-T
    385, 193, 448, 145, 400, 208,                      // U-Z
    133, 388, 196, 148, 168, 162, 138, 42};            // - . space * $ / + %
constexpr char Code39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
// The character whose pattern read backwards gives the pattern at each position.
constexpr char Code39CharsReversed[] = "FAHGEDJCBI1875403296U.-YX*WV ZKRQONTMLSP%+/$";
// The character of each check value 0 to 42.
constexpr char Code39CheckValues[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kCode39StartForward = 148;
constexpr int kCode39StartReversed = 82;

}  // namespace vistrel
