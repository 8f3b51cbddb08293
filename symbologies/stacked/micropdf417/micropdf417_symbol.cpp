// MicroPDF417 and CC-A / CC-B symbol reading: the first line, the near edge traced, the
// rounds of lines laid along it (scan/micropdf417_extract), correction and data.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/lines.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/composite/composite_join.h"
#include "symbologies/stacked/decode/pdf417_data.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/micropdf417/scan/micropdf417_extract.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

const MicroPdf417Version& VersionOf(int code) {
    return code >= kVariantCcaBase ? CcaVersions[code - kVariantCcaBase] : MicroPdf417Versions[code];
}

// The columns a variant code tells: a full or size-only code's, a column code's; 0 none.
int ColumnsOf(int code) {
    if (MicroPdf417FullVariant(code)) return VersionOf(code).columns;
    if (code >= 40 && code <= 73) return MicroPdf417Versions[code - 40].columns;
    if (code >= 120 && code <= 136) return CcaVersions[code - 120].columns;
    if (code >= 81 && code <= 84) return code - 80;
    if (code >= 142 && code <= 144) return code - 140;
    return 0;
}

// The codeword width (1/16 sample) of a line's records: the mean of its codewords, else its
// first pattern's width scaled.
int CodewordWidth(const Pdf417LineCodeword* rec, int count) {
    int64_t sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (rec[i].code >= 0 && rec[i].code <= 928) sum += rec[i].width, ++n;
    if (n > 0) return static_cast<int>(sum / n);
    return count > 0 ? rec[0].width * 17 / (rec[0].code > 2900 ? 11 : 10) : 0;
}

}  // namespace

bool MicroPdf417FullVariant(int code) {
    return (code >= 0 && code < kMicroPdf417VersionCount) ||
           (code >= kVariantCcaBase && code < kVariantCcaBase + kCcaVersionCount);
}

void MicroPdf417SetVariant(EngineContext& ctx, int code) {
    if (!MicroPdf417FullVariant(code)) return;
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    const MicroPdf417Version& v = VersionOf(code);
    s.variant = code < kVariantCcaBase ? kPdf417VariantMicro : kPdf417VariantCcA;
    s.columns = v.columns;
    s.rows = v.rows;
    s.firstRow = v.leftFirst - 1;
    s.ecLevel = s.erasureBudget = v.check;
    s.totalCodewords = v.total;
    s.dataShare = (v.total - v.check) * 128 / v.total;
    s.cellsWithIndicators = v.rows * (v.columns + 2 + (v.columns > 2 ? 1 : 0));
    Pdf417CorrectionSchedule& sc = w.Pdf.Schedule;
    sc.cellTarget = v.total - 3 * v.check / 4;
    sc.failures = 0;
    sc.lastCount = 0;
    sc.enabled = sc.cellTarget > 9 ? 1 : 0;
    sc.period = std::max(1, v.total / 100);
    const int own = code < kVariantCcaBase ? code : -1;
    for (int i = 0; i < kVariantSupportCount; ++i)
        if (i != own) w.Micro.Vote.support[i] = 0;
}

int MicroPdf417StoreRap(EngineContext& ctx, const Pdf417LineCodeword& record) {
    StackedWorkArea& w = ctx.Stacked;
    const int row = MicroPdf417RapRow(record.code, w.Symbol.columns, w.Micro.Vote.code);
    if (row < 0 || row >= kRapCount) return -1;
    const int table = record.code >= 2900 ? kSideRight : record.code >= 2500 ? kSideCentre : kSideLeft;
    const int base = table == kSideRight ? 2900 : table == kSideCentre ? 2500 : 2000;
    RapRowEntry& e = w.Pdf.RowIndicators[table][row];
    e.value = static_cast<int16_t>(record.code - base);
    e.width = record.width;
    // The pattern's side towards the symbol's left edge. A MicroPDF417 right pattern's point
    // is the symbol's right edge read from either side: read from the left its width leaves
    // out the one-module end bar that follows it, a tenth of the pattern. A composite
    // component keeps the end bar's inner side: its outer side can run on past the
    // component's last row into the linear component's bars.
    const bool fromRight = w.Reader.LineDirection < 0;
    const bool plusWidth = fromRight ? table != kSideRight : table != kSideLeft;
    const int endBar = !fromRight && table == kSideRight && w.Micro.VariantType != 2 ? record.width / 10 : 0;
    int y = 0, x = 0;
    Pdf417LinePoint(ctx, record.position + (plusWidth ? record.width : 0) + endBar, y, x);
    e.y = static_cast<int16_t>(y);
    e.x = static_cast<int16_t>(x);
    return row;
}

int MicroPdf417LineRow(EngineContext& ctx, const Pdf417LineCodeword* rec, int count, int& span) {
    span = 99;
    int b = -1, a = -1, usable = 0;
    for (int i = 0; i < count; ++i) {
        if (rec[i].code < 2000) continue;
        const int row = MicroPdf417StoreRap(ctx, rec[i]);
        if (row < 0) continue;
        ++usable;
        if (b < 0) b = row;
        a = row;
    }
    if (usable > 3 || b < 0) return 0;
    int stored = 0, current = b;
    for (int i = 0; i < count; ++i) {
        if (rec[i].code < 0 || rec[i].code > 928) continue;
        const int used = MicroPdf417StoreCodeword(ctx, rec[i], current, a != current ? a : -1);
        if (used < 0) continue;
        ++stored;
        current = used;
        if (used < kPdf417MaxRows) ctx.Stacked.Pdf.RowStats[used] = Pdf417RowStat{1, 1, 1};
    }
    if (usable < 2 || std::abs(a - b) > 4) return 0;
    span = a - b;
    return stored;
}

int MicroPdf417ReadRowLine(EngineContext& ctx, int lineType, int position, int& span) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417State& st = w.Pdf;
    span = 99;
    st.Line[0] = Pdf417LineCodeword{};
    st.Line[0].position = position;
    st.LineCount = Pdf417ReadLineCodewords(ctx, lineType, st.Runs, st.RunCount, st.Line, -1);
    if (st.LineCount <= 0) return 0;
    MicroPdf417State& m = w.Micro;
    const int before = m.Vote.code;
    const int code = MicroPdf417IdentifyVariant(ctx, st.Line, st.LineCount, m.LineVariant);
    // A size of other columns than the symbol's takes over only from a line that matched all
    // its row address patterns: a line that left its row can name a wrong size.
    const int columns = w.Symbol.columns;
    const bool foreign = MicroPdf417FullVariant(code) && columns > 0 && VersionOf(code).columns != columns && m.LineVariant.confidence < 3;
    if (code >= 0 && code != kVariantUnknown && !foreign)
        MicroPdf417VoteVariant(code, m.LineVariant.confidence, m.LineVariant.support, m.Vote);
    if (MicroPdf417FullVariant(m.Vote.code) && (m.Vote.code != before || w.Symbol.rows <= 0)) MicroPdf417SetVariant(ctx, m.Vote.code);
    w.Reader.StackedCandidateSeen = 1;
    return MicroPdf417LineRow(ctx, st.Line, st.LineCount, span);
}

int MicroPdf417ScanFirstLine(EngineContext& ctx, const int* runs, int count) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    // The line is read with no columns known; the symbol is reset only for a line that
    // identifies a variant (most pre-test passes on other symbols' bars do not).
    s.columns = 0;
    Pdf417State& st = w.Pdf;
    st.Line[0] = Pdf417LineCodeword{};
    st.Line[0].position = runs ? runs[0] : 0;
    st.LineCount = Pdf417ReadLineCodewords(ctx, 3, runs, count, st.Line, -1);
    if (st.LineCount <= 0) return 0;
    const int code = MicroPdf417IdentifyVariant(ctx, st.Line, st.LineCount, w.Micro.LineVariant);
    if (code < 0 || code == kVariantUnknown) return 0;
    Pdf417ResetSymbol(ctx);
    s.firstRow = -1;
    s.samplingMode = 1;
    w.Micro.Vote = VariantVote{};
    for (int r = 0; r < kRapCount; ++r) w.Pdf.RowIndicators[kSideCentre][r].value = -1;
    w.Pdf.ResetPending = 1;
    auto& road = ctx.Linear.Road;
    const uint16_t mask = ctx.Run.SymbologyMask;
    if (w.Micro.VariantType == 2 && (mask & 0x80) && !(road.CompositePending & 0x111) && !(mask & 0x40)) {
        w.Micro.LineVariant = VariantVote{};
        road.CompositePending = 0;
        return -8;
    }
    w.Reader.LineDirection = st.Line[0].code < 2900 ? 1 : -1;
    s.lineSide = w.Reader.LineDirection;
    ctx.Linear.ReadReversed = s.lineSide < 0 ? 1 : 0;
    s.columns = ColumnsOf(code);
    return st.LineCount;
}

namespace {

// Decodes the data of the corrected matrix; the data length (> 0) or 0.
int DecodeCorrected(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const int total = s.rows * s.columns, data = total - s.ecLevel;
    Pdf417ScatterCodewords(ctx, s, w.CodewordList);
    w.Macro = Pdf417MacroInfo{};
    if (s.variant == kPdf417VariantMicro) {
        if (!Pdf417DecodeData(ctx, 1, w.CodewordList, data)) {
            ctx.Symbol.FailBits |= kFailBitData;
            return 0;
        }
        return ctx.Symbol.DataLength;
    }
    return CompositeDecodeCcA(ctx, w.CodewordList, data);
}

}  // namespace

int MicroPdf417DecodeSymbol(EngineContext& ctx, int axis, int direction, int y, int x, const int*, int) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    auto& road = ctx.Linear.Road;
    Pdf417InitSymbol(ctx, axis, direction, y, x);
    road.BarEdgeEnds[0] = y, road.BarEdgeEnds[1] = x, road.BarEdgeEnds[2] = -1, road.BarEdgeEnds[3] = -1;
    const int readingSide = s.lineSide;
    const Pdf417LineCodeword first = st.Line[0];
    const int firstCount = st.LineCount;
    const int codewordWidth = CodewordWidth(st.Line, firstCount);
    if (readingSide > 0) {
        s.fromStop = 0;
        s.startWidth = first.width;
    } else {
        s.fromStop = 1;
        s.stopWidth = first.width;
    }
    // The far edge's point on the first line: past the outer bar of its last pattern when that
    // is the far one (a 3-column CC-A's centre pattern, the last record or the one before).
    int farY = -1, farX = -1, reach16 = 0;
    {
        const bool ccA3 = w.Micro.VariantType == 2 && ColumnsOf(w.Micro.LineVariant.code) == 3;
        for (int i = firstCount - 1; i >= std::max(1, firstCount - (ccA3 && firstCount >= 3 ? 2 : 1)); --i) {
            const int code = st.Line[i].code;
            const bool isFar = ccA3 ? code >= 2500 && code < 2900 : readingSide > 0 ? code >= 2900 : code >= 2000 && code < 2500;
            if (!isFar) continue;
            const int width = code >= 2900 ? st.Line[i].width * 11 / 10 : st.Line[i].width;
            reach16 = st.Line[i].position - first.position + width;
            Pdf417PointAlongLine(ctx, axis, direction, y, x, reach16, 16, farY, farX);
            break;
        }
    }
    MicroPdf417State& m = w.Micro;
    // The near edge: the outer bar of the first pattern (the end bar from the right); a
    // candidate on the edge of one that failed is not read again. A symbol turned past the
    // diagonal goes over to the other scan axis there.
    int* failed = m.FailedEdge;
    int edge[4] = {};
    const auto traceNearEdge = [&]() {
        if (MicroPdf417EdgeLine(ctx, readingSide > 0 ? kSideLeft : kSideRight, s.direction, y, x) < 0) return false;
        const BarEdgeTrace& t = ctx.BarEdge;
        edge[0] = t.FirstEndRow, edge[1] = t.FirstEndColumn, edge[2] = t.SecondEndRow, edge[3] = t.SecondEndColumn;
        for (int k = 0; k < 4; ++k)
            if (std::abs(edge[k] - failed[k]) > 3) return true;
        return false;
    };
    MicroPdf417VoteVariant(m.LineVariant.code, m.LineVariant.confidence, m.LineVariant.support, m.Vote);
    const int code = m.Vote.code;
    if (ColumnsOf(code) <= 0) return -1;
    s.columns = ColumnsOf(code);
    if (MicroPdf417FullVariant(code)) MicroPdf417SetVariant(ctx, code);
    if (codewordWidth < 17 * 16 * 3 / 4) return -1;  // below 0.75 pixel a module
    if (!traceNearEdge()) return -1;
    const bool flipped = s.axis != axis;
    axis = s.axis;
    direction = s.direction;
    // Read from the left with the lines running backwards, or from the right running forwards.
    const bool backwards = (axis != 0 && direction > 0) || (axis == 0 && direction < 0);
    s.reversed = (readingSide > 0) == backwards ? 1 : 0;
    const BarEdgeTrace t = ctx.BarEdge;
    MicroPdf417EdgeLines lines{ctx, axis, direction, t.FirstEndRow, t.FirstEndColumn, t.SecondEndRow, t.SecondEndColumn, 0,
                codewordWidth / 17};
    road.BarEdgeEnds[0] = t.FirstEndRow, road.BarEdgeEnds[1] = t.FirstEndColumn;
    road.BarEdgeEnds[2] = t.SecondEndRow, road.BarEdgeEnds[3] = t.SecondEndColumn;
    const int dy = t.SecondEndRow - t.FirstEndRow, dx = t.SecondEndColumn - t.FirstEndColumn;
    const int traced = static_cast<int>(ISqrt(static_cast<uint32_t>(int64_t{dy} * dy + int64_t{dx} * dx)));
    lines.length = traced;
    if (traced < 2) return -1;
    // Lines across the bars: perpendicular to the traced edge.
    const int along = axis == 0 ? dy : dx, across = axis == 0 ? dx : dy;
    if (along == 0) return -1;
    const int tangent = static_cast<int>(-int64_t{across} * 1024 / along);
    if (std::abs(tangent) <= 1100) AxisDirection(ctx, axis) = DirectionFromTangent(tangent);
    s.tan = AxisDirection(ctx, axis).Tan, s.sin = AxisDirection(ctx, axis).Sin, s.cos = AxisDirection(ctx, axis).Cos;
    // The far edge traced where the first line met it (a point on the line, whichever axis
    // the symbol is now read on), and both edges' ends tested for the symbol's first and last
    // row.
    const int farSide = readingSide > 0 ? kSideRight : kSideLeft;
    if (farY >= 0) {
        // Where the trace there fails, the far edge is traced at the far pattern read.
        MicroPdf417EdgeLine(ctx, farSide, -direction, farY, farX);
        road.BarEdgeEnds[2] = farY, road.BarEdgeEnds[3] = farX;
        Pdf417EdgeLinesFromIndicators(ctx);
    }
    const uint8_t refinement = static_cast<uint8_t>(ctx.Linear.LinearLineKind);
    w.StackedReadingFlag = 1;
    // Lines begin 5 modules before the near edge and reach past the far one (a 3-column CC-A's
    // left codeword lies beyond its centre pattern, the far one read).
    lines.backModules = 5;
    lines.reach16 = reach16 > 0 && !flipped ? reach16 + (m.VariantType == 2 && s.columns == 3 ? 30 * lines.module16 : 0) : 0;
    int length = 0;
    const auto partOrder = [&]() {
        int r = lines.MicroPdf417ExtractCodewords();
        for (int round = 0; round < 3; ++round) {
            if (road.LinearAreaDone || ctx.Trace.StopWord) return false;
            if (r == 2) return true;
            if (s.rows <= 0) return false;
            if (Pdf417CountEmptyCells(ctx) < s.ecLevel && Pdf417CorrectErrors(ctx, s)) return true;
            // The rows still incomplete read again along the lines their patterns give them;
            // the two weakest cells are read again before the last time.
            bool last = false;
            for (int rescan = 0; rescan < 2; ++rescan) {
                if (rescan == 1) {
                    Pdf417DropWeakCells(ctx, 1);
                    last = true;
                }
                const int rr = MicroPdf417RescanRows(ctx);
                if (rr == 2) return true;
                if (rr == 0) break;
            }
            // A stopped extraction is not run again.
            if (last || round == 2 || r <= 0) return false;
            r = lines.MicroPdf417ExtractCodewords();
        }
        return false;
    };
    if (partOrder()) length = DecodeCorrected(ctx);
    ctx.Linear.LinearLineKind = refinement;
    w.StackedReadingFlag = 0;
    if (length <= 0) {
        std::copy(edge, edge + 4, failed);
        return 0;
    }
    return MicroPdf417Finish(ctx, length);
}

}  // namespace vistrel
