// State of the linear reading road (driver, scan-line dispatcher, line decoder) held in the
// linear work area, and the per-candidate records of the line decoder.
#pragma once
#include <cstdint>

#include "engine/primitives/scan_line.h"

namespace vistrel {

constexpr int kReadTableEntries = 12;
constexpr int kReadTableBytes = 256;
constexpr int kReadTableLines = 64;
constexpr int kRowBandSlots = 13;
constexpr int kRowScanComposite = 0x300;
constexpr int kRefound = 99999;

// One distinct read of the current candidate and the lines that gave it.
struct ReadTableEntry {
    uint8_t Data[kReadTableBytes] = {};
    int Length = 0;
    int Lines = 0;
    int Found = 0;
    int StartY[kReadTableLines] = {}, StartX[kReadTableLines] = {};
    int EndY[kReadTableLines] = {}, EndX[kReadTableLines] = {};
};

// The state of one LinearDecodeLine call, handed to the LinearTry entries.
struct LineDecodeState {
    uint16_t Kinds = 0;
    const int* Elements = nullptr;
    int ElementCount = 0;
    // The continuation: a symbol read in part on an earlier line is read on from ResumePoint.
    // ResumeOffset: the resume element's place counted back from the end of the characters
    // kept (RankWidths); ResumeIndex: on the current line, the element where the last kept
    // character starts; ResumeMoved: the current line read on, the next lines resume at its end.
    int Continuing = 0;
    int ResumeOffset = 0;
    int ResumeBack = 0;  // 1/16 sample from two elements before the last kept character to the resume element
    int ResumeIndex = 0;
    int ResumeMoved = 0;
    int KeptChars = 0;
    // The swept line: its whole element list and where it starts in the image.
    const int* LineList = nullptr;
    int LineCount = 0;
    int LineStartY = 0, LineStartX = 0;
    int SampleCount = 0;  // grey samples of the swept line (in the linear work area's ScanGrey)
};

// One chain of agreeing blocks of a linear region: where its blocks start in the chain list.
struct RegionChain {
    int Start = 0, Count = 0, MeanOrientation = 0;
};
constexpr int kRegionChains = 5;

// The region finder's figures of the current region (block units).
struct LinearRegionState {
    int DominantBin = 0;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;  // box of the chosen chain
    int CentreColumn = 0, CentreRow = 0;
    int Slope = 0;  // x 1024: row change per column (bins 0 to 8), column change per row
    int StrongByte = 0, Strong16 = 0;  // transition counts of a strong block
    int GapLimit = 10, MinimumRun = 5;  // weak blocks that end a walk; shortest symbol run
    RegionChain Chains[kRegionChains];
    int ChainCount = 0, BestChain = -1;
};

struct HitDirectionWord {
    int Valid = 0;
    DirectionSet Set{9999, 0, 1024};
};

struct LinearRoadState {
    // Driver.
    int ScanRect[4] = {};  // top, bottom, left, right
    int ScanCentreX = 0, ScanCentreY = 0;
    int ImageCentreRow = 0, CentreRowOffset = 20;
    int RegionOrientationBin = 0, RegionSlope = 0;
    LinearRegionState Region;
    DirectionSet RegionDirection;
    HitDirectionWord HitDirection;
    int RowScanActive = 0;
    DirectionSet RowScanDirection{0, 0, 1024};  // the lines' direction when the row scan began
    int LinearAreaDone = 0;
    int LinearCandidateSeen = 0;
    int MultiBarActive = 0;
    uint16_t MultiBarKinds = 0;
    int TriedMapStale = 1;
    int BarEdgeEnds[4] = {};  // y1, x1, y2, x2
    int BarEdgePoint[2] = {};  // y, x
    int RowBands[kRowBandSlots][4] = {};  // row-low, row-high, column-low, column-high
    int TrackedRowCount = 0;
    int TrackedSpanLow = 999999, TrackedSpanHigh = -1;
    int CompositeLinkFlag = -1;
    uint16_t PendingLinearKinds = 0, PendingFamily = 0;
    uint16_t CompositePending = 0;
    // Row scans: the mode (0 none, 1 << (DataBarMode - 1) the rows of a GS1 DataBar, 0x300
    // the search for a composite's other component), its phase (1 the first side of the
    // tracked rows, 2 once re-planned), the contrast of the line the scan started on, and the
    // marker for a parked EAN/UPC read again (1 armed, kRefound when it was).
    int RowScanMode = 0, RowScanPhase = 0, RowScanContrast = 0;
    int RefoundMarker = 0;

    // Scan-line dispatcher.
    uint16_t LineMask = 0;
    int LastMarkedKind = -1;
    int LineContrast = 0;
    int HitKind = -1;
    int SymbolStartPoint[2] = {};
    int TraceFarEdge = 0;  // the candidate's bar edge point is its first bar's far edge
    int ItfEndPoint[2] = {};  // (y, x) where the line's first complete ITF read ended
    int ItfEndSaved = 0;
    int FullReadAtPosition = 0;
    int LineDirection = 1;

    // Line decoder.
    ReadTableEntry ReadTable[kReadTableEntries];
    int ReadTableCount = 0;
    int ShortBarEdge = 0;
    int BarEdgeLength = 0;
    int EdgeOffsetBase = 0;
    int SampleSense = 1;
    int SymbolStartEdge[2] = {}, SymbolEndEdge[2] = {};
    int SymbolFirstPoint[2] = {};
    int ResumePoint[2] = {};
    int SweepLineLength = 0;
    int StoredCorners[8] = {};  // TL, TR, BL, BR (x, y) in reading order
    int SymbolEnds[4] = {};     // the traced last bar edge (y1, x1, y2, x2)

    // Scan-line checks.
    int EdgeNarrowDark = -1, EdgeNarrowLight = -1, EdgeContrastFloor = 256;
    int EdgeDarkLevel = 0, EdgeLightLevel = 255;
};

}  // namespace vistrel
