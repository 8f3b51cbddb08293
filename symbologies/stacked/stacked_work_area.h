// State of the PDF417-family readers held in the engine context.
#pragma once
#include <cstdint>

#include "engine/primitives/fixed_trig.h"

namespace vistrel {

struct StackedWorkArea {
    int StackedReadingFlag = 0;   // 1 while a PDF417-family reader samples its lines
    int StackedEdgeFloor = 256;   // smallest edge amplitude learnt from a symbol's first line
    FixedTrigTable Trig;
};

}  // namespace vistrel
