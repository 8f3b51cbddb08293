// Code 93 character patterns and full-ASCII table, from the Code 93 symbology specification.
#pragma once
#include <cstdint>

namespace vistrel {

// Module widths of the six elements (bar first) of values 0 to 47: the 43 characters of
// Code93Ascii, the shifts ($), (%), (/), (+), and the start/stop character; value 48 is the
// termination bar followed by the stop's first five elements read backwards.
constexpr uint8_t Code93Elements[49][6] = {
    {1, 3, 1, 1, 1, 2}, {1, 1, 1, 2, 1, 3}, {1, 1, 1, 3, 1, 2}, {1, 1, 1, 4, 1, 1}, {1, 2, 1, 1, 1, 3},
    {1, 2, 1, 2, 1, 2}, {1, 2, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 4}, {1, 3, 1, 2, 1, 1}, {1, 4, 1, 1, 1, 1},
    {2, 1, 1, 1, 1, 3}, {2, 1, 1, 2, 1, 2}, {2, 1, 1, 3, 1, 1}, {2, 2, 1, 1, 1, 2}, {2, 2, 1, 2, 1, 1},
    {2, 3, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 3}, {1, 1, 2, 2, 1, 2}, {1, 1, 2, 3, 1, 1}, {1, 2, 2, 1, 1, 2},
    {1, 3, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 3}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2},
    {1, 3, 1, 1, 2, 1}, {2, 1, 2, 1, 1, 2}, {2, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 2, 2}, {2, 1, 1, 2, 2, 1},
    {2, 2, 1, 1, 2, 1}, {2, 2, 2, 1, 1, 1}, {1, 1, 2, 1, 2, 2}, {1, 1, 2, 2, 2, 1}, {1, 2, 2, 1, 2, 1},
    {1, 2, 3, 1, 1, 1}, {1, 2, 1, 1, 3, 1}, {3, 1, 1, 1, 1, 2}, {3, 1, 1, 2, 1, 1}, {3, 2, 1, 1, 1, 1},
    {1, 1, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 1}, {2, 1, 1, 1, 3, 1}, {1, 2, 1, 2, 2, 1}, {3, 1, 2, 1, 1, 1},
    {3, 1, 1, 1, 2, 1}, {1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 4, 1}, {1, 1, 4, 1, 1, 1}};

constexpr int kCode93StartStop = 47;
constexpr int kCode93Backward = 48;

// The key of four edge-to-edge measures (2 to 5 modules as classes 0 to 3, the first in the
// highest bits) to the value; 255 for no value.
struct Code93KeyTableType {
    uint8_t Key[256];
    constexpr Code93KeyTableType() : Key() {
        for (int k = 0; k < 256; ++k) Key[k] = 255;
        for (int v = 0; v < 49; ++v) {
            int key = 0;
            for (int i = 0; i < 4; ++i) key = key * 4 + (Code93Elements[v][i] + Code93Elements[v][i + 1] - 2);
            Key[key] = static_cast<uint8_t>(v);
        }
    }
};
constexpr Code93KeyTableType Code93KeyTable{};

// The three bar widths of values 0 to 47 in modules less one, packed 16 x bar 3 + 4 x bar 2 + bar 1.
struct Code93BarTableType {
    uint8_t Bars[48];
    constexpr Code93BarTableType() : Bars() {
        for (int v = 0; v < 48; ++v)
            Bars[v] = static_cast<uint8_t>(16 * (Code93Elements[v][4] - 1) + 4 * (Code93Elements[v][2] - 1) +
                                           (Code93Elements[v][0] - 1));
    }
};
constexpr Code93BarTableType Code93BarTable{};

constexpr char Code93Ascii[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// (%) A to (%) Z.
constexpr uint8_t Code93PercentTable[26] = {27,  28,  29,  30,  31,  ';', '<', '=', '>', '?', '[', '\\', ']',
                                            '^', '_', '{', '|', '}', '~', 127, 0,   '@', '`', 127, 127,  127};

}  // namespace vistrel
