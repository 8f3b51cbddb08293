// The ECC200 symbol sizes and their attributes.
#pragma once

namespace vistrel {

constexpr int kDmAttrIndex = 0;
constexpr int kDmAttrTotal = 1;
constexpr int kDmAttrData = 2;
constexpr int kDmAttrCheck = 3;
constexpr int kDmAttrBlocks = 4;
constexpr int kDmAttrRegionSize = 5;
constexpr int kDmAttrDataPerBlock = 6;
constexpr int kDmAttrCheckPerBlock = 7;
constexpr int kDmAttrRegions = 8;
constexpr int kDmSymbolSizes = 30;

// The attribute of the given type for the size, or -1 when the size is not an ECC200 size.
int DmSymbolAttr(int type, int rows, int columns);

}  // namespace vistrel
