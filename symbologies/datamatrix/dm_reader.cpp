/*
 * Runs the symbol search over a region and turns the length it returns into a status, storing that
 * length even on failure.
 */
#include "symbologies/datamatrix/dm_reader.h"

#include "engine/context.h"
#include "symbologies/datamatrix/search/dm_search.h"

namespace vistrel {

int ReadDataMatrix(EngineContext& ctx, int x0, int x1, int y0, int y1) {
    const int n = DmFindSymbols(ctx, x0, x1, y0, y1);
    ctx.Symbol.DataLength = n;
    if (n <= 0) return -1;
    ctx.Symbol.MaskPattern = 255;
    ctx.Symbol.CodeKindLetter = 'Z';
    return 0;
}

}  // namespace vistrel
