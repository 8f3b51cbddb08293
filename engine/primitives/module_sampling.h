// Module sampling: the grey value at every module centre of the ModuleGrid, the dark/light
// decision (histogram valley for Micro QR, two-class statistics or the block map for QR and
// Data Matrix, both sharpened by the neighbours) and the packed module bit matrix.
#pragma once
#include <cstdint>

#include "engine/primitives/module_grid.h"

namespace vistrel {

struct EngineContext;

constexpr int kMatrixRowBytes = 23;     // 177 modules a row, most significant bit first
constexpr int kBorderedSide = kGridSide + 4;

struct ModuleSamplingState {
    uint8_t ModuleGreys[kGridSide][kGridSide]{};  // grey at each centre, then 0 / 255 decided
    // Module greys with a two-module ring sampled just outside the symbol; module (r, c) at
    // [r + 2][c + 2].
    uint8_t BorderedGreys[kBorderedSide][kBorderedSide]{};
    uint8_t ModuleMatrix[kGridSide][kMatrixRowBytes]{};  // 1 = dark
    uint8_t MappingMatrix[kGridSide][kMatrixRowBytes]{};  // unmasked data modules
    int MappingRows = 0;
    int MappingColumns = 0;
    uint16_t GreyHistogram[256]{};
};

constexpr int kStatsKindQr = 0;
constexpr int kStatsKindDataMatrix = 1;

// Grids a QR symbol of n modules (route g < 0: mesh from the finder corners and the fourth
// corner; g >= 0: from the timing positions between the two lists) and samples it.
// 0 sampled, -1 failed.
int QrSampleSymbol(EngineContext& ctx, int n, int mirrored, int g, const ImagePoint* first,
                   const ImagePoint* last);
// Transposes the finder corner sets about the symbol's main diagonal (mirrored symbols).
void SwapCornerRecords(EngineContext& ctx);
// Writes rotation and corners into the working record, samples n x n module centres and
// decides them. 0, or -1 when a centre lies outside the image.
int SampleModules(EngineContext& ctx, int n, int statisticsForbidden);
// Threshold from the two-class histogram of the module greys, with the uncertainty band;
// -1 when the greys show no usable split.
int LocalThresholdStats(EngineContext& ctx, int kind, int cols, int rows, int& bandLow,
                        int& bandHigh);
// Decides every module to 0 or 255 in ModuleGreys (threshold t, or t = 0: block map).
// Returns 128, the threshold that PackModuleBits then needs.
int ClassifyModulesLocal(EngineContext& ctx, int kind, int t, int bandLow, int bandHigh,
                         int cols, int rows);
// Micro QR threshold at the valley between the dark and light peaks.
int HistogramValley(EngineContext& ctx, int n);
// Rows 0..n-1 of ModuleMatrix: bit 1 where the module grey is below t.
void PackModuleBits(EngineContext& ctx, int n, int t);

}  // namespace vistrel
