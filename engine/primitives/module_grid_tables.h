// Cells per side of the perspective mesh, by side-ratio class (rows 1..7) and symbol size.
#pragma once
#include <cstdint>

namespace vistrel {

// QR symbols: columns are the sizes 21, 25, ..., 105 modules (Model 1 versions 1..22).
constexpr int kMeshQrSizeCount = 22;
constexpr int kMeshQrFirstSize = 21;
constexpr uint8_t MeshCellsPerSideQr[7][kMeshQrSizeCount] = {
    {3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6},
    {4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 8, 8},
    {4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9},
    {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 10, 11},
    {6, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12},
    {6, 6, 7, 7, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13},
    {6, 7, 7, 8, 8, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 13, 14, 14},
};

// Data Matrix regions: columns are the sizes 7, 9, ..., 25; a size s or s + 1 matches.
constexpr int kMeshDmSizeCount = 10;
constexpr int kMeshDmFirstSize = 7;
constexpr uint8_t MeshCellsPerSideDm[7][kMeshDmSizeCount] = {
    {2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
    {2, 3, 3, 3, 3, 3, 4, 4, 4, 4},
    {3, 3, 3, 4, 4, 4, 4, 4, 5, 5},
    {3, 4, 4, 4, 4, 5, 5, 5, 5, 5},
    {4, 4, 4, 4, 5, 5, 5, 6, 6, 6},
    {4, 4, 5, 5, 5, 6, 6, 6, 6, 7},
    {4, 5, 5, 5, 6, 6, 6, 7, 7, 7},
};

}  // namespace vistrel
