// Joining the two components of a GS1 Composite symbol: the parking words of whichever
// component is read first, the linkage check and the joined result.
#pragma once
#include <cstdint>

#include "engine/results.h"

namespace vistrel {

struct EngineContext;

// An EAN/UPC's data with its add-on and a 0 byte fit easily.
constexpr int kParkedLinearBytes = 32;

// State of composite joining in the stacked work area (reset per scan region).
struct CompositeJoinState {
    int State = -1;         // -1 none, 1 a CC-A, 2 a CC-B, 3 a CC-C component was read
    int Parked = 0;         // 1: the 2D component was read first, its data waits in ParkedData
    int ParkedLength = 0;
    char ParkedLetter = ' ';
    uint8_t ParkedData[kDataBufferSize] = {};  // its own buffer, apart from the symbol's data
    int LinearKind = 0;     // 4 GS1-128, 5 EAN/UPC, else the DataBar mode of a parked linear component
    int LinearLength = 0;   // its data length; its data stays at the front of the symbol's data
    // A parked EAN/UPC's letter and data, kept apart for the area's result should its 2D
    // component not be found (the 2D reader overwrites the symbol's letter and data).
    char LinearLetter = ' ';
    uint8_t LinearData[kParkedLinearBytes] = {};
    int LinearCorners[8] = {};   // its corners (x, y): TL, BL, TR, BR as the linear reader gives them
    int ComponentCorners[8] = {};  // the 2D component's corners (x, y): TL, TR, BL, BR
    int ComponentCornersKnown = 0;
};

void CompositeAreaReset(EngineContext& ctx);

// The area's result when it ends with `result` (0 or less) while an EAN/UPC waits parked for
// its 2D component: the EAN/UPC on its own when linear reading is enabled (its length, its
// letter and data back in the symbol), else `result`.
int CompositeParkedLinearResult(EngineContext& ctx, int result);

// The letter of a linear symbol reported with its composite data.
char CompositeResult(int totalLength, int value);

// 1 when the 2D component lies against the linear component, else 0: the linear
// component's outer bar edges, traced towards the 2D component, must reach the 2D
// component's near side within their length, and cross it where their extent along it
// overlaps the component's by a fifth of the shorter. With one edge traced the extents need
// only meet; with none the corner boxes are compared. Accepts when either component's
// corners are unknown.
int CompositeCheckLinkage(EngineContext& ctx, int axis);

// A CC-A component's data codewords decoded after the linear data; the total length or 0.
int CompositeDecodeCcA(EngineContext& ctx, const int16_t* codewords, int count);

// The 2D side once a MicroPDF417, CC-A or CC-B symbol is decoded (data length n): joins a
// linear component read before it or parks its data. Returns the length to report, -9
// parked, -1 a failed linkage, 0 a component that may not be reported.
int CompositeJoinComponent(EngineContext& ctx, int n, int axis);

// The same for a CC-C component read by the PDF417 reader (data length n).
int CompositeJoinCcC(EngineContext& ctx, int n, int axis);

// The linear side once a GS1-128, EAN/UPC or GS1 DataBar symbol is read (data length n):
// joins parked composite data or parks the linear data. Returns the length, -9 parked, -1.
int CompositeJoinLinear(EngineContext& ctx, uint16_t kind, int n, int dir);

}  // namespace vistrel
