// The PDF417-family symbol being read: its record, the codeword matrix of cells and the
// per-row tables, all fixed-size fields of the stacked work area.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kPdf417MaxRows = 90;
constexpr int kPdf417MaxColumns = 30;
constexpr int kPdf417MaxCells = 928;  // rows x columns of a valid symbol

constexpr int kPdf417VariantPdf417 = 0;
constexpr int kPdf417VariantMicro = 1;
constexpr int kPdf417VariantCcA = 2;

struct Pdf417Symbol {
    int variant = 0;
    int axis = 0;
    int direction = 0;
    int fromStop = 0;
    int reversed = 0;
    int mirrored = 0;
    int orientation = 0;  // +1 the rows run towards larger coordinates across them, -1 smaller, 0 unknown
    int patternsSeen = 0;
    int startWidth = 0, stopWidth = 0;
    int lineSpan = 0;
    int startY = 0, startX = 0;
    int tan = 9999, sin = 9999, cos = 9999;
    int leftSlope = 9999, rightSlope = 9999;
    int leftRowPitch = 0, rightRowPitch = 0;
    int rows = 0;
    int columns = 0;
    int ecLevel = -1;
    int erasureBudget = 0;
    int dataShare = 0;
    int rawRows = -1, rawEcLevel = -1, rawColumns = -1;
    int cellsWithIndicators = 0;
    int totalCodewords = 0;
    int indicatorSteps = 0;
    int indicatorsSettled = 0;
    int samplingMode = 0;
    int attempts = 0;
    int firstRow = 0;
    int rowStep = 1;
    int lineSense = 1, lineSide = 1;
};

// One cell of the codeword matrix; a negative value is an empty cell (an erasure).
struct Pdf417Cell {
    int16_t value = -1;
    uint8_t quality = 0;
    int16_t errorScore = 0x7fff;
    uint8_t tentative = 1;
    uint8_t readings = 0;
    int16_t meanWidth = 0;
};

struct Pdf417MacroInfo {
    int present = 0;
    int segmentIndex = 0;
    int lastSegment = 0;
};

}  // namespace vistrel
