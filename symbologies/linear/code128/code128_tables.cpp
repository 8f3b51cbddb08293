/*
 * Builds, at compile time, the tables that lead from a character's element widths to its value.
 * Widths enter as sums of two neighbouring elements, one bar and one space each, so an even ink
 * spread cancels out. Four such sums form the key; the fifth sum and the three bar widths are
 * stored per value, beyond what the key holds.
 */
#include "symbologies/linear/code128/code128_tables.h"

namespace vistrel {

// From the Code 128 standard's symbol character table; the stop's seventh element (the
// 2-module termination bar) is not part of its entry.
constexpr const char* Code128Patterns[kCode128Values] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

namespace {

constexpr Code128Tables Build() {
    Code128Tables t{};
    for (auto& k : t.Key) k = kCode128NoValue;
    for (int v = 0; v < kCode128Values; ++v) {
        int p[6] = {};
        for (int i = 0; i < 6; ++i) p[i] = Code128Patterns[v][i] - '0';
        int key = 0;
        // Value 0, 212222, has the sums 3 3 4 4, hence the classes 1 1 2 2 and key 90. A class of
        // 4 or more wraps: 332111 begins with 3 + 3 - 2 = 4, which enters the key as 0.
        for (int i = 0; i < 4; ++i) key = key * 4 + ((p[i] + p[i + 1] - 2) & 3);
        t.Key[key] = static_cast<uint8_t>(v);
        t.FifthClass[v] = static_cast<uint8_t>(p[4] + p[5] - 2);
        t.Bars[v] = static_cast<uint8_t>(16 * (p[0] - 1) + 4 * (p[2] - 1) + (p[4] - 1));
    }
    // The sums 3 2 2 4 give the classes 1 0 0 2 and so key 66. Bars ends at value 106, so this
    // value must not index it.
    t.Key[66] = kCode128StopBackwards;  // 2 1 1 1 3 3
    t.FifthClass[kCode128StopBackwards] = 4;
    return t;
}

constexpr Code128Tables kTables = Build();

}  // namespace

const Code128Tables& Code128DecodingTables() { return kTables; }

}  // namespace vistrel
