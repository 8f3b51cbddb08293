// The engine context: the whole working state of one control instance. Every engine
// operation takes it first; nothing of the engine lives outside it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/block_maps.h"
#include "engine/geometry.h"
#include "engine/mean_filter.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/module_sampling.h"
#include "engine/primitives/reed_solomon.h"
#include "engine/primitives/scan_line.h"
#include "engine/results.h"
#include "engine/settings.h"
#include "engine/tiff_reader.h"
#include "symbologies/datamatrix/dm_work_area.h"
#include "symbologies/linear/linear_work_area.h"
#include "symbologies/qr/qr_work_area.h"
#include "symbologies/stacked/stacked_work_area.h"

namespace vistrel {

struct EngineContext;

// The readers the dispatcher calls. They default to the engine's own; tests may replace
// them to watch the dispatcher's order.
struct ReaderEntries {
    int (*QrResetAndFindFinders)(EngineContext&);  // returns the number of finder candidates
    int (*QrTryCandidates)(EngineContext&, int x0, int x1, int y0, int y1);
    void (*AreaSearch)(EngineContext&);            // builds the region list
    int (*ReadLinearStacked)(EngineContext&, int x0, int x1, int y0, int y1, int region);
    int (*ReadDataMatrix)(EngineContext&, int x0, int x1, int y0, int y1);
};
ReaderEntries DefaultReaderEntries();

// Where the current image comes from and where the current area reports.
struct ImageSource {
    const uint8_t* Image = nullptr;        // owned file buffer or the caller's memory
    std::unique_ptr<uint8_t[]> OwnedImage; // the buffer a file load filled
    size_t ImageBytes = 0;                 // size of the buffer Image points to; 0 unknown
    uintptr_t ReleasedImage = 0;           // the owned buffer released last, an address never
    size_t ReleasedBytes = 0;              // to be used again, and its size
    const uint8_t* AreaImage = nullptr;    // first pixel of the area being decoded
    SymbolInfo* WorkRecord = nullptr;
    SymbolInfo* InfoRecords = nullptr;
    uint8_t* DataOut = nullptr;
    int RecordsWritten = 0;
};

struct TraceState {
    int StopWord = 0;
};

struct EngineContext {
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    ImageSource Source;
    AreaStatus Status{};
    SymbolInfo WorkRecords[kAreaCount][kRecordsPerArea]{};
    SymbolInfo InfData[kAreaCount][kRecordsPerArea]{};
    RunSettings Run;
    AreaSettings Settings{};
    ImageGeometry Geometry;
    MeanFilterWorkArea MeanFilter;
    TiffReaderState Tiff;
    CurrentSymbol Symbol;
    uint8_t DecData[kAreaCount][kDataBufferSize]{};
    QrWorkArea Qr;
    BlockMaps Blocks;
    TraceState Trace;
    LinearWorkArea Linear;
    StackedWorkArea Stacked;
    DataMatrixWorkArea DataMatrix;
    RsWorkArea Rs;
    ModuleGridState Grid;
    ModuleSamplingState Sampling;
    LineTraceState Lines;
    ScanProfile Profile;
    ScanDirection Direction;
    BarEdgeTrace BarEdge;
    ReaderEntries Readers;
    // Lets tests refuse a work-buffer allocation of the given byte count (null: never refuse).
    bool (*AllocationHook)(size_t bytes) = nullptr;

    // Property members of the notify properties; MemAddr is an address, as wide as a pointer.
    intptr_t MemAddr = 0;
    std::string LoadTIFFFile;
    std::string LoadBMPFile;
};

// Drops an owned image buffer (the caller's memory is never freed).
void ReleaseOwnedImage(EngineContext& ctx);

}  // namespace vistrel
