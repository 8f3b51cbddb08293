#include "symbologies/stacked/composite/composite_join.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/gs1/gs1_element_string.h"
#include "symbologies/stacked/composite/composite_data.h"

namespace vistrel {
namespace {

constexpr uint16_t kKindDataBarBit = 0x0080, kKindCode128Bit = 0x0400, kKindEanBit = 0x4000;

// The extents of four points (x, y pairs): low and high along and across the bars.
struct Box {
    int alongLow = 1 << 30, alongHigh = -(1 << 30), acrossLow = 1 << 30, acrossHigh = -(1 << 30);
};

Box BoxOf(const int* xy, int axis) {
    Box b;
    for (int i = 0; i < 4; ++i) {
        const int x = xy[2 * i], y = xy[2 * i + 1];
        // Row-wise lines (axis 0) cross vertical bars: the bars' extent is along x.
        const int along = axis == 0 ? x : y, across = axis == 0 ? y : x;
        b.alongLow = std::min(b.alongLow, along);
        b.alongHigh = std::max(b.alongHigh, along);
        b.acrossLow = std::min(b.acrossLow, across);
        b.acrossHigh = std::max(b.acrossHigh, across);
    }
    return b;
}

bool CornersKnown(const int* xy) {
    for (int i = 0; i < 8; ++i)
        if (xy[i] == 9999 || xy[i] < 0) return false;
    return true;
}

// The joined symbol's record: the 2D component's top corners over the linear component's
// bottom ones; the fields of a single symbol's size and codewords stay 0.
void JoinedRecord(EngineContext& ctx) {
    SymbolInfo* rec = ctx.Source.WorkRecord;
    if (!rec) return;
    SymbolInfo& r = *rec;
    const CompositeJoinState& c = ctx.Stacked.Composite;
    r[2] = 'V';
    for (int f = 3; f <= 10; ++f) r[f] = 0;
    r[13] = 0;
    if (c.ComponentCornersKnown) {
        r[14] = c.ComponentCorners[0], r[15] = c.ComponentCorners[1];  // TL
        r[18] = c.ComponentCorners[2], r[19] = c.ComponentCorners[3];  // TR
    }
    if (CornersKnown(c.LinearCorners)) {
        r[16] = c.LinearCorners[2], r[17] = c.LinearCorners[3];  // BL
        r[20] = c.LinearCorners[6], r[21] = c.LinearCorners[7];  // BR
    }
}

// Keeps a 2D component's data in the parking buffer until its linear component is read.
bool ParkComponent(EngineContext& ctx, int n, int state) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    CurrentSymbol& sym = ctx.Symbol;
    if (n < 0 || n > kDataBufferSize - 1) return false;
    c.Parked = 1;
    std::memcpy(c.ParkedData, sym.SymbolData, static_cast<size_t>(n));
    c.ParkedData[n] = 0;
    c.ParkedLength = n;
    c.ParkedLetter = sym.CodeKindLetter;
    c.State = state;
    ctx.Linear.Road.PendingLinearKinds = 0;
    ctx.Linear.Road.PendingFamily = 0;
    return true;
}

// A component read after its linear component: checked against it and reported joined.
int JoinAfterLinear(EngineContext& ctx, int n, int axis, int state) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    if (!CompositeCheckLinkage(ctx, axis)) {
        ctx.Linear.Road.LinearAreaDone = 1;
        return -1;
    }
    c.State = state;
    ctx.Symbol.CodeKindLetter = CompositeResult(c.LinearLength, n - c.LinearLength);
    JoinedRecord(ctx);
    return n;
}

// A component reported on its own: the linear data read before it are dropped.
int StandAlone(EngineContext& ctx, int n) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    CurrentSymbol& sym = ctx.Symbol;
    if (!c.Parked && c.LinearLength > 0 && c.LinearLength <= n) {
        std::memmove(sym.SymbolData, sym.SymbolData + c.LinearLength, static_cast<size_t>(n - c.LinearLength));
        n -= c.LinearLength;
        sym.SymbolData[n] = 0;
        sym.DataLength = n;
    }
    sym.CodeKindLetter = 'Y';
    return n;
}

}  // namespace

void CompositeAreaReset(EngineContext& ctx) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    c.State = -1;
    c.Parked = 0;
    c.ParkedLength = 0;
    c.ParkedLetter = ' ';
    c.LinearKind = 0;
    c.LinearLength = 0;
    c.ComponentCornersKnown = 0;
    ctx.Stacked.Micro.VariantType = -1;
    std::fill(ctx.Stacked.Micro.FailedEdge, ctx.Stacked.Micro.FailedEdge + 4, -1);
}

char CompositeResult(int, int) { return 'V'; }

int CompositeCheckLinkage(EngineContext& ctx, int axis) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    if (!c.ComponentCornersKnown || !CornersKnown(c.LinearCorners)) return 1;
    const Box a = BoxOf(c.LinearCorners, axis), b = BoxOf(c.ComponentCorners, axis);
    const int overlap = std::min(a.alongHigh, b.alongHigh) - std::max(a.alongLow, b.alongLow);
    const int shorter = std::min(a.alongHigh - a.alongLow, b.alongHigh - b.alongLow);
    if (overlap <= 0 || 5 * overlap < shorter) return 0;
    const int gap = std::max(a.acrossLow, b.acrossLow) - std::min(a.acrossHigh, b.acrossHigh);
    const int taller = std::max(a.acrossHigh - a.acrossLow, b.acrossHigh - b.acrossLow);
    return gap <= std::max(taller, 8) ? 1 : 0;
}

int CompositeDecodeCcA(EngineContext& ctx, const int16_t* codewords, int count) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    CurrentSymbol& sym = ctx.Symbol;
    const int start = std::clamp(c.LinearLength, 0, kDataBufferSize - 1);
    const int n = CompositeDecodeCodewords(ctx.Stacked.CompositeBits, codewords, count, sym.SymbolData + start,
                                           kDataBufferSize - start);
    if (n < 1) return 0;
    sym.DataLength = start + n;
    c.State = 1;
    ctx.Linear.Road.CompositeLinkFlag = 1;
    return sym.DataLength;
}

int CompositeJoinComponent(EngineContext& ctx, int n, int axis) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    auto& road = ctx.Linear.Road;
    const uint16_t mask = ctx.Run.SymbologyMask;
    const bool cca = ctx.Stacked.Symbol.variant == 2;
    const uint16_t pairings = cca ? 0x111 : 0x222;
    if (!(mask & 0x80) || !(ctx.Linear.CompositeKinds & pairings)) return StandAlone(ctx, n);
    if (road.CompositeLinkFlag <= 0) return n;
    if (c.LinearKind > 0) return JoinAfterLinear(ctx, n, axis, cca ? 1 : 2);
    // The linear component is still to be read: park the data in its own buffer.
    if (!ParkComponent(ctx, n, cca ? 1 : 2)) return 0;
    uint16_t& pending = road.CompositePending;
    const uint16_t had = pending;
    if (cca) {
        pending &= 0x111;
        if (had & 0x001) road.PendingLinearKinds |= kKindDataBarBit;
        if (pending & 0x010) road.PendingLinearKinds |= kKindEanBit;
        if ((pending & 0x100) || (ctx.Linear.LinearEnableMask & kKindCode128Bit)) road.PendingLinearKinds |= kKindCode128Bit;
    } else {
        pending &= 0x222;
        if (had & 0x002) road.PendingLinearKinds |= kKindDataBarBit;
        if (pending & 0x020) road.PendingLinearKinds |= kKindEanBit;
        if ((pending & 0x200) || (ctx.Linear.LinearEnableMask & kKindCode128Bit)) road.PendingLinearKinds |= kKindCode128Bit;
    }
    if (pending == 0 && road.PendingLinearKinds == 0) return n;
    if (road.PendingLinearKinds) road.PendingFamily = 2;
    return -9;
}

int CompositeJoinCcC(EngineContext& ctx, int n, int axis) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    auto& road = ctx.Linear.Road;
    const int (*corners)[2] = ctx.Stacked.Pdf.ResultCorners;
    for (int i = 0; i < 4; ++i) c.ComponentCorners[2 * i] = corners[i][0], c.ComponentCorners[2 * i + 1] = corners[i][1];
    c.ComponentCornersKnown = 1;
    if (!(ctx.Run.SymbologyMask & 0x80) || !(ctx.Linear.CompositeKinds & 0x400)) return StandAlone(ctx, n);
    if (c.Parked) {
        if (!ParkComponent(ctx, n, 3)) return 0;
        road.CompositePending &= 0x400;
        if (road.CompositePending || (ctx.Linear.LinearEnableMask & kKindCode128Bit))
            road.PendingLinearKinds = kKindCode128Bit;
        if (road.CompositePending == 0 && road.PendingLinearKinds == 0) return n;
        road.PendingFamily = 2;
        return -9;
    }
    if (road.CompositeLinkFlag > 0 && c.LinearKind > 0) return JoinAfterLinear(ctx, n, axis, 3);
    return n;
}

int CompositeJoinLinear(EngineContext& ctx, uint16_t kind, int n, int dir) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    auto& road = ctx.Linear.Road;
    CurrentSymbol& sym = ctx.Symbol;
    uint16_t& pending = road.CompositePending;
    const bool joins = (kind == kKindCode128Bit && road.CompositeLinkFlag == 1 && (pending & 0x700)) ||
                       (kind == kKindEanBit && (pending & 0x030)) ||
                       (kind == kKindDataBarBit && road.CompositeLinkFlag == 1 && (pending & 0x003));
    if (!joins || n <= 0 || n >= kDataBufferSize - 1) return n;
    const int mode = ctx.Linear.DataBar.DataBarMode;
    if ((kind == kKindCode128Bit || (kind == kKindDataBarBit && mode == 3)) && Gs1EndsVariable(sym.SymbolData, n))
        sym.SymbolData[n++] = 29;
    const int linearKind = kind == kKindCode128Bit ? 4 : kind == kKindEanBit ? 5 : std::max(1, mode);
    const int* corners = ctx.Linear.LinearCorners;
    if (c.Parked && c.ParkedLength > 0) {
        // The 2D component was read first: its data follows the linear data.
        if (n + c.ParkedLength > kDataBufferSize - 1) return -1;
        c.LinearKind = linearKind;
        std::copy(corners, corners + 8, c.LinearCorners);
        std::memcpy(sym.SymbolData + n, c.ParkedData, static_cast<size_t>(c.ParkedLength));
        c.LinearLength = n;
        n += c.ParkedLength;
        sym.SymbolData[n] = 0;
        sym.DataLength = n;
        if (!CompositeCheckLinkage(ctx, dir)) {
            road.LinearAreaDone = 1;
            return -1;
        }
        sym.CodeKindLetter = CompositeResult(c.LinearLength, c.ParkedLength);
        JoinedRecord(ctx);
        return n;
    }
    pending &= kind == kKindCode128Bit ? 0xF00 : kind == kKindEanBit ? 0x0F0 : 0x00F;
    if (pending == 0) {
        if (kind == kKindCode128Bit && road.CompositeLinkFlag != 1 && !(ctx.Linear.LinearEnableMask & kind)) return -1;
        return n;
    }
    // Park the linear component and look for its 2D component.
    c.LinearKind = linearKind;
    c.LinearLength = n;
    std::copy(corners, corners + 8, c.LinearCorners);
    sym.DataLength = n;
    const uint16_t mask = ctx.Run.SymbologyMask;
    if (kind == kKindCode128Bit) {
        road.PendingLinearKinds = kKindDataBarBit;
        road.PendingFamily = ((pending & 0x300) || (mask & 0x40)) ? 0x40 : 0;
        if ((pending & 0x400) || (mask & 0x04)) road.PendingFamily |= 0x04;
    } else {
        road.PendingLinearKinds = kind;
        road.PendingFamily = 0x40;
    }
    return -9;
}

}  // namespace vistrel
