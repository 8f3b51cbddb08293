// Reading state of the Code 39 decoder, kept in the linear work area.
#pragma once

namespace vistrel {

struct Code39State {
    int Direction = 1;         // 1 read from the start, -1 from the stop end
    int NarrowBar = 0;         // running estimates, 1/16 sample
    int WideSpace = 0;
    int NarrowSpace = 0;
    int LastWidth = 0;         // width of the last character
    int GapLimit = 0;          // in 1/135 of a character width
    int LargestGap = 0;
    int SavedGapLimit = 0;     // for continued lines
    int StartStopKept = 0;     // 1 when the copied data include both '*'
};

}  // namespace vistrel
