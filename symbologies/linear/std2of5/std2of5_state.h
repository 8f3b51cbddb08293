// Reading state of the Standard 2 of 5 decoder, kept in the linear work area (its length
// state is the one shared with Interleaved 2 of 5).
#pragma once

namespace vistrel {

struct Std2of5State {
    int Direction = 1;
    int StartForm = 0;  // 1 two-bar, 2 three-bar
    int HaveStored = 0;
    int Widest = 0, SecondWidest = 0, SecondNarrowest = 0, Narrowest = 0;
    int BarThreshold = 0;
    int DigitWidth = 0, PreviousDigitWidth = 0;
    int LastBarSum = 0;
};

}  // namespace vistrel
