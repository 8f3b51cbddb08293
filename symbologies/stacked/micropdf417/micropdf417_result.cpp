// The result of a decoded MicroPDF417 symbol or CC-A / CC-B component: its corners from the
// fitted edges, the letter, the result record and the composite decision.
#include "engine/context.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

int MicroPdf417Finish(EngineContext& ctx, int length) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    auto& road = ctx.Linear.Road;
    CurrentSymbol& sym = ctx.Symbol;
    const uint16_t pairings = s.variant == kPdf417VariantCcA ? 0x111 : 0x222;
    if (road.CompositeLinkFlag > 0 && !(road.CompositePending & pairings) && !(ctx.Run.SymbologyMask & 0x40)) return 0;
    CompositeJoinState& c = w.Composite;
    Pdf417State& st = w.Pdf;
    // The corners fitted during extraction; a symbol whose corners were never fitted has
    // negative ones and is refused.
    c.ComponentCornersKnown = 0;
    if (Pdf417OutputCorners(ctx) < 0) return -1;
    c.ComponentCornersKnown = 1;
    for (int i = 0; i < 4; ++i) c.ComponentCorners[2 * i] = st.ResultCorners[i][0], c.ComponentCorners[2 * i + 1] = st.ResultCorners[i][1];
    const int rotation = Pdf417Rotation(ctx);
    if (rotation < 0) return -1;
    sym.CodeKindLetter = road.CompositeLinkFlag < 1 ? 'Y' : 'R';
    sym.MaskPattern = 255;
    if (length < kDataBufferSize) sym.SymbolData[length] = 0;
    sym.DataLength = length;
    const int* k = c.ComponentCorners;
    if (SymbolInfo* rec = ctx.Source.WorkRecord) {
        SymbolInfo& r = *rec;
        r[2] = sym.CodeKindLetter;
        r[3] = 1;
        r[4] = s.rows;
        r[5] = s.columns;
        r[6] = 0;
        r[7] = w.Macro.present ? w.Macro.lastSegment : 0;
        r[8] = w.Macro.present ? w.Macro.segmentIndex : 0;
        r[9] = s.totalCodewords;
        r[10] = s.ecLevel;
        r[11] = length;
        r[12] = rotation;
        r[13] = 0;
        r[14] = k[0], r[15] = k[1];  // TL
        r[16] = k[4], r[17] = k[5];  // BL
        r[18] = k[2], r[19] = k[3];  // TR
        r[20] = k[6], r[21] = k[7];  // BR
    }
    const int n = CompositeJoinComponent(ctx, length, s.axis);
    if (n > 0 && ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[11] = n;
    return n;
}

}  // namespace vistrel
