/*
 * Looks up one attribute of a symbol size by scanning a constant table for an exact match of rows
 * and columns. Each call returns a single value, so reading several attributes repeats the scan.
 * The order of the entries matters, because an entry's position is itself handed out as an
 * attribute: squares take indices 0 to 23 and rectangles 24 to 29.
 */
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"

namespace vistrel {

namespace {

struct DmSymbolSize {
    // total is data plus check, and check is blocks times checkPerBlock. dataPerBlock times blocks
    // gives data except at 144 x 144, where 10 x 156 is 1560 against 1558, so there it is the
    // length of the longer blocks.
    int rows, columns, total, data, check, blocks, regionSize, dataPerBlock, checkPerBlock, regions;
};

// From the ECC200 symbol attributes table of the Data Matrix standard; the region size counts
// a region's finder and clock columns.
constexpr DmSymbolSize DmSymbolTable[kDmSymbolSizes] = {
    {10, 10, 8, 3, 5, 1, 10, 3, 5, 1},           {12, 12, 12, 5, 7, 1, 12, 5, 7, 1},
    {14, 14, 18, 8, 10, 1, 14, 8, 10, 1},        {16, 16, 24, 12, 12, 1, 16, 12, 12, 1},
    {18, 18, 32, 18, 14, 1, 18, 18, 14, 1},      {20, 20, 40, 22, 18, 1, 20, 22, 18, 1},
    {22, 22, 50, 30, 20, 1, 22, 30, 20, 1},      {24, 24, 60, 36, 24, 1, 24, 36, 24, 1},
    {26, 26, 72, 44, 28, 1, 26, 44, 28, 1},      {32, 32, 98, 62, 36, 1, 16, 62, 36, 4},
    {36, 36, 128, 86, 42, 1, 18, 86, 42, 4},     {40, 40, 162, 114, 48, 1, 20, 114, 48, 4},
    {44, 44, 200, 144, 56, 1, 22, 144, 56, 4},   {48, 48, 242, 174, 68, 1, 24, 174, 68, 4},
    {52, 52, 288, 204, 84, 2, 26, 102, 42, 4},   {64, 64, 392, 280, 112, 2, 16, 140, 56, 16},
    {72, 72, 512, 368, 144, 4, 18, 92, 36, 16},  {80, 80, 648, 456, 192, 4, 20, 114, 48, 16},
    {88, 88, 800, 576, 224, 4, 22, 144, 56, 16}, {96, 96, 968, 696, 272, 4, 24, 174, 68, 16},
    {104, 104, 1152, 816, 336, 6, 26, 136, 56, 16}, {120, 120, 1458, 1050, 408, 6, 20, 175, 68, 36},
    {132, 132, 1800, 1304, 496, 8, 22, 163, 62, 36}, {144, 144, 2178, 1558, 620, 10, 24, 156, 62, 36},
    {8, 18, 12, 5, 7, 1, 18, 5, 7, 1},           {8, 32, 21, 10, 11, 1, 16, 10, 11, 2},
    {12, 26, 30, 16, 14, 1, 26, 16, 14, 1},      {12, 36, 40, 22, 18, 1, 18, 22, 18, 2},
    {16, 36, 56, 32, 24, 1, 18, 32, 24, 2},      {16, 48, 77, 49, 28, 1, 24, 49, 28, 2},
};

}  // namespace

int DmSymbolAttr(int type, int rows, int columns) {
    for (int i = 0; i < kDmSymbolSizes; ++i) {
        const DmSymbolSize& s = DmSymbolTable[i];
        if (s.rows != rows || s.columns != columns) continue;
        switch (type) {
            case kDmAttrIndex: return i;
            case kDmAttrTotal: return s.total;
            case kDmAttrData: return s.data;
            case kDmAttrCheck: return s.check;
            case kDmAttrBlocks: return s.blocks;
            case kDmAttrRegionSize: return s.regionSize;
            case kDmAttrDataPerBlock: return s.dataPerBlock;
            case kDmAttrCheckPerBlock: return s.checkPerBlock;
            case kDmAttrRegions: return s.regions;
            default: return -1;
        }
    }
    // Index 0 is a valid answer, so only a negative result means failure. The sides are not
    // swapped: 8 x 18 has index 24, while 18 x 8 ends here.
    return -1;
}

}  // namespace vistrel
