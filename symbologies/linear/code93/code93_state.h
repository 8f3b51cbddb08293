// Reading state of the Code 93 decoder, kept in the linear work area.
#pragma once

namespace vistrel {

struct Code93State {
    int Direction = 1;
    int Width = 0;          // six-element width of the current character, 1/16 sample
    int PreviousWidth = 0;
    int InkSpread = 0;      // one-module bar less one-module space
    int FullAsciiDone = 0;  // set once the values were turned into data
};

}  // namespace vistrel
