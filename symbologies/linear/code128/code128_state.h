// State of the Code 128 decoder held in the linear work area.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kCode128KeptMax = 256;
constexpr int kCode128WidthHistoryMax = 4096;

struct Code128State {
    int Direction = 1;        // 1 read left to right, -1 right to left (values reversed)
    int CharWidth = 0;        // sum of the six elements being classified
    int PreviousWidth = 0;    // width of the last accepted character
    int Limits[6] = {};       // class limits of CharWidth
    int InkSpread = 0;
    int BarSum = 0, SpaceSum = 0;
    uint8_t StopFound = 0;
    int Gs1Flag = 0;          // FNC1 in the first data position
    char StartSet = 'B';
    int DataLength = 0;       // bytes written by Code128Interpret
    uint8_t Kept[kCode128KeptMax] = {};
    int KeptCount = 0;
    int WidthHistory[kCode128WidthHistoryMax] = {};
    int WidthCount = 0;
};

}  // namespace vistrel
