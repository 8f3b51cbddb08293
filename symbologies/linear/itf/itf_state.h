// Reading state of the Interleaved 2 of 5 decoder, and the length state it shares with
// Standard 2 of 5; kept in the linear work area.
#pragma once

namespace vistrel {

// Neither 2 of 5 symbology guards against a short read of a longer symbol: every read of a
// candidate must agree with the first full one and be no shorter than any count seen.
struct TwoOfFiveLengthState {
    int FirstFullRead = -1;  // length of the first full read, -1 while none
    int LongestCount = 0;
    int RequiredLength = 0;
    int Mismatch = 0;        // a read disagreed; stops the sliding tries
};

// Clears the length state before a try (first full read -1, the rest 0).
inline void ResetTwoOfFiveLength(TwoOfFiveLengthState& s) { s = TwoOfFiveLengthState{}; }

struct ItfState {
    int Direction = 1;
    // Per element group (first: bars forwards, spaces backwards; second: the others).
    int HaveFirst = 0, FirstWidest = 0, FirstNarrowest = 0, FirstThreshold = 0;
    int HaveSecond = 0, SecondWidest = 0, SecondNarrowest = 0, SecondThreshold = 0;
    int PairWidth = 0, PreviousPairWidth = 0, LastPairWidth = 0;
    TwoOfFiveLengthState Length;
};

}  // namespace vistrel
