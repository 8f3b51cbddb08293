#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/decode/pdf417_data.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

constexpr int kLeastRefitPitch = 3 * 32;  // rows of 3 pixels, in 1/32 pixel

// Correction with doubtful cells taken as erasures: first those that only a row-indicator
// line has read (never voted on; they may come from a neighbouring row), then also the
// weakest readings, as many as the check codewords leave room for. The decoder's spare
// check codewords still verify every result.
int CorrectErasingDoubtful(EngineContext& ctx, int empty) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int total = s.rows * s.columns;
    if (total <= 0 || total > kGf929MaxCodewords) return 0;
    auto cell = [&](int i) -> const Pdf417Cell& { return w.Matrix[s.firstRow + i / s.columns][i % s.columns]; };
    // Weakness: unread first, then the lowest quality, then the highest error score.
    auto weaker = [&](int a, int b) {
        const Pdf417Cell &x = cell(a), &y = cell(b);
        if ((x.readings == 0) != (y.readings == 0)) return x.readings == 0;
        if (x.quality != y.quality) return x.quality < y.quality;
        return x.errorScore > y.errorScore;
    };
    int room = (2 << s.ecLevel) - 3 - empty;  // erasures the decoder can still take
    for (int extra = 1; extra <= room && extra <= 32; extra *= 2) {
        if (Pdf417GatherCodewords(ctx, s, w.CodewordList) != total) return 0;
        for (int k = 0; k < extra; ++k) {
            int pick = -1;
            for (int i = 0; i < total; ++i)
                if (w.CodewordList[i] >= 0 && (pick < 0 || weaker(i, pick))) pick = i;
            if (pick < 0) break;
            w.CodewordList[pick] = -1;
        }
        if (Gf929Decode(ctx, s.variant, s.ecLevel, total, w.CodewordList) >= 0) return 1;
    }
    return 0;
}

}  // namespace

int Pdf417DecodeSymbol(EngineContext& ctx, int axis, int direction, int startY, int startX, const int* runs,
                       int runCount) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    auto& road = ctx.Linear.Road;
    if (st.ResetPending) {
        Pdf417ResetSymbol(ctx);
        st.ResetPending = 0;
    }
    Pdf417InitSymbol(ctx, axis, direction, startY, startX);
    // The symbol's lines may run anywhere in the image, not just in the region's rectangle.
    st.LineRect[0] = 1;
    st.LineRect[1] = ctx.Geometry.ImageHeight - 2;
    st.LineRect[2] = 1;
    st.LineRect[3] = ctx.Geometry.ImageWidth - 2;
    ++s.attempts;
    if (!Pdf417ScanFirstLine(ctx, runs, runCount)) {
        road.LinearAreaDone = 1;
        return 0;
    }
    // Sampling mode from the pattern widths.
    ctx.Linear.LinearLineKind = 2;
    if (s.columns < 1) {
        s.samplingMode = 1;
        st.RereadWeakLines = 1;
    } else {
        st.RereadWeakLines = 0;
        ctx.Linear.LinearLineKind = 0;
        if (s.startWidth < 445 || s.stopWidth < 445) s.samplingMode = 2;
        else if (s.startWidth >= 800 && s.stopWidth >= 800) s.samplingMode = 5;
        else s.samplingMode = 3;
    }
    if (w.StackedEdgeFloor != 256) ctx.Linear.LinearLineKind = 0;
    Pdf417BarSpaceScale(ctx);
    const int firstLineColumns = s.columns;
    if (!Pdf417ReadRowIndicators(ctx)) {
        if (s.rows > 18) road.LinearAreaDone = 1;
        return 0;
    }
    if (s.rows < 3 || s.rows > 90 || s.columns < 1 || s.columns > 30 || s.rows * s.columns > 928) return 0;
    Pdf417CheckRowIndicators(ctx);
    if (Pdf417Orientation(ctx) < 0) return 0;
    if (s.fromStop && firstLineColumns <= 0) Pdf417MirrorRows(ctx);
    Pdf417BarSpaceScale(ctx);
    if (!Pdf417FitEdges(ctx)) return 0;
    {
        const int h1 = std::abs(s.leftRowPitch), h2 = std::abs(s.rightRowPitch);
        if (s.startWidth >= 700 && s.stopWidth >= 700 && h1 >= 192 && h2 >= 192) {
            s.samplingMode = 5;
            ctx.Linear.LinearLineKind = 0;
            st.RereadWeakLines = 0;
        } else if (s.startWidth >= 450 && s.stopWidth >= 450 && h1 >= 192 && h2 >= 192) {
            s.samplingMode = 3;
            ctx.Linear.LinearLineKind = 0;
            st.RereadWeakLines = 0;
        }
    }
    if (Pdf417CheckCorners(ctx, 0)) return 0;
    st.SymbolLocated = 1;
    Pdf417CorrectionSchedule& sc = st.Schedule;
    sc.cellTarget = s.totalCodewords - (3 * s.erasureBudget) / 4;
    sc.enabled = sc.cellTarget >= 10 ? 1 : 0;
    sc.failures = 0;
    sc.lastCount = 0;
    sc.period = std::max(1, s.totalCodewords / 100);

    // First the fast scan of one line per row between the refined corners; the row scans
    // unless that corrected the symbol (its cells stay as votes).
    st.FilledCells = Pdf417CountFilledCells(ctx);
    int corrected = 0;
    if (Pdf417FitCorners(ctx, 0)) {
        corrected = Pdf417ScanRowByRow(ctx);
        if (corrected < 1 && ctx.Trace.StopWord) return 0;
    }
    st.RereadWeakLines = 1;
    ctx.Linear.LinearLineKind = 2;
    if (corrected != 2) {
        // From the anchored first (or last) row through the symbol; else from the best row to
        // the last and, after a refit on the rescanned end rows, from the row before it back.
        const int last = s.rows - 1;
        int from = 0, to = last;
        if (st.CornerAnchors[0] && st.CornerAnchors[2]) {
            from = 0;
        } else if (st.CornerAnchors[1] && st.CornerAnchors[3]) {
            from = last, to = 0;
        } else {
            from = std::max(0, Pdf417BestStartRow(ctx));
            Pdf417RescanAroundRow(ctx, from);
        }
        corrected = Pdf417ScanRows(ctx, from, to);
        if (corrected < 1 && ctx.Trace.StopWord) return 0;
        if (corrected != 2 && from > 0 && to > 0) {
            // Rows under three pixels high are not refitted here: a line one pixel off lies in
            // the next row already, so a rescan cannot find a row's middle, and a refit through
            // the indicators the first half stored moved the corners without gain.
            const int pitch = std::min(std::abs(s.leftRowPitch), std::abs(s.rightRowPitch));
            if (pitch >= kLeastRefitPitch) {
                Pdf417CheckRowIndicators(ctx);
                Pdf417RefitEdges(ctx);
                if (!Pdf417FitEdges(ctx)) return 0;
            }
            corrected = Pdf417ScanRows(ctx, from - 1, 0);
            if (corrected < 1) return 0;
        }
    }
    // Correction attempts, with rescans of the incomplete rows between them.
    auto refit = [&] {
        Pdf417CheckRowIndicators(ctx);
        return Pdf417FitEdges(ctx);
    };
    if (corrected != 2) {
        if (!refit()) return 0;
        int empty = 0;
        Pdf417CountErasures(ctx, empty);
        // Rescans of the rows' gaps: mode 0 first (incomplete rows), then mode 1 (also rows
        // with weak cells); a correction attempt whenever the empty cells fit the budget.
        auto rescan = [&](int mode) {  // 2 corrected, 1 or 0 done, -1 give up
            const int r = Pdf417RescanMissing(ctx, mode);
            if (r == 2) return 2;
            if ((r < 1 && road.LinearAreaDone) || ctx.Trace.StopWord) return -1;
            return r;
        };
        int stage = 0;
        if (empty > s.erasureBudget) {
            const int r = rescan(0);
            if (r < 0) return 0;
            if (r == 2) {
                corrected = 2;
            } else {
                if (!refit() || ctx.Trace.StopWord) return 0;
                stage = 2;
                empty = Pdf417CountEmptyCells(ctx);
            }
        }
        if (corrected != 2 && Pdf417CheckCorners(ctx, 1)) return 0;
        while (corrected != 2) {
            if (empty <= s.erasureBudget && (Pdf417CorrectErrors(ctx, s) || CorrectErasingDoubtful(ctx, empty))) {
                corrected = 2;
                break;
            }
            if (stage == 3) break;
            int r;
            if (stage == 0) {
                Pdf417CountErasures(ctx, empty);
                r = rescan(0);
                stage = 2;
                if (r == 0) {
                    r = rescan(1);
                    stage = 3;
                }
            } else {
                r = rescan(1);
                stage = 3;
            }
            if (r < 0) return 0;
            if (r == 2) {
                corrected = 2;
                break;
            }
            if (ctx.Trace.StopWord || !refit()) return 0;
            empty = Pdf417CountEmptyCells(ctx);
        }
        if (corrected != 2 && empty > 0) {
            if (!Pdf417RescanIncompleteRows(ctx) || !refit()) return 0;
            empty = Pdf417CountEmptyCells(ctx);
            if (empty <= s.erasureBudget && (Pdf417CorrectErrors(ctx, s) || CorrectErasingDoubtful(ctx, empty)))
                corrected = 2;
        }
        if (corrected != 2) {
            // More empty cells than the check codewords can restore: correction has failed.
            if (empty > s.erasureBudget) ctx.Symbol.FailBits |= kFailBitCorrection;
            return 0;
        }
    }

    // Data.
    Pdf417ScatterCodewords(ctx, s, w.CodewordList);
    const int total = s.rows * s.columns;
    if (w.CodewordList[0] > total) return 0;
    w.Macro = Pdf417MacroInfo{};
    if (!Pdf417DecodeData(ctx, 0, w.CodewordList, total - (2 << s.ecLevel))) {
        ctx.Symbol.FailBits |= kFailBitData;
        return 0;
    }
    if (!(ctx.Run.SymbologyMask & 0x4) && !(road.CompositeLinkFlag == 1 && (road.CompositePending & 0x400))) return 0;

    Pdf417OutputCorners(ctx);
    CurrentSymbol& sym = ctx.Symbol;
    sym.CodeKindLetter = 'Y';
    sym.MaskPattern = 255;
    if (sym.DataLength < kDataBufferSize) sym.SymbolData[sym.DataLength] = 0;
    road.SampleSense = s.direction;
    w.Reader.StartPatternWidth = w.Reader.StopPatternWidth = -1;
    SymbolInfo* rec = ctx.Source.WorkRecord;
    const int rotation = Pdf417Rotation(ctx);
    if (rec) {
        SymbolInfo& r = *rec;
        r[2] = 'Y';
        r[3] = 0;
        r[4] = s.rows;
        r[5] = s.columns;
        r[6] = s.ecLevel;
        r[7] = w.Macro.present ? w.Macro.lastSegment : 0;
        r[8] = w.Macro.present ? w.Macro.segmentIndex : 0;
        r[13] = 0;
        r[9] = total;
        r[10] = 2 << s.ecLevel;
        r[11] = sym.DataLength;
        const int (*c)[2] = st.ResultCorners;
        r[14] = c[0][0], r[15] = c[0][1];
        r[16] = c[2][0], r[17] = c[2][1];
        r[18] = c[1][0], r[19] = c[1][1];
        r[20] = c[3][0], r[21] = c[3][1];
        if (rotation >= 0) r[12] = rotation;
    }
    if (rotation < 0) return -1;
    return sym.DataLength > 0 ? CompositeJoinCcC(ctx, sym.DataLength, s.axis) : 0;
}

}  // namespace vistrel
