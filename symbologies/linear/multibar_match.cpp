// Matching decoded symbols to the MultiBar list, assigning and ordering them, and the area's
// result when the search ends.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/multibar.h"
#include "symbologies/linear/road/linear_driver.h"

namespace vistrel {

namespace {

constexpr int kKeptAddOnFlag = 1 << 16;  // byte 2 of a kept record's [7]

// What an entry needs to see of a symbol: letter, data and its Codabar start and stop.
struct SymbolView {
    char Letter = 0;
    int Length = 0;
    const uint8_t* Data = nullptr;
    uint8_t Start = 0, Stop = 0;  // Codabar start and stop characters
    bool StarsKept = false;       // Code 39 data that hold the two '*'
};

bool EntryAccepts(const MultiBarEntry& e, const SymbolView& s) {
    if (e.Letter != s.Letter) return false;
    if (e.MinLength > 0 && (s.Length < e.MinLength || s.Length > e.MaxLength)) return false;
    for (int i = 0; i < e.LeadingCount; ++i) {
        const uint8_t want = static_cast<uint8_t>(e.Leading[i]);
        if (want == '?') continue;
        if (s.Letter == 'N') {
            const uint8_t got = i == 0 ? s.Start : s.Stop;
            if (got != want && std::abs(got - want) != 32) return false;
            continue;
        }
        const int at = i + (s.Letter == 'M' && s.StarsKept ? 1 : 0);
        if (at >= s.Length || s.Data[at] != want) return false;
    }
    return true;
}

// The reported length of an EAN/UPC symbol as the options give it.
int ReportedLength(const EngineContext& ctx, char letter, int length) {
    const uint16_t o = ctx.Linear.BarOptionBits;
    switch (letter) {
        case 'A': return ((o & 0x10) && (o & 0x04)) ? 13 : 12;
        case 'B': return (o & 0x08) ? 8 : 7;
        case 'C': return (o & 0x02) ? 7 : 6;
        default: return length;
    }
}

// A kept symbol as the entries see it: for EAN/UPC its reported length, as in the matching
// (a code kept with its add-on appended is compared by its main code).
SymbolView KeptView(const EngineContext& ctx, const MultiBarFound& f, int k) {
    SymbolView v;
    v.Letter = f.Letter[k];
    v.Length = ReportedLength(ctx, v.Letter, f.Length[k]);
    v.Data = f.Slots[k];
    v.Start = static_cast<uint8_t>(f.Record[k][7] & 0xFF);
    v.Stop = static_cast<uint8_t>((f.Record[k][7] >> 8) & 0xFF);
    v.StarsKept = ((f.Record[k][7] >> 24) & 0xFF) != 0;
    return v;
}

void SwapKept(MultiBarFound& f, int a, int b) {
    if (a == b) return;
    uint8_t slot[kMultiBarSlotBytes];
    std::memcpy(slot, f.Slots[a], sizeof slot);
    std::memcpy(f.Slots[a], f.Slots[b], sizeof slot);
    std::memcpy(f.Slots[b], slot, sizeof slot);
    std::swap(f.Letter[a], f.Letter[b]);
    std::swap(f.Length[a], f.Length[b]);
    std::swap(f.Record[a], f.Record[b]);
}

// Tries the tuples of `n` distinct kept symbols in lexicographic order, each holding the
// newest symbol, until every entry accepts its own; true with the tuple in `pick`.
bool FindAssignment(const EngineContext& ctx, int n, int m, int depth, int* pick, bool usedNewest) {
    const LinearWorkArea& lin = ctx.Linear;
    if (depth == n) return usedNewest;
    for (int k = 0; k < m; ++k) {
        bool taken = false;
        for (int i = 0; i < depth; ++i) taken = taken || pick[i] == k;
        if (taken || !EntryAccepts(lin.MultiBar[depth], KeptView(ctx, lin.Found, k))) continue;
        pick[depth] = k;
        if (FindAssignment(ctx, n, m, depth + 1, pick, usedNewest || k == m - 1)) return true;
    }
    return false;
}

// The position of a kept symbol's read line across the lines, at the common coordinate c
// along them.
int64_t PositionAcross(const int* rec, int dir, int c) {
    // dir 0: lines run along x, the position is the row at column c; dir 1 the reverse.
    const int64_t a1 = dir == 0 ? rec[3] : rec[2], b1 = dir == 0 ? rec[2] : rec[3];
    const int64_t a2 = dir == 0 ? rec[5] : rec[4], b2 = dir == 0 ? rec[4] : rec[5];
    if (a1 == a2) return (b1 + b2) / 2;
    return b1 + (b2 - b1) * (c - a1) / (a2 - a1);
}

}  // namespace

int MultiBarMatch(EngineContext& ctx, char letter, int length, int dir, int reading, const int line[4]) {
    LinearWorkArea& lin = ctx.Linear;
    MultiBarFound& f = lin.Found;
    SymbolView s;
    s.Letter = letter;
    s.Length = ReportedLength(ctx, letter, length);
    s.Data = ctx.Symbol.SymbolData;
    s.Start = lin.Codabar.StartChar;
    s.Stop = lin.Codabar.StopChar;
    s.StarsKept = lin.Code39.StartStopKept != 0;
    int entry = -1;
    for (int i = 0; i < lin.MultiBarCount && entry < 0; ++i)
        if (EntryAccepts(lin.MultiBar[i], s)) entry = i;
    if (entry < 0) return MultiBarKindEnabled(ctx, letter) ? -1 : 1;

    const int cy = (line[0] + line[2]) / 2, cx = (line[1] + line[3]) / 2;
    for (int k = 0; k < f.Count; ++k) {
        if (std::abs(f.Record[k][0] - cy) <= 20 && std::abs(f.Record[k][1] - cx) <= 20) return 1;
        if (f.Letter[k] == letter && f.Length[k] == length &&
            std::memcmp(f.Slots[k], ctx.Symbol.SymbolData, static_cast<size_t>(std::clamp(length, 0, kMultiBarSlotBytes))) == 0)
            return 1;
    }
    // A symbol longer than a slot cannot be kept; with every slot in use nothing more is.
    if (length < 0 || length >= kMultiBarSlotBytes || f.Count >= kMultiBarFoundMax) return f.Count >= kMultiBarFoundMax ? -2 : -1;

    const int k = f.Count;
    std::memcpy(f.Slots[k], ctx.Symbol.SymbolData, static_cast<size_t>(length));
    f.Slots[k][length] = 0;
    f.Letter[k] = lin.MultiBar[entry].Letter;
    f.Length[k] = length;
    int* rec = f.Record[k];
    std::fill(rec, rec + 20, 0);
    rec[0] = cy;
    rec[1] = cx;
    for (int i = 0; i < 4; ++i) rec[2 + i] = line[i];
    rec[6] = dir;
    rec[7] = (letter == 'N' ? (s.Start | (s.Stop << 8)) : 0) | ((letter == 'M' && s.StarsKept) ? (1 << 24) : 0);
    // An EAN/UPC symbol kept with its add-on appended.
    if (lin.AddOnSearch != 0 && lin.Ean.Votes.AppendedLength > 0 && (letter == 'A' || letter == 'B' || letter == 'C'))
        rec[7] |= kKeptAddOnFlag;
    if (const SymbolInfo* work = ctx.Source.WorkRecord) {
        for (int i = 0; i < 8; ++i) rec[11 + i] = (*work)[14 + i];
        rec[19] = (*work)[12];
    }
    ++f.Count;

    if (f.Count < lin.MultiBarCount) return 1;
    if (MultiBarAssign(ctx)) {
        MultiBarOrder(ctx, dir, reading);
        return 0;
    }
    return f.Count < kMultiBarFoundMax ? 1 : -2;
}

int MultiBarAssign(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    MultiBarFound& f = lin.Found;
    const int n = lin.MultiBarCount;
    int pick[kMultiBarEntries] = {};
    if (n <= 0 || f.Count < n || !FindAssignment(ctx, n, f.Count, 0, pick, false)) return 0;
    // Put the picked symbols in entry order: entry i takes the symbol now at pick[i].
    for (int i = 0; i < n; ++i) {
        SwapKept(f, i, pick[i]);
        for (int j = i + 1; j < n; ++j)
            if (pick[j] == i) pick[j] = pick[i];
    }
    f.Count = n;
    f.AssignedCount = n;
    for (int i = 0; i < n; ++i) {
        lin.MultiBar[i].AssignedLength = f.Length[i];
        lin.MultiBar[i].AssignedData = f.Slots[i];
    }
    return 1;
}

int MultiBarOrder(EngineContext& ctx, int dir, int reading) {
    LinearWorkArea& lin = ctx.Linear;
    MultiBarFound& f = lin.Found;
    const int n = std::min(lin.MultiBarCount, f.AssignedCount);
    // Reading top to bottom for row-wise lines; a column-wise symbol turned a quarter
    // clockwise reads its next line to the left.
    int expected = reading >= 0 ? 1 : -1;
    if (dir == 1) expected = -expected;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const int c = dir == 0 ? (f.Record[i][1] + f.Record[j][1]) / 2 : (f.Record[i][0] + f.Record[j][0]) / 2;
            const int64_t d = PositionAcross(f.Record[j], dir, c) - PositionAcross(f.Record[i], dir, c);
            if (d * expected >= 0 || lin.MultiBar[i].Letter != lin.MultiBar[j].Letter) continue;
            if (!EntryAccepts(lin.MultiBar[i], KeptView(ctx, f, j)) || !EntryAccepts(lin.MultiBar[j], KeptView(ctx, f, i))) continue;
            SwapKept(f, i, j);
        }
    for (int i = 0; i < n; ++i) {
        lin.MultiBar[i].AssignedLength = f.Length[i];
        lin.MultiBar[i].AssignedData = f.Slots[i];
    }
    return 1;
}

int MultiBarAddOnKept(const EngineContext& ctx) {
    const MultiBarFound& f = ctx.Linear.Found;
    for (int k = 0; k < f.Count && k < kMultiBarFoundMax; ++k)
        if (f.Record[k][7] & kKeptAddOnFlag) return 1;
    return 0;
}

int MultiBarInsideFound(const EngineContext& ctx, int dir, int y1, int x1, int y2, int x2) {
    const MultiBarFound& f = ctx.Linear.Found;
    const int along = 5, across = 1;
    const int top = std::min(y1, y2) - (dir == 1 ? along : across);
    const int bottom = std::max(y1, y2) + (dir == 1 ? along : across);
    const int left = std::min(x1, x2) - (dir == 0 ? along : across);
    const int right = std::max(x1, x2) + (dir == 0 ? along : across);
    for (int k = 0; k < f.Count; ++k)
        for (int end = 0; end < 2; ++end) {
            const int y = f.Record[k][2 + 2 * end], x = f.Record[k][3 + 2 * end];
            if (y >= top && y <= bottom && x >= left && x <= right) return 1;
        }
    return 0;
}

void MultiBarNoteBand(EngineContext& ctx, int dir, const int* rect) {
    LinearWorkArea& lin = ctx.Linear;
    MultiBarFound& f = lin.Found;
    if (f.BandCount >= kMultiBarFoundMax) return;
    const int* e = lin.Road.BarEdgeEnds;
    int y1 = 0, x1 = 0, y2 = 0, x2 = 0;
    ScanLineEnds(ctx, dir, 1, e[0], e[1], rect, y1, x1);
    ScanLineEnds(ctx, dir, 1, e[2], e[3], rect, y2, x2);
    int* band = f.Bands[++f.BandCount];
    band[0] = std::min(y1, y2);
    band[1] = std::max(y1, y2);
    band[2] = std::min(x1, x2);
    band[3] = std::max(x1, x2);
}

int MultiBarLineSkipped(const EngineContext& ctx, int dir, int startY, int startX, const int* rect) {
    const MultiBarFound& f = ctx.Linear.Found;
    // A line entering on the rectangle's entry edge is placed by the coordinate across the
    // lines; one entering on a side edge (a tilted line) by the other.
    const bool entry = dir == 0 ? startX == rect[2] : startY == rect[0];
    const bool byRow = (dir == 0) == entry;
    for (int k = 1; k <= f.BandCount; ++k) {
        const int* band = f.Bands[k];
        const int v = byRow ? startY : startX;
        const int lo = byRow ? band[0] : band[2], hi = byRow ? band[1] : band[3];
        if (v >= lo && v <= hi) return 1;
    }
    return 0;
}

int MultiBarStep(EngineContext& ctx, int r, int dir, int sense) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    if (r <= 0 || !road.MultiBarActive) return r;
    const int line[4] = {road.SymbolStartEdge[0], road.SymbolStartEdge[1], road.SymbolEndEdge[0],
                         road.SymbolEndEdge[1]};
    const int m = MultiBarMatch(ctx, ctx.Symbol.CodeKindLetter, r, dir, sense * road.LineDirection, line);
    EanState& ean = lin.Ean;
    const bool decision = ean.AddOnDecision != 0;
    ean.AddOnDecision = 0;
    if (m == 0) return r;
    if (decision && ean.AddOnSeen == 1) {
        // A main code beside an unread add-on: the answer stays with the kept code for the end
        // of the region, and the sweep goes on.
        if (ean.KeptEanMain.Kept) ean.KeptEanMatch = m;
        return 0;
    }
    if (m > 0) return -9;
    // Not wanted, or no assignment: the symbol is not reported and the search goes on.
    return -1;
}

}  // namespace vistrel
