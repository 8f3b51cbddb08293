// Runs one linear decoder's ReadLine and CopyResult on a run list built from zint's bars.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"

namespace vistrel::fixtures {

using ReadLineFn = int (*)(EngineContext&, const int32_t*, int, int);
using CopyResultFn = int (*)(EngineContext&);

// What a decoder made of one run list.
struct LineRead {
    int Result = -1;      // ReadLine's return value
    int Chars = 0;        // LinearCharCount after it
    std::string Data;     // CopyResult's data when Result > 0
    int Direction = 0;    // LineDirection
    int Elements = 0;     // SymbolElementCount
    char Letter = 0;
};

// A fresh context with every linear symbology enabled on the line and the default options.
std::unique_ptr<EngineContext> LinearContext(uint16_t options = 0x51FE, uint16_t lineMask = 0xFF80);

LineRead ReadRunList(EngineContext& ctx, ReadLineFn read, CopyResultFn copy,
                     const std::vector<int32_t>& list, int slide = 1);

}  // namespace vistrel::fixtures
