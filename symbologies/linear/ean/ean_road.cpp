#include "symbologies/linear/ean/ean_road.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/multibar.h"

namespace vistrel {

namespace {

// The scan kind of a bar edge: 0 for bars that run down the rows (row-wise lines).
int EdgeDir(const int* e) { return std::abs(e[2] - e[0]) >= std::abs(e[3] - e[1]) ? 0 : 1; }

}  // namespace

int AddFoundSegment(EngineContext& ctx, int dir, int y1, int x1, int y2, int x2, int state) {
    EanState& ean = ctx.Linear.Ean;
    if (ean.FoundCount >= kEanFoundSegments) return -1;
    EanFoundSegment& f = ean.Found[ean.FoundCount];
    const bool swap = dir == 0 ? y2 < y1 : x2 < x1;
    f.Ends[0] = swap ? y2 : y1;
    f.Ends[1] = swap ? x2 : x1;
    f.Ends[2] = swap ? y1 : y2;
    f.Ends[3] = swap ? x1 : x2;
    f.Dir = dir;
    f.State = state;
    return ++ean.FoundCount;
}

int FindNearSegment(const EngineContext& ctx, int dir, int y1, int x1, int y2, int x2) {
    const EanState& ean = ctx.Linear.Ean;
    const int points[2][2] = {{y1, x1}, {y2, x2}};
    for (int i = 0; i < ean.FoundCount && i < kEanFoundSegments; ++i) {
        const EanFoundSegment& f = ean.Found[i];
        if (f.Dir != dir) continue;
        const int a0 = dir == 0 ? f.Ends[0] : f.Ends[1], a1 = dir == 0 ? f.Ends[2] : f.Ends[3];
        const int c0 = dir == 0 ? f.Ends[1] : f.Ends[0], c1 = dir == 0 ? f.Ends[3] : f.Ends[2];
        for (const auto& p : points) {
            const int along = dir == 0 ? p[0] : p[1], across = dir == 0 ? p[1] : p[0];
            if (along < a0 || along > a1) continue;
            const int at = a1 == a0 ? c0 : c0 + static_cast<int>(static_cast<int64_t>(along - a0) * (c1 - c0) / (a1 - a0));
            if (std::abs(across - at) <= 10) return i;
        }
    }
    return -1;
}

void EanLineReset(EngineContext& ctx) {
    EanClearAddOnVotes(ctx);
    ctx.Linear.Ean.AddOnSeen = 0;
}

void EanAreaReset(EngineContext& ctx) {
    EanState& ean = ctx.Linear.Ean;
    EanClearAddOnVotes(ctx);
    ean.FoundCount = 0;
    ean.KeptEanMain.Kept = 0;
    ean.KeptEanMatch = 0;
}

void EanImageReset(EngineContext& ctx) {
    EanState& ean = ctx.Linear.Ean;
    EanClearAddOnVotes(ctx);
    ean.AddOnSeen = 0;
    ean.FoundCount = 0;
    ean.Votes.MainCount = 0;
    ean.Votes.Main[0] = 0;
}

int EanFinishRead(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    EanState& ean = lin.Ean;
    CurrentSymbol& sym = ctx.Symbol;
    ean.AddOnDecision = 0;
    ean.Votes.AppendedLength = 0;
    if (lin.AddOnSearch == 0) return sym.DataLength;
    if (ean.Votes.AddOnSelected >= 0) {
        sym.DataLength = EanAppendAddOn(ctx, sym.DataLength);
        EanClearAddOnVotes(ctx);
        return sym.DataLength;
    }
    // A symbol whose add-on was seen beside it, on these lines or for an earlier candidate
    // over the same bars, keeps that: its first bar edge is remembered for the region.
    const LinearRoadState& road = lin.Road;
    const int dir = EdgeDir(road.BarEdgeEnds);
    const int near = FindNearSegment(ctx, dir, road.SymbolStartEdge[0], road.SymbolStartEdge[1],
                                     road.SymbolEndEdge[0], road.SymbolEndEdge[1]);
    if (near >= 0) {
        EanFoundSegment& f = ean.Found[near];
        if (ean.AddOnSeen > f.State) f.State = ean.AddOnSeen;
        ean.AddOnSeen = f.State;
    } else if (ean.AddOnSeen > 0) {
        AddFoundSegment(ctx, dir, road.BarEdgeEnds[0], road.BarEdgeEnds[1], road.BarEdgeEnds[2],
                        road.BarEdgeEnds[3], ean.AddOnSeen);
    }
    if (ean.AddOnSeen == 0) return sym.DataLength;
    // An add-on lies beside the symbol but is not voted in (yet): the main code is not
    // reported from this read. One whose add-on digits were never read is kept for the end of
    // the region. Without a MultiBar list the sweep goes on; with one the list decides.
    if (ean.AddOnSeen == 1) {
        EanKeptMain& kept = ean.KeptEanMain;
        const int n = std::clamp(sym.DataLength, 0, static_cast<int>(sizeof kept.Data) - 1);
        std::memcpy(kept.Data, sym.SymbolData, static_cast<size_t>(n));
        kept.Data[n] = 0;
        kept.Letter = sym.CodeKindLetter;
        if (const SymbolInfo* record = ctx.Source.WorkRecord)
            for (int i = 0; i < 9; ++i) kept.Place[i] = (*record)[12 + (i == 0 ? 0 : i + 1)];
        kept.Kept = 1;
        ean.KeptEanMatch = 0;
    }
    if (!road.MultiBarActive) return 0;
    ean.AddOnDecision = 1;
    return sym.DataLength;
}

int EanAreaResult(EngineContext& ctx, int result) {
    LinearWorkArea& lin = ctx.Linear;
    EanState& ean = lin.Ean;
    if (lin.AddOnSearch == 0) {
        ean.Votes.MainCount = 0;
        return result;
    }
    if (result > 0) {
        if (!MultiBarAddOnKept(ctx)) ean.Votes.MainCount = 0;
        return result;
    }
    if (ean.AddOnSeen == 1 && ean.KeptEanMain.Kept) {
        // The region ends without a result beside a main code whose add-on stayed unread. A
        // MultiBar list that kept the code reports it with the list; one that does not want it
        // filters it out.
        if (lin.Road.MultiBarActive && ean.KeptEanMatch != 0) return -1;
        const int n = EanVoteMain(ctx, ean.KeptEanMain.Data);
        if (n > 0) {
            ean.Votes.MainCount = 0;
            ctx.Symbol.CodeKindLetter = ean.KeptEanMain.Letter;
            if (SymbolInfo* record = ctx.Source.WorkRecord)
                for (int i = 0; i < 9; ++i) (*record)[12 + (i == 0 ? 0 : i + 1)] = ean.KeptEanMain.Place[i];
            return n;
        }
    } else if (ean.AddOnSeen == 2) {
        ean.Votes.MainCount = 0;
    }
    return result;
}

}  // namespace vistrel
