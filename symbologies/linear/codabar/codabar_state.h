// Reading state of the Codabar decoder, kept in the linear work area.
#pragma once
#include <cstdint>

namespace vistrel {

struct CodabarState {
    int Direction = 1;
    int WideBar = 0, NarrowBar = 0, WideSpace = 0, NarrowSpace = 0;  // estimates, 1/16 sample
    int HaveEstimates = 0;
    int BarThreshold = 0, SpaceThreshold = 0;
    int PreviousWidth = 0, Width = 0;
    int PreviousKind = 0, Kind = 0;  // 0 two wide elements, else the number of wide bars
    int StartPattern = 0;
    uint8_t StartChar = 0, StopChar = 0;  // of the last result
    int Doubtful = 0;                     // an element lay within 1 of its threshold
};

}  // namespace vistrel
