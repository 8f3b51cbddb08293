// The result of a decoded MicroPDF417 symbol or CC-A / CC-B component: its corners from the
// row address patterns read, the letter, the result record and the composite decision.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"

namespace vistrel {
namespace {

// Corners (x, y) TL, TR, BL, BR from the outer row address patterns of the first and last
// rows that hold them; false when a side has none.
bool SymbolCorners(const EngineContext& ctx, int* xy) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int leftTable = s.variant == kPdf417VariantCcA && s.columns == 3 ? kSideCentre : kSideLeft;
    const int tables[2] = {leftTable, kSideRight};
    for (int side = 0; side < 2; ++side) {
        int first = -1, last = -1;
        for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
            if (w.Pdf.RowIndicators[tables[side]][r].value < 0) continue;
            if (first < 0) first = r;
            last = r;
        }
        if (first < 0) return false;
        const RapRowEntry& a = w.Pdf.RowIndicators[tables[side]][first];
        const RapRowEntry& b = w.Pdf.RowIndicators[tables[side]][last];
        xy[2 * side] = a.x, xy[2 * side + 1] = a.y;            // TL or TR
        xy[4 + 2 * side] = b.x, xy[4 + 2 * side + 1] = b.y;    // BL or BR
    }
    return true;
}

// The direction of the vector (dx, dy) in whole degrees 0..359, y downwards.
int Degrees(EngineContext& ctx, int dx, int dy) {
    int a;
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx == 0) return 0;
        a = (FixedTrig(ctx, 3, static_cast<int>(int64_t{dy} * 1024 / dx)) + 5) / 10;
        if (dx < 0) a += 180;
    } else {
        a = 90 - (FixedTrig(ctx, 3, static_cast<int>(int64_t{dx} * 1024 / dy)) + 5) / 10;
        if (dy < 0) a += 180;
    }
    return ((a % 360) + 360) % 360;
}

}  // namespace

int MicroPdf417Finish(EngineContext& ctx, int length) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    auto& road = ctx.Linear.Road;
    CurrentSymbol& sym = ctx.Symbol;
    const uint16_t pairings = s.variant == kPdf417VariantCcA ? 0x111 : 0x222;
    if (road.CompositeLinkFlag > 0 && !(road.CompositePending & pairings) && !(ctx.Run.SymbologyMask & 0x40)) return 0;
    CompositeJoinState& c = w.Composite;
    c.ComponentCornersKnown = SymbolCorners(ctx, c.ComponentCorners) ? 1 : 0;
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
        r[13] = 0;
        if (c.ComponentCornersKnown) {
            r[14] = k[0], r[15] = k[1];  // TL
            r[16] = k[4], r[17] = k[5];  // BL
            r[18] = k[2], r[19] = k[3];  // TR
            r[20] = k[6], r[21] = k[7];  // BR
            r[12] = Degrees(ctx, k[2] - k[0], k[3] - k[1]);
        }
    }
    const int n = CompositeJoinComponent(ctx, length, s.axis);
    if (n > 0 && ctx.Source.WorkRecord) (*ctx.Source.WorkRecord)[11] = n;
    return n;
}

}  // namespace vistrel
