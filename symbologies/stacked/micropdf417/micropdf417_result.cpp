// The result of a decoded MicroPDF417 symbol or CC-A / CC-B component: its corners from the
// row address patterns read, the letter, the result record and the composite decision.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/lines.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// Corners (x, y) TL, TR, BL, BR from the outer row address patterns of the first and last
// rows that hold them; a side without any is completed from the other; false when neither
// side has one.
bool SymbolCorners(const EngineContext& ctx, int* xy) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int leftTable = s.variant == kPdf417VariantCcA && s.columns == 3 ? kSideCentre : kSideLeft;
    const int tables[2] = {leftTable, kSideRight};
    bool known[4] = {};
    for (int side = 0; side < 2; ++side) {
        int first = -1, last = -1;
        for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
            if (w.Pdf.RowIndicators[tables[side]][r].value < 0) continue;
            if (first < 0) first = r;
            last = r;
        }
        if (first < 0) continue;
        const RapRowEntry& a = w.Pdf.RowIndicators[tables[side]][first];
        const RapRowEntry& b = w.Pdf.RowIndicators[tables[side]][last];
        xy[2 * side] = a.x, xy[2 * side + 1] = a.y;            // TL or TR
        xy[4 + 2 * side] = b.x, xy[4 + 2 * side + 1] = b.y;    // BL or BR
        known[side] = known[2 + side] = true;
    }
    return CompositeCompleteCorners(ctx, xy, known) > 0;
}

}  // namespace

int CompositeCompleteCorners(const EngineContext& ctx, int* xy, const bool* known) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    if (known[0] && known[1] && known[2] && known[3]) return 1;
    // The symbol's width: its pattern width (the first line's measures, else the mean of the
    // patterns read: the centre ones for 3 or more columns, else the left or right ones)
    // times the patterns and codewords of a row.
    int pattern16 = s.startWidth > 0 && s.stopWidth > 0 ? (s.startWidth + s.stopWidth) / 2
                                                          : std::max(s.startWidth, s.stopWidth);
    if (pattern16 <= 0) {
        const bool ccA3 = s.variant == kPdf417VariantCcA && s.columns == 3;
        const int table = ccA3 || s.columns >= 3 ? kSideCentre : kSideLeft;
        int64_t sum = 0;
        int n = 0;
        for (int t : {table, kSideRight}) {
            for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
                const RapRowEntry& e = w.Pdf.RowIndicators[t][r];
                if (e.value >= 0 && e.width > 0) sum += e.width, ++n;
            }
            if (n > 0) break;
        }
        if (n == 0) return 0;
        pattern16 = static_cast<int>(sum / n);
    }
    const bool ccA3 = s.variant == kPdf417VariantCcA && s.columns == 3;
    const int64_t width16 = int64_t{pattern16} * (s.columns * 17 + 20) / 10 +
                            (s.columns >= 3 && !ccA3 ? pattern16 : 0);
    // TL-TR and BL-BR pairs: the missing corner lies the width from the known one, across the
    // side the known pair gives (from TL to BL), towards the other side.
    const int pairs[2][2] = {{0, 1}, {2, 3}};
    for (const auto& p : pairs) {
        if (known[p[0]] == known[p[1]]) {
            if (!known[p[0]]) return 0;
            continue;
        }
        const int from = known[p[0]] ? p[0] : p[1], to = known[p[0]] ? p[1] : p[0];
        const int top = from < 2 ? from : from - 2, bottom = top + 2;
        if (!known[top] || !known[bottom]) return 0;
        const int64_t ex = xy[2 * bottom] - xy[2 * top], ey = xy[2 * bottom + 1] - xy[2 * top + 1];
        const int64_t length = ISqrt(static_cast<uint32_t>(std::min<int64_t>(ex * ex + ey * ey, 0xffffffff)));
        if (length == 0) return 0;
        // The symbol's rightwards: its downwards edge (ex, ey) turned a quarter, y downwards.
        int64_t px = ey, py = -ex;
        if (to < from) px = -px, py = -py;
        xy[2 * to] = xy[2 * from] + static_cast<int>(px * width16 / (16 * length));
        xy[2 * to + 1] = xy[2 * from + 1] + static_cast<int>(py * width16 / (16 * length));
    }
    return 1;
}

int MicroPdf417Finish(EngineContext& ctx, int length) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    auto& road = ctx.Linear.Road;
    CurrentSymbol& sym = ctx.Symbol;
    const uint16_t pairings = s.variant == kPdf417VariantCcA ? 0x111 : 0x222;
    if (road.CompositeLinkFlag > 0 && !(road.CompositePending & pairings) && !(ctx.Run.SymbologyMask & 0x40)) return 0;
    CompositeJoinState& c = w.Composite;
    Pdf417State& st = w.Pdf;
    // The corners the symbol's edges gave; without them, those of the outer row address
    // patterns read.
    const auto fitted = [&st] {
        for (const int* p : st.Corners)
            if (p[0] < 0 || p[1] < 0) return false;
        return true;
    };
    if (!fitted()) {
        // The rows were read before the edges were fitted: fit them to all it read.
        const ScanDirection kept = ctx.Direction;
        MicroPdf417FitCorners(ctx);
        ctx.Direction = kept;
    }
    int rotation = 0;
    c.ComponentCornersKnown = 0;
    if (fitted()) {
        if (Pdf417OutputCorners(ctx) < 0) return -1;
        c.ComponentCornersKnown = 1;
    } else if (SymbolCorners(ctx, c.ComponentCorners)) {
        for (int i = 0; i < 4; ++i) st.ResultCorners[i][0] = c.ComponentCorners[2 * i], st.ResultCorners[i][1] = c.ComponentCorners[2 * i + 1];
        c.ComponentCornersKnown = 1;
    }
    if (c.ComponentCornersKnown) {
        for (int i = 0; i < 4; ++i) c.ComponentCorners[2 * i] = st.ResultCorners[i][0], c.ComponentCorners[2 * i + 1] = st.ResultCorners[i][1];
        rotation = Pdf417Rotation(ctx);
        if (rotation < 0) return -1;
    } else {
        std::fill(c.ComponentCorners, c.ComponentCorners + 8, 0);
    }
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
