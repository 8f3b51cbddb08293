// Constant tables of the GS1 DataBar decoders, from the GS1 DataBar standard (ISO/IEC 24724).
#pragma once
#include <cstdint>

namespace vistrel {

// One character group: its first value, the odd and even module totals, the widest odd and
// even element, and the numbers of odd and even width patterns (the multipliers).
struct DataBarGroup {
    int FirstValue;
    uint8_t OddModules, EvenModules, WidestOdd, WidestEven;
    int OddCount, EvenCount;
};

// Omnidirectional outer characters (16 modules), rows 0-4; inner characters (15), rows 5-8.
constexpr DataBarGroup DataBarOmniGroups[9] = {
    {0, 12, 4, 8, 1, 161, 1},      {161, 10, 6, 6, 3, 80, 10},   {961, 8, 8, 4, 5, 31, 34},
    {2015, 6, 10, 3, 6, 10, 70},   {2715, 4, 12, 1, 8, 1, 126},  {0, 5, 10, 2, 7, 4, 84},
    {336, 7, 8, 4, 5, 20, 35},     {1036, 9, 6, 6, 3, 48, 10},   {1516, 11, 4, 8, 1, 81, 1}};
// Expanded characters (17 modules).
constexpr DataBarGroup DataBarExpandedGroups[5] = {
    {0, 12, 5, 7, 2, 87, 4},       {348, 10, 7, 5, 4, 52, 20},   {1388, 8, 9, 4, 5, 30, 52},
    {2948, 6, 11, 3, 6, 10, 104},  {3988, 4, 13, 1, 8, 1, 204}};
// Limited data characters (26 modules).
constexpr DataBarGroup DataBarLimitedGroups[7] = {
    {0, 17, 9, 6, 3, 6538, 28},          {183064, 13, 13, 5, 4, 875, 728},
    {820064, 9, 17, 3, 6, 28, 6454},     {1000776, 15, 11, 5, 4, 2415, 203},
    {1491021, 11, 15, 4, 5, 203, 2408},  {1979845, 19, 7, 8, 1, 17094, 1},
    {1996939, 7, 19, 1, 8, 1, 16632}};

// Finder patterns, five module widths each: Omnidirectional 0-8, then Expanded A-F (10-15).
constexpr uint8_t DataBarFinderPatterns[16][5] = {
    {3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1}, {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1}, {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1}, {0, 0, 0, 0, 0},
    {1, 8, 4, 1, 1}, {3, 6, 4, 1, 1}, {3, 4, 6, 1, 1}, {3, 2, 8, 1, 1}, {2, 6, 5, 1, 1},
    {2, 2, 9, 1, 1}};

// Checksum weights of the four Omnidirectional character positions (outer left, inner left,
// outer right, inner right), eight elements each: 3^k mod 79.
constexpr uint8_t DataBarOmniWeights[32] = {
    1, 3, 9, 27, 2, 6, 18, 54,
    4, 12, 36, 29, 8, 24, 72, 58,
    16, 48, 65, 37, 32, 17, 51, 74,
    64, 34, 23, 69, 49, 68, 46, 59};

// Expanded checksum weights, 23 rows of eight: 3^k mod 211. The row of a data character
// follows from its pair's finder and side (see DataBarExpandedWeightRow).
constexpr uint8_t DataBarExpandedWeights[184] = {
    1, 3, 9, 27, 81, 32, 96, 77,
    20, 60, 180, 118, 143, 7, 21, 63,
    189, 145, 13, 39, 117, 140, 209, 205,
    193, 157, 49, 147, 19, 57, 171, 91,
    62, 186, 136, 197, 169, 85, 44, 132,
    185, 133, 188, 142, 4, 12, 36, 108,
    113, 128, 173, 97, 80, 29, 87, 50,
    150, 28, 84, 41, 123, 158, 52, 156,
    46, 138, 203, 187, 139, 206, 196, 166,
    76, 17, 51, 153, 37, 111, 122, 155,
    43, 129, 176, 106, 107, 110, 119, 146,
    16, 48, 144, 10, 30, 90, 59, 177,
    109, 116, 137, 200, 178, 112, 125, 164,
    70, 210, 208, 202, 184, 130, 179, 115,
    134, 191, 151, 31, 93, 68, 204, 190,
    148, 22, 66, 198, 172, 94, 71, 2,
    6, 18, 54, 162, 64, 192, 154, 40,
    120, 149, 25, 75, 14, 42, 126, 167,
    79, 26, 78, 23, 69, 207, 199, 175,
    103, 98, 83, 38, 114, 131, 182, 124,
    161, 61, 183, 127, 170, 88, 53, 159,
    55, 165, 73, 8, 24, 72, 5, 15,
    45, 135, 194, 160, 58, 174, 100, 89};

// Finder letters (0 = A ... 5 = F) by place, for symbols of 2 to 11 pairs.
constexpr uint8_t DataBarFinderSequences[10][11] = {
    {0, 0},
    {0, 1, 1},
    {0, 2, 1, 3},
    {0, 4, 1, 3, 2},
    {0, 4, 1, 3, 3, 5},
    {0, 4, 1, 3, 4, 5, 5},
    {0, 0, 1, 1, 2, 2, 3, 3},
    {0, 0, 1, 1, 2, 2, 3, 4, 4},
    {0, 0, 1, 1, 2, 2, 3, 4, 5, 5},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5}};

}  // namespace vistrel
