// State of the GS1 DataBar decoders held in the linear work area.
#pragma once

namespace vistrel {

struct DataBarState {
    int DataBarMode = 0;           // 1 Omnidirectional, 2 Limited, 3 Expanded; 0 none
    int DataBarReadUnderWay = -1;  // rows of a stacked symbol in progress; -1 after the area reset
    int DataBarPairsRead = 0;
    int DataBarEndCode = 0;
};

}  // namespace vistrel
