// State of the PDF417-family readers held in the engine context.
#pragma once
#include <cstdint>

#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/composite/composite_data.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"
#include "symbologies/stacked/pdf417/pdf417_record.h"
#include "symbologies/stacked/pdf417/pdf417_state.h"

namespace vistrel {

struct StackedWorkArea {
    int StackedReadingFlag = 0;   // 1 while a PDF417-family reader samples its lines
    int StackedEdgeFloor = 256;   // smallest edge amplitude learnt from a symbol's first line
    FixedTrigTable Trig;
    int TablesBuilt = 0;          // the constant tables below and Trig are filled

    CodewordReaderState Reader;
    Gf929Tables Gf;
    Gf929WorkArea GfWork;

    Pdf417Symbol Symbol;
    Pdf417Cell Matrix[kPdf417MaxRows][kPdf417MaxColumns];
    int16_t CodewordList[kGf929] = {};  // gathered codewords, corrected in place
    Pdf417MacroInfo Macro;
    Pdf417State Pdf;
    CompositeBitBuffers CompositeBits;
    MicroPdf417State Micro;
    CompositeJoinState Composite;
};

}  // namespace vistrel
