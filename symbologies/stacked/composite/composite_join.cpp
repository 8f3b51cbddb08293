#include "symbologies/stacked/composite/composite_join.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/lines.h"
#include "symbologies/linear/gs1/gs1_element_string.h"
#include "symbologies/stacked/composite/composite_data.h"

namespace vistrel {
namespace {

constexpr uint16_t kKindDataBarBit = 0x0080, kKindCode128Bit = 0x0400, kKindEanBit = 0x4000;
constexpr int64_t kEdgeStartInside = 4;  // pixels from a linear component's corner to its trace start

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

// The corner boxes: their extents along the bars' direction overlap by a fifth of the
// shorter one, and they are no further apart across than the taller one's height.
bool CornerBoxesMeet(const CompositeJoinState& c, int axis) {
    const Box a = BoxOf(c.LinearCorners, axis), b = BoxOf(c.ComponentCorners, axis);
    const int overlap = std::min(a.alongHigh, b.alongHigh) - std::max(a.alongLow, b.alongLow);
    const int shorter = std::min(a.alongHigh - a.alongLow, b.alongHigh - b.alongLow);
    if (overlap <= 0 || 5 * overlap < shorter) return false;
    const int gap = std::max(a.acrossLow, b.acrossLow) - std::min(a.acrossHigh, b.acrossHigh);
    const int taller = std::max(a.acrossHigh - a.acrossLow, b.acrossHigh - b.acrossLow);
    return gap <= std::max(taller, 8);
}

struct Point {
    int x, y;
};

Point Middle(Point a, Point b) { return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}; }

int64_t Distance(Point a, Point b) {
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
    const int64_t d2 = dx * dx + dy * dy;
    return ISqrt(static_cast<uint32_t>(std::min<int64_t>(d2, UINT32_MAX)));
}

// A traced bar edge: its end towards the other component, its far end and its length.
struct Edge {
    Point nearEnd{}, farEnd{};
    int64_t length = 0;
};

// The outer bar edge along the side a-b, traced both ways from a point just inside the
// side's end nearer `toward` (the row of a stacked symbol next to the other component).
bool TraceOuterEdge(EngineContext& ctx, int axis, Point a, Point b, Point toward, Edge& e) {
    if (Distance(b, toward) < Distance(a, toward)) std::swap(a, b);
    const int64_t side = Distance(a, b);
    if (side <= 0) return false;
    const int64_t in = std::min<int64_t>(side / 4, kEdgeStartInside);
    const Point m{a.x + static_cast<int>((int64_t{b.x} - a.x) * in / side),
                  a.y + static_cast<int>((int64_t{b.y} - a.y) * in / side)};
    const ImageGeometry& g = ctx.Geometry;
    if (TraceBarEdge(ctx, axis, 1, m.y, m.x, std::max(g.ImageHeight, g.ImageWidth)) <= 0) return false;
    const BarEdgeTrace& t = ctx.BarEdge;
    const Point first{t.FirstEndColumn, t.FirstEndRow}, second{t.SecondEndColumn, t.SecondEndRow};
    const bool firstNear = Distance(first, toward) <= Distance(second, toward);
    e.nearEnd = firstNear ? first : second;
    e.farEnd = firstNear ? second : first;
    e.length = Distance(first, second);
    return e.length > 0;
}

Point Crossing(const Edge& e, const Point* side) {
    const ImagePoint p = IntersectLines(e.nearEnd.x, e.nearEnd.y, e.farEnd.x, e.farEnd.y, side[0].x, side[0].y,
                                        side[1].x, side[1].y);
    return {p.x, p.y};
}

// The position of p along side[0] -> side[1] (of the given length), in pixels from side[0].
int64_t Along(const Point* side, Point p, int64_t length) {
    const int64_t dx = int64_t{side[1].x} - side[0].x, dy = int64_t{side[1].y} - side[0].y;
    return ((int64_t{p.x} - side[0].x) * dx + (int64_t{p.y} - side[0].y) * dy) / length;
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

// The symbol record's orientation and row-height words from the 2D component's corners: the
// linear component is looked for beyond its last row.
void NoteComponentRows(EngineContext& ctx) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    Pdf417Symbol& s = ctx.Stacked.Symbol;
    s.orientation = 0;
    if (!c.ComponentCornersKnown) return;
    const int* k = c.ComponentCorners;  // TL, TR, BL, BR (x, y)
    const int across = s.axis == 0 ? 1 : 0;
    const int left = k[4 + across] - k[across], right = k[6 + across] - k[2 + across];
    const int steps = std::max(1, s.rows - 1);
    s.leftRowPitch = left * 32 / steps;
    s.rightRowPitch = right * 32 / steps;
    const int sum = left + right;
    s.orientation = sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

// Keeps a 2D component's data in the parking buffer until its linear component is read.
bool ParkComponent(EngineContext& ctx, int n, int state) {
    CompositeJoinState& c = ctx.Stacked.Composite;
    CurrentSymbol& sym = ctx.Symbol;
    if (n < 0 || n > kDataBufferSize - 1) return false;
    NoteComponentRows(ctx);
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
    c.LinearLetter = ' ';
    c.ComponentCornersKnown = 0;
    ctx.Stacked.Micro.VariantType = -1;
    std::fill(ctx.Stacked.Micro.FailedEdge, ctx.Stacked.Micro.FailedEdge + 4, -1);
}

int CompositeParkedLinearResult(EngineContext& ctx, int result) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    if (result > 0 || c.LinearKind != 5 || c.LinearLength <= 0) return result;
    // No copy was kept (it would not fit), or EAN/UPC is not to be read on its own.
    if (c.LinearLetter == ' ' || c.LinearLength >= kParkedLinearBytes || !(ctx.Linear.LinearEnableMask & kKindEanBit))
        return -1;
    CurrentSymbol& sym = ctx.Symbol;
    sym.CodeKindLetter = c.LinearLetter;
    std::memcpy(sym.SymbolData, c.LinearData, static_cast<size_t>(c.LinearLength) + 1);
    sym.DataLength = c.LinearLength;
    if (SymbolInfo* rec = ctx.Source.WorkRecord)
        if (CornersKnown(c.LinearCorners))
            for (int f = 0; f < 8; ++f) (*rec)[14 + f] = c.LinearCorners[f];
    return c.LinearLength;
}

char CompositeResult(int, int) { return 'V'; }

int CompositeCheckLinkage(EngineContext& ctx, int axis) {
    const CompositeJoinState& c = ctx.Stacked.Composite;
    if (!c.ComponentCornersKnown || !CornersKnown(c.LinearCorners)) return 1;
    const int* l = c.LinearCorners;  // TL, BL, TR, BR
    const int* k = c.ComponentCorners;  // TL, TR, BL, BR
    const Point centre{(k[0] + k[2] + k[4] + k[6]) / 4, (k[1] + k[3] + k[5] + k[7]) / 4};
    // The 2D component stands over the linear component's top side, never under its bottom
    // (there a neighbouring symbol's component may lie against it).
    const int64_t downX = int64_t{l[2]} + l[6] - l[0] - l[4], downY = int64_t{l[3]} + l[7] - l[1] - l[5];
    const int64_t offX = 4 * int64_t{centre.x} - l[0] - l[2] - l[4] - l[6];
    const int64_t offY = 4 * int64_t{centre.y} - l[1] - l[3] - l[5] - l[7];
    if (offX * downX + offY * downY > 0) return 0;
    // The linear component's outer bar edges, traced along its two sides.
    Edge edges[2];
    const bool traced[2] = {TraceOuterEdge(ctx, axis, {l[0], l[1]}, {l[2], l[3]}, centre, edges[0]),
                            TraceOuterEdge(ctx, axis, {l[4], l[5]}, {l[6], l[7]}, centre, edges[1])};
    if (!traced[0] && !traced[1]) return CornerBoxesMeet(c, axis) ? 1 : 0;
    if (!traced[0] || !traced[1]) {
        // One edge: the extents along the bars' direction meet at all.
        const Box a = BoxOf(l, axis), b = BoxOf(k, axis);
        return std::min(a.alongHigh, b.alongHigh) > std::max(a.alongLow, b.alongLow) ? 1 : 0;
    }
    const Edge& longer = edges[0].length >= edges[1].length ? edges[0] : edges[1];
    const Edge& other = &longer == &edges[0] ? edges[1] : edges[0];
    // The component's sides across the bars (along its rows); the nearer one faces the
    // linear component and must lie within the traced edge's reach of its end.
    const Point top[2] = {{k[0], k[1]}, {k[2], k[3]}}, bottom[2] = {{k[4], k[5]}, {k[6], k[7]}};
    const Point mt = Middle(top[0], top[1]), mb = Middle(bottom[0], bottom[1]);
    const Point* nearSide = Distance(mt, longer.nearEnd) <= Distance(mb, longer.nearEnd) ? top : bottom;
    const Point p = Crossing(longer, nearSide);
    if (Distance(p, longer.nearEnd) > longer.length) return 0;
    // Along the near side: the component's extent and the linear component's, between the
    // crossings of its two edges, overlap by a fifth of the shorter.
    const Point q = Crossing(other, nearSide);
    const int64_t sideLength = Distance(nearSide[0], nearSide[1]);
    if (sideLength <= 0) return 0;
    const int64_t tp = Along(nearSide, p, sideLength), tq = Along(nearSide, q, sideLength);
    const int64_t low = std::max<int64_t>(0, std::min(tp, tq)), high = std::min(sideLength, std::max(tp, tq));
    const int64_t shorter = std::min(sideLength, std::abs(tp - tq));
    return high > low && 5 * (high - low) >= shorter ? 1 : 0;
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
    c.LinearLetter = ' ';
    if (kind == kKindEanBit && n < kParkedLinearBytes) {
        c.LinearLetter = sym.CodeKindLetter;
        std::memcpy(c.LinearData, sym.SymbolData, static_cast<size_t>(n));
        c.LinearData[n] = 0;
    }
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
        // A CC-B may follow: the row address offsets of a CC-A size are allowed from now on.
        if (pending & 0x222) ctx.Stacked.Micro.VariantType = 1;
    }
    return -9;
}

}  // namespace vistrel
