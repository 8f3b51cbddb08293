/*
 * Reads the symbol row by row along straight sample lines and gathers what they give into the
 * codeword matrix. For one row, several lines at small shifts and turns are sampled and decoded
 * into st.Line, their codewords are assigned to columns, and they collect as candidates per
 * column. A vote then merges the candidates into the row's cells, so the candidate table must be
 * cleared before each row and voted before the next. A first pass walks a range of rows from one
 * side, and a second returns to incomplete rows from both sides. Both passes try error correction
 * as soon as enough cells are filled, and share one schedule for it.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// Lines of one row that agree on a value share one entry: the reading count grows, the best
// quality and lowest error score are kept, and a single firm reading clears the tentative mark for
// good. Once a column holds kColumnCandidates different values a further new value is dropped,
// though repeats of the known ones still count.
void AddCandidate(Pdf417State& st, int col, const Pdf417LineCodeword& r, bool tentative) {
    Pdf417ColumnCandidate* c = st.Candidates[col];
    int& n = st.CandidateCount[col];
    for (int i = 0; i < n; ++i) {
        if (c[i].value != r.code) continue;
        c[i].quality = std::max<uint8_t>(c[i].quality, static_cast<uint8_t>(r.quality));
        c[i].errorScore = std::min(c[i].errorScore, r.errorScore);
        if (!tentative) c[i].tentative = 0;
        if (c[i].readings < 255) ++c[i].readings;
        c[i].widthSum += r.width;
        return;
    }
    if (n >= kColumnCandidates) return;
    c[n++] = Pdf417ColumnCandidate{r.code, static_cast<uint8_t>(r.quality), r.errorScore,
                                   static_cast<uint8_t>(tentative ? 1 : 0), 1, r.width};
}

}  // namespace

// Walks outwards from record 0, the known anchor, and gives each later codeword a column only
// while it fits the expected place. The return value counts data cells alone; accepted row
// indicators are reported through leftIndex and rightIndex as positions in st.Line, or -1.
int Pdf417AssignLine(EngineContext& ctx, int fromIndicator, int row, int& leftIndex, int& rightIndex) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417State& st = w.Pdf;
    const Pdf417Symbol& s = w.Symbol;
    const Pdf417LineCodeword* list = st.Line;
    const int n = st.LineCount;
    leftIndex = rightIndex = -1;
    if (n < 2 || row < 0 || row >= kPdf417MaxRows || s.columns <= 0) return 0;
    const Pdf417LineCodeword& m = list[0];
    const bool fromStop = m.code == kCodeStop || (fromIndicator && s.lineSide < 0);
    const int dir = fromStop ? -1 : 1;
    // From a start marker the next codeword is the left indicator, column -1; from a stop marker
    // it is the right one, column s.columns. With 10 columns a line from the stop side thus
    // expects 10, 9, ... 0, -1. A codeword has 8 elements and the stop pattern 9, hence the
    // different step to the next element index.
    int expectCol = fromIndicator ? m.column + dir : (fromStop ? s.columns : -1);
    int expectIndex = m.elementIndex + (m.code == kCodeStop ? 9 : 8);
    int expectPos = m.position + m.width;
    int lastWidth = m.width;
    // Neighbouring PDF417 rows use different clusters, repeating every three rows, so a codeword
    // of another cluster shows that the line has strayed into another row.
    const int cluster = m.cluster >= 0 ? m.cluster : row % 3;
    int placed = 0, foreign = 0;
    for (int i = 1; i < n; ++i) {
        const Pdf417LineCodeword& r = list[i];
        if (r.code >= kCodeStart) break;
        if (r.cluster != cluster) {
            // One foreign codeword is skipped, two in succession end the line. The skip leaves the
            // expectations unchanged, so the next good codeword arrives one column and 8 elements
            // late and is accepted below with j = 1.
            if (++foreign >= 2) break;
            continue;
        }
        foreign = 0;
        int col = expectCol;
        if (r.elementIndex != expectIndex) {
            int found = -1;
            // Up to four codewords may be missing, if the column agrees and so does either the
            // element index or the position. With index 24 expected, a codeword at 40 and two
            // columns further on fits j = 2, since 24 + 16 = 40.
            for (int j = 1; j <= 4 && found < 0; ++j) {
                const bool byIndex = std::abs(r.elementIndex - (expectIndex + 8 * j)) <= 2;
                const bool byPos = lastWidth > 0 && std::abs(r.position - (expectPos + j * lastWidth)) <= lastWidth / 10;
                if (r.column == expectCol + j * dir && (byIndex || byPos)) found = j;
            }
            if (found > 0) {
                col = r.column;
            } else {
                // Without such a fit the reader's own column is believed only if this codeword and
                // at least four after it have consecutive columns; a shorter run ends the line.
                int run = 1;
                for (int k = i + 1; k < n && list[k].code < kCodeStart && list[k].column == list[k - 1].column + dir; ++k)
                    ++run;
                if (run < 5) break;
                col = r.column;
            }
        }
        // The expectations restart from the codeword just read, not from the predicted place, so
        // small errors do not add up along the row. This happens before any codeword is rejected
        // below, which keeps the walk in step.
        expectCol = col + dir;
        expectIndex = r.elementIndex + 8;
        expectPos = r.position + r.width;
        lastWidth = r.width;
        if (col == -1 || col == s.columns) {
            const int side = col == -1 ? kSideLeft : kSideRight;
            // An indicator that is not this row's (a misread, or a line that left the row)
            // would misplace the row's later lines.
            if (r.code != Pdf417ExpectedIndicator(s, row, side)) continue;
            // True for the indicator next to the end where the line began: left from the start
            // side, right from the stop side.
            const bool nearSide = (side == kSideLeft) != fromStop;
            Pdf417StoreIndicator(ctx, side, row, r, nearSide);
            (side == kSideLeft ? leftIndex : rightIndex) = i;
            continue;
        }
        if (col < 0 || col >= s.columns || col >= kPdf417MaxColumns || r.quality < 0) continue;
        // A codeword is firm only when both neighbours in the list sit in the adjacent columns and
        // belong to the same cluster. Record 0 does not count as a neighbour, because it was given
        // and not read.
        const bool before = i > 1 && list[i - 1].column == col - dir && list[i - 1].cluster == cluster;
        const bool after = i + 1 < n && list[i + 1].column == col + dir && list[i + 1].cluster == cluster;
        AddCandidate(st, col, r, !(before && after));
        ++placed;
    }
    return placed;
}

// Picks one winner per column, then weighs it against what the matrix already holds from earlier
// scans. The result counts cells whose value changed, both newly filled and overwritten ones.
int Pdf417VoteLine(EngineContext& ctx, int row) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417State& st = w.Pdf;
    int changed = 0;
    for (int col = 0; col < kPdf417MaxColumns; ++col) {
        const int n = st.CandidateCount[col];
        if (n == 0) continue;
        const Pdf417ColumnCandidate* c = st.Candidates[col];
        // The criteria apply strictly in order: more readings, higher quality, firm before
        // tentative, lower error score. On a full tie the earlier candidate stays.
        int b = 0;
        for (int i = 1; i < n; ++i) {
            const Pdf417ColumnCandidate& x = c[i];
            const Pdf417ColumnCandidate& y = c[b];
            if (x.readings != y.readings) {
                if (x.readings > y.readings) b = i;
            } else if (x.quality != y.quality) {
                if (x.quality > y.quality) b = i;
            } else if (x.tentative != y.tentative) {
                if (!x.tentative) b = i;
            } else if (x.errorScore < y.errorScore) {
                b = i;
            }
        }
        const Pdf417ColumnCandidate& k = c[b];
        Pdf417Cell& cell = w.Matrix[row][col];
        const int nC = cell.readings, nK = k.readings, q = cell.quality, qK = k.quality;
        bool replace = true;
        // An empty cell takes the winner at once; the rules here settle only a conflict between
        // two different values. More readings win unless the cell has the better quality, or equal
        // quality and an error score no worse.
        if (cell.value >= 0 && cell.value != k.value) {
            if ((nC > 1 || nK < 2) && nC < nK) {
                replace = !(q > qK || (q == qK && k.errorScore >= cell.errorScore));
            } else if ((nC > 1 || nK < 2) && nC >= nK && qK - q < 2) {
                // The cell has at least as many readings, so it stays unless the winner is clearly
                // better. For a firm cell read 3 times at quality 4, a tentative winner read twice
                // at quality 5 is refused, while one at quality 6 skips this branch and replaces
                // it.
                const bool unless = (cell.tentative == 1 && k.tentative == 0 && qK >= q - 1) ||
                                    (qK - q == 1 && k.tentative == cell.tentative) ||
                                    (qK == q && k.tentative == cell.tentative && k.errorScore < cell.errorScore);
                replace = unless;
            } else if (nC <= 1 && nK >= 2) {
                // A value read at most once gives way to one read repeatedly, except when the cell
                // is firm and the winner's quality is at least two lower: against quality 5, a
                // winner of 4 replaces it and one of 3 does not.
                replace = !(qK < q - 1 && cell.tentative == 0);
            }
        }
        if (cell.value == k.value) {
            cell.quality = std::max(cell.quality, k.quality);
            cell.errorScore = std::min(cell.errorScore, k.errorScore);
            if (cell.tentative == 1) cell.tentative = k.tentative;
            // Readings are not added up but raised to the larger count, and the mean width is
            // taken from the scan that supplied that count.
            if (k.readings > cell.readings) {
                cell.readings = k.readings;
                cell.meanWidth = static_cast<int16_t>(k.widthSum / std::max(1, static_cast<int>(k.readings)));
            }
        } else if (replace) {
            cell.value = k.value;
            cell.quality = k.quality;
            cell.errorScore = k.errorScore;
            cell.tentative = k.tentative;
            cell.readings = k.readings;
            cell.meanWidth = static_cast<int16_t>(k.widthSum / std::max(1, static_cast<int>(k.readings)));
            ++changed;
        }
    }
    return changed;
}

// Counts from firstRow on, clipped to the matrix size so that a wrong row or column count cannot
// read past it.
int Pdf417CountFilledCells(EngineContext& ctx) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int n = 0;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r)
        for (int c = 0; c < std::min(s.columns, kPdf417MaxColumns); ++c)
            if (ctx.Stacked.Matrix[r][c].value >= 0) ++n;
    return n;
}

namespace {

// Reads one row with lines from one side: between the row's two points (its indicators, or
// the fitted edges at its place), the markers half a pattern width in, shifted across the
// row up to `positions` times. Returns 0 when no line of the row lies inside the image or the
// row's direction lies outside the trigonometry table, else 1; the row's candidates are voted in.
int ScanOneRow(EngineContext& ctx, int row, bool fromStopSide, int positions) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int last = s.rows - 1;
    const int pattern = fromStopSide ? s.stopWidth : s.startWidth;
    // Candidates are stored by column only, so leftovers from another row would be voted into this
    // one.
    std::fill(st.CandidateCount, st.CandidateCount + kPdf417MaxColumns, 0);
    int p[2][2];
    for (int side = 0; side < 2; ++side) {
        const RapRowEntry& e = st.RowIndicators[side][row];
        if (e.value >= 0) {
            p[side][0] = e.y;
            p[side][1] = e.x;
        } else {
            // Corners are ordered TL, TR, BL, BR, hence 0 and 2 for the left side, 1 and 3 for the
            // right. The place is proportional to the row: with 11 rows and an edge from y 100 to
            // 200, row 3 lies at 100 + 100 * 3 / 10 = 130.
            const int* top = st.Corners[side ? 1 : 0];
            const int* bottom = st.Corners[side ? 3 : 2];
            p[side][0] = top[0] + (bottom[0] - top[0]) * row / std::max(1, last);
            p[side][1] = top[1] + (bottom[1] - top[1]) * row / std::max(1, last);
        }
    }
    const int* a = p[fromStopSide ? 1 : 0];
    const int* b = p[fromStopSide ? 0 : 1];
    const int dy = b[0] - a[0], dx = b[1] - a[1];
    const int major = s.axis == 0 ? dx : dy, minor = s.axis == 0 ? dy : dx;
    // Both points coincide along the main axis, so there is no direction to follow. Returning 1
    // passes over this row without ending the caller's scan, as 0 would.
    if (major == 0) return 1;
    // The slope is in 1/1024: 50 pixels across over 400 along gives 128.
    const int tan = static_cast<int>(int64_t{minor} * 1024 / major);
    const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
    if (sn == kFixedTrigNone || cs == kFixedTrigNone) return 0;
    DirectionSet& d = s.axis ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    d = DirectionSet{tan, sn, cs};
    const int sense = major > 0 ? 1 : -1;
    // Pattern widths are in 1/16 pixel, so a width of 320 is 20 pixels and its half 10.
    const int half = pattern / 32;  // half a pattern, pixels
    int sy = 0, sx = 0;
    Pdf417PointAlongLine(ctx, s.axis, -sense, a[0], a[1], half, 1, sy, sx);
    const int extent = std::abs(major) + 2 * half + 2;
    const int pitch = std::abs(fromStopSide ? s.rightRowPitch : s.leftRowPitch);
    const int searchStep = std::max(1, pitch / 128);
    int bestCount = -1, sinceBetter = 0;
    // Lines shifted across the row, then turned by one and two degrees about its start.
    constexpr int kShift[10] = {0, 1, -1, 2, -2, 0, 0, 0, 0, 3};
    // Turns are in tenths of a degree. The tenth line, a shift of 3, is reached only when the
    // caller asks for 10 positions.
    constexpr int kTurn[10] = {0, 0, 0, 0, 0, 10, -10, 20, -20, 0};
    const int angle = FixedTrig(ctx, 3, tan);
    bool inside = false;
    for (int lineNo = 0; lineNo < 10 && lineNo < positions; ++lineNo) {
        const int k = kShift[lineNo];
        if (kTurn[lineNo] != 0) {
            const int a = angle + kTurn[lineNo];
            const int t = FixedTrig(ctx, 0, a), si = FixedTrig(ctx, 1, a), co = FixedTrig(ctx, 2, a);
            if (angle == kFixedTrigNone || t == kFixedTrigNone) continue;
            d = DirectionSet{t, si, co};
        } else {
            // d refers to the shared direction of this axis, which a turned line may have changed,
            // so it is set again for each shifted line.
            d = DirectionSet{tan, sn, cs};
        }
        int y = sy, x = sx;
        if (s.axis == 0) y += k * searchStep;
        else x += k * searchStep;
        // A row cut by the image border is read with those of its lines that lie inside.
        if (y < 1 || x < 1 || y >= ctx.Geometry.ImageHeight - 1 || x >= ctx.Geometry.ImageWidth - 1) continue;
        inside = true;
        if (Pdf417SampleLine(ctx, s.axis, sense, y, x, extent, 1) <= 8) continue;
        s.lineSide = fromStopSide ? -1 : 1;
        Pdf417LineCodeword& r0 = st.Line[0];
        // The marker is not decoded but entered as record 0, one column beyond the indicator on
        // its side. The line begins half a pattern before the row's point, which therefore lies at
        // pattern / 2 on it.
        r0 = Pdf417LineCodeword{};
        r0.code = fromStopSide ? kCodeStop : kCodeStart;
        r0.column = fromStopSide ? s.columns + 1 : -2;
        r0.cluster = static_cast<int8_t>(row % 3);
        r0.width = static_cast<int16_t>(pattern);
        r0.position = pattern / 2;
        if (Pdf417ReadLine(ctx, 1, -1) < 2) continue;
        Pdf417RereadWeakLine(ctx, 1, -1);
        int li = -1, ri = -1;
        const int placed = Pdf417AssignLine(ctx, 0, row, li, ri);
        const int c = placed + (li >= 0) + (ri >= 0);
        // Starting from -1, the first line read becomes the best even if it placed nothing. After
        // that an equal count is no improvement, and four read lines without one end the row.
        if (c > bestCount) {
            bestCount = c;
            sinceBetter = 0;
            // A line that met both indicators of the row spans its full width, so its direction is
            // kept for the row. Grade 32 marks it as steady for the later gap rescans.
            if (li >= 0 && ri >= 0) {
                Pdf417RowDir& rd = st.RowDirection[row];
                rd.tan = d.Tan;
                rd.sin = d.Sin;
                rd.cos = d.Cos;
                rd.grade = 32;
            }
            // Coverage is in 1/128 of the columns. With 10 columns, 9 placed give 115 and end the
            // search; 8 give 102, which is enough only when dataShare is below 102.
            const int coverage = placed * 128 / s.columns;
            if (coverage > 114 || (coverage > 101 && s.dataShare < 102)) break;
        } else if (++sinceBetter >= 4) {
            break;
        }
    }
    if (!inside) return 0;
    // The vote uses the candidates of every line assigned above, not just those of the best line.
    st.FilledCells += Pdf417VoteLine(ctx, row);
    return 1;
}

}  // namespace

// Searches from the middle row outwards and returns an index into the row tables, or -1 when there
// are no rows or none has an indicator.
int Pdf417BestStartRow(EngineContext& ctx) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    const Pdf417State& st = w.Pdf;
    const int rows = std::min(s.rows, kPdf417MaxRows - std::max(0, s.firstRow));
    if (rows <= 0) return -1;
    // An indicator on the side where the candidate was found weighs 2, the other 1.
    const int foundSide = s.fromStop ? kSideRight : kSideLeft;
    int best = -1, bestStatus = -1, bestWeight = 0;
    const int m = rows / 2;
    for (int k = 0; k < 2 * rows; ++k) {
        const int r = k % 2 ? m - (k + 1) / 2 : m + k / 2;  // m, m - 1, m + 1, m - 2, ...
        if (r < 0 || r >= rows) continue;
        const int row = std::max(0, s.firstRow) + r;
        int weight = 0;
        for (int side = 0; side < 2; ++side)
            if (st.RowIndicators[side][row].value >= 0) weight += side == foundSide ? 2 : 1;
        const int status = st.RowStats[row].status;
        // A later row must have strictly more indicator weight and no lower status. Equal weight
        // does not displace the earlier row, even with a higher status, so rows near the middle
        // are favoured.
        if (status >= bestStatus && weight > bestWeight) {
            best = row, bestStatus = status, bestWeight = weight;
            if (status == 200) return row;
        }
    }
    return best;
}

// Scans from firstRow to lastRow inclusive, downwards in number if lastRow is smaller. Returns 2
// when correction succeeded, 0 when the symbol has no dimensions or the work was stopped, and 1
// otherwise, including when a row could not be scanned and ended the pass early.
int Pdf417ScanRows(EngineContext& ctx, int firstRow, int lastRow) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    if (s.columns <= 0 || s.rows <= 0) return 0;
    s.rowStep = lastRow >= firstRow ? 1 : -1;
    int leftCount = 0, rightCount = 0;
    for (int r = 0; r < s.rows && r < kPdf417MaxRows; ++r) {
        leftCount += st.RowIndicators[kSideLeft][r].value >= 0;
        rightCount += st.RowIndicators[kSideRight][r].value >= 0;
    }
    // A refitted start edge decides for the start side, else a refitted stop edge for the stop
    // side. With neither, the side with more row indicators is used, and a tie goes to the start
    // side.
    const bool fromStopSide = !st.EdgesRefitted[0] && (st.EdgesRefitted[1] || rightCount > leftCount);
    for (int row = firstRow;; row += s.rowStep) {
        if (row < 0 || row >= kPdf417MaxRows || row > s.rows - 1) break;
        if (!ScanOneRow(ctx, row, fromStopSide, 9)) return 1;
        Pdf417CorrectionSchedule& sc = st.Schedule;
        if (sc.enabled && st.FilledCells >= sc.cellTarget) {
            // Correction runs only on even counts, so after a failure the next row that meets the
            // target is passed over and more cells can arrive. Counting from 0 it is tried at 0,
            // 2, 4 and 6, then switched off.
            if (sc.failures % 2 == 0 && Pdf417CorrectErrors(ctx, s)) return 2;
            ++sc.failures;
            // From here the target leaves two thirds of the erasure budget open: 300 codewords and
            // a budget of 60 give 260 cells.
            if (sc.failures == 2) sc.cellTarget = s.totalCodewords - (2 * s.erasureBudget) / 3;
            if (sc.failures > 6) sc.enabled = 0;
        }
        if (row == lastRow) break;
        if (ctx.Trace.StopWord) return 0;
    }
    return 1;
}

// Return values are those of the row scan, and the correction schedule carries on with the
// failures already counted there.
int Pdf417RescanMissing(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    int empty = 0;
    Pdf417CountErasures(ctx, empty);
    for (int row = 0; row < s.rows && row < kPdf417MaxRows; ++row) {
        const Pdf417RowStat& rs = st.RowStats[row];
        // Complete rows too when a cell holds a value only a row-indicator line has read.
        bool unconfirmed = false;
        for (int c = 0; c < s.columns; ++c) unconfirmed = unconfirmed || w.Matrix[row][c].readings == 0;
        if (rs.status >= 100 && !unconfirmed) continue;
        // Both sides, more positions across the row than the first scan.
        for (int side = 0; side < 2; ++side) {
            // The second side is read only if the first left cells empty. A row that cannot be
            // scanned ends just its own attempts; the loop still goes on to the next row.
            if (!ScanOneRow(ctx, row, side == 1, 10)) break;
            int rowEmpty = 0;
            for (int c = 0; c < s.columns; ++c) rowEmpty += w.Matrix[row][c].value < 0;
            if (rowEmpty == 0) break;
        }
        Pdf417CorrectionSchedule& sc = st.Schedule;
        if (sc.enabled && st.FilledCells >= sc.cellTarget) {
            if (sc.failures % 2 == 0 && Pdf417CorrectErrors(ctx, s)) return 2;
            ++sc.failures;
            if (sc.failures == 2) sc.cellTarget = s.totalCodewords - (2 * s.erasureBudget) / 3;
            if (sc.failures > 6) sc.enabled = 0;
        }
        if (ctx.Trace.StopWord) return 0;
    }
    return 1;
}

}  // namespace vistrel
