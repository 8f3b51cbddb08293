/*
 * Holds the steps shared by the linear readers: sliding over start positions, storing and
 * reversing characters, noting progress along a line, and finishing a symbol by its kind. They
 * work on the linear work area in the context, where LinearCharCount is both the fill level of
 * LinearChars and the sign that a try got somewhere.
 */
#include "symbologies/linear/linear_chars.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/code93/code93_reader.h"
#include "symbologies/linear/road/linear_decoder.h"

namespace vistrel {

int TryStartPositions(EngineContext& ctx, const int32_t* P, int remaining, int slide, const StartTries& rule,
                      DecodeTry decode) {
    LinearWorkArea& lin = ctx.Linear;
    int edge = rule.edge ? lin.LineStartsAtBorder : 0;
    const int tries = slide ? 10 : 1;
    for (int t = 0; t < tries && remaining >= rule.minElements; ++t) {
        lin.CharsThisTry = 0;
        lin.LinearCharCount = 0;
        lin.RunListRemaining = remaining;
        if (decode(ctx, P, remaining, edge) == 0) return 0;
        // A failed try that stored characters had found a start, so sliding ends there; only a try
        // that left none moves on.
        if (lin.LinearCharCount > 0 || (rule.mismatchStops && lin.Itf.Length.Mismatch)) return -1;
        // Moving by two elements keeps P on the same colour, and LineStartElement follows it.
        P += 2;
        remaining -= 2;
        lin.LineStartElement += 2;
        edge = 0;
    }
    return -1;
}

bool AppendLinearChar(EngineContext& ctx, uint8_t c) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.LinearCharCount < 0 || lin.LinearCharCount >= kLinearCharsMax) return false;
    lin.LinearChars[lin.LinearCharCount++] = c;
    ++lin.CharsThisTry;
    return true;
}

void ReverseChars(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    std::reverse(lin.LinearChars, lin.LinearChars + n);
}

void NoteConsumed(EngineContext& ctx, int end, int resumeIndex) {
    // Progress counts from two elements before the resume index, or from the line's start if that
    // is nearer: end 31 with index 20 gives 13.
    ctx.Linear.ElementsConsumed = end - (resumeIndex - std::min(2, resumeIndex));
}

int64_t SumWidths(const int32_t* widths, int n) {
    int64_t s = 0;
    for (int i = 0; i < n; ++i) s += widths[i];
    return s;
}

}  // namespace vistrel

namespace vistrel {

int FinishBarsRead(EngineContext& ctx, uint16_t kind) {
    CurrentSymbol& sym = ctx.Symbol;
    switch (kind) {
        case kKindCode39: sym.CodeKindLetter = 'M'; break;
        case kKindCodabar: sym.CodeKindLetter = 'N'; break;
        case kKindItf:
        case kKindStd2of5:
            sym.CodeKindLetter = kind == kKindItf ? 'I' : 'H';
            // The length rules apply to one symbol, so the next one starts without a first full
            // read.
            ResetTwoOfFiveLength(ctx.Linear.Itf.Length);
            break;
        case kKindCode93: {
            uint8_t values[kLinearCharsMax];
            const int n = std::clamp(sym.DataLength, 0, kLinearCharsMax);
            // The values are copied out first because the expanded text is written back into
            // SymbolData.
            std::copy(sym.SymbolData, sym.SymbolData + n, values);
            const int len = Code93FullAscii(ctx, values, sym.SymbolData, n);
            if (len < 0) return -1;
            sym.DataLength = len;
            sym.CodeKindLetter = 'L';
            break;
        }
        default: break;
    }
    return sym.DataLength;
}

}  // namespace vistrel
