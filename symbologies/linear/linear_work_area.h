// State of the linear symbol reader held in the engine context.
#pragma once
#include <cstdint>

#include "engine/work_buffer.h"
#include "symbologies/linear/codabar/codabar_state.h"
#include "symbologies/linear/code128/code128_state.h"
#include "symbologies/linear/code39/code39_state.h"
#include "symbologies/linear/code93/code93_state.h"
#include "symbologies/linear/databar/databar_state.h"
#include "symbologies/linear/ean/ean_state.h"
#include "symbologies/linear/itf/itf_state.h"
#include "symbologies/linear/road/road_state.h"
#include "symbologies/linear/road/swept_lines.h"
#include "symbologies/linear/std2of5/std2of5_state.h"

namespace vistrel {

constexpr int kMultiBarEntries = 3;
constexpr int kMultiBarFoundMax = 4;
// The longest data a kept symbol may have, with its 0 byte; a longer symbol is not kept, and
// the list's length parts stop at the same bound.
constexpr int kMultiBarSlotBytes = 256;
constexpr int kLinearCharsMax = 256;

// One entry of the MultiBar list.
struct MultiBarEntry {
    char Letter = 0;
    int MinLength = 0;  // 0: no length given
    int MaxLength = 0;
    char Leading[2] = {};   // '?' matches any character
    int LeadingCount = 0;
    int AssignedLength = 0;
    const uint8_t* AssignedData = nullptr;
};

// Symbols kept while a MultiBar list is being filled.
struct MultiBarFound {
    uint8_t Slots[kMultiBarFoundMax][kMultiBarSlotBytes] = {};
    char Letter[kMultiBarFoundMax] = {};
    int Length[kMultiBarFoundMax] = {};
    // Per kept symbol: [0], [1] the centre of its read line (y, x), [2] to [5] the line's two
    // end points (y, x each), [6] the scan kind, [7] the Codabar start and stop characters
    // in bytes 0 and 1 and in byte 2 1 for an EAN/UPC kept with its add-on, [11] to [18] its
    // corners and [19] its angle from the result record.
    int Record[kMultiBarFoundMax][20] = {};
    int Count = 0;          // symbols kept
    int AssignedCount = 0;  // entries assigned
    // The band of scan lines over each symbol matched in the current region (row-low,
    // row-high, column-low, column-high), slots 1 to kMultiBarFoundMax; apart from the rows
    // a stacked symbol tracks.
    int Bands[kMultiBarFoundMax + 1][4] = {};
    int BandCount = 0;
};

struct LinearWorkArea {
    MultiBarEntry MultiBar[kMultiBarEntries];
    int MultiBarCount = 0;
    MultiBarFound Found;

    uint16_t LinearEnableMask = 0;
    uint16_t LinearEnableMaskCopy = 0;
    uint16_t CompositeKinds = 0;
    uint16_t BarOptionBits = 0x51FE;
    int LinearModeBits = 0;
    int AddOnSearch = 0;
    int PendingComponentFlag = 0;
    int LinearCorners[8] = {};
    int LinearScanRowLimits[2] = {};
    int LinearScanDirectionWord = 0;
    // The line-edge refinement switch (0 off, 1 or 2 on; 2 also judges light elements), and
    // for the stacked readers the kind of line they read.
    int LinearLineKind = 2;
    int LinearAreaActive = 0;  // 1 while a scan region is read; steers the edge-step ranking
    int RequiredReads = 2;           // agreeing scan lines for a symbol and for an add-on
    int ScanLinesPerRegion = 10;     // scan lines per region before the fallback
    int EanAttemptSwitch = 1;
    int MinInterleavedLength = 4;    // shortest Interleaved 2 of 5 data (2 or 4)
    int MinCodabarLength = 3;

    // Words every linear decoder shares (the decoder contract, road/linear_decoder.h).
    uint8_t LinearChars[kLinearCharsMax] = {};
    int LinearCharCount = 0;
    int CharsThisTry = 0;
    uint8_t ReadReversed = 0;    // 1 while the symbol is read from its stop end
    int RunListRemaining = 0;    // elements left from the decoder's position
    int LineStartElement = 0;    // index in the walked list of the candidate's first element
    int SymbolElementCount = 0;  // the decoded symbol's length in elements
    int ElementsConsumed = 0;    // elements from the read's start position to after its last character
    int ReadResult = 0;          // what the last ReadLine returned
    int SymbolMayContinue = 0;   // the run list ends within reach of the symbol's last character
    int LineStartsAtBorder = 0;  // leave to accept a missing quiet zone at the line's start
    int LineEndsAtBorder = 0;    // the line's far end lies on the image border

    // The road and the decoders' own state.
    LinearRoadState Road;
    Code128State Code128;
    Code39State Code39;
    Code93State Code93;
    ItfState Itf;
    CodabarState Codabar;
    Std2of5State Std2of5;
    EanState Ean;
    DataBarState DataBar;

    // Work buffers of one area run.
    WorkBuffer<uint8_t> ScanGrey;         // ScanProfile grey samples, 2L
    WorkBuffer<uint8_t> SecondGrey;       // 2L
    WorkBuffer<int16_t> ScanDerivative;   // 2L
    WorkBuffer<int32_t> Elements;         // 2L'
    int ElementCapacity = 0;              // L'
    WorkBuffer<uint8_t> ElementWork;      // 2L'
    WorkBuffer<uint8_t> ColumnProfile;    // 2 x ImageHeight
    WorkBuffer<int32_t> EdgeOffsets;      // 2L'
    WorkBuffer<uint8_t> VisitedRuns;      // 2L'
    WorkBuffer<uint8_t> TriedCellMap;     // one bit per 8 x 8-pixel cell
    int TriedCellRowBytes = 0;
    WorkBuffer<uint8_t> TransitionBytesH, TransitionBytesV;  // area-search transition counts
    WorkBuffer<uint8_t> ExtentMarks;      // max(BlockColumns, BlockRows)
    WorkBuffer<uint8_t> RegionMapA, RegionMapB;
    WorkBuffer<uint16_t> RegionListA, RegionListB;
    WorkBuffer<int16_t> PointListX, PointListY;  // 6 x BlockCount each
    WorkBuffer<uint8_t> RegionMarks;
    SweptLineCache SweptLines;  // its Store: 1024L
};

}  // namespace vistrel
