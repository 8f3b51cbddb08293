/*
 * Builds a context set up for linear decoding, runs a decoder's read and copy steps on one run
 * list, and gathers what they left in the context.
 */
#include "tests/support/decoder_fixtures.h"

namespace vistrel::fixtures {

std::unique_ptr<EngineContext> LinearContext(uint16_t options, uint16_t lineMask) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.BarOptionBits = options;
    ctx->Linear.Road.LineMask = lineMask;
    ctx->Linear.LinearEnableMask = ctx->Linear.LinearEnableMaskCopy = 0xFF80;
    return ctx;
}

LineRead ReadRunList(EngineContext& ctx, ReadLineFn read, CopyResultFn copy,
                     const std::vector<int32_t>& list, int slide) {
    LineRead r;
    // Resetting the letter and start element keeps a context used for several lists from carrying
    // them over from the last one.
    ctx.Symbol.CodeKindLetter = ' ';
    ctx.Linear.LineStartElement = 0;
    r.Result = read(ctx, list.data(), static_cast<int>(list.size()), slide);
    r.Chars = ctx.Linear.LinearCharCount;
    r.Direction = ctx.Linear.Road.LineDirection;
    r.Elements = ctx.Linear.SymbolElementCount;
    r.Letter = ctx.Symbol.CodeKindLetter;
    if (r.Result > 0 && copy) {
        const int n = copy(ctx);
        r.Data.assign(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), n > 0 ? n : 0);
    }
    return r;
}

}  // namespace vistrel::fixtures
