#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/stacked/ecc/pdf417_correction.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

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

int Pdf417AssignLine(EngineContext& ctx, int fromIndicator, int row, int& leftIndex, int& rightIndex,
                     int windowColumn, int windowSize) {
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
    int expectCol = fromIndicator ? m.column + dir : (fromStop ? s.columns : -1);
    int expectIndex = m.elementIndex + (m.code == kCodeStop ? 9 : 8);
    int expectPos = m.position + m.width;
    int lastWidth = m.width;
    const int cluster = m.cluster >= 0 ? m.cluster : row % 3;
    int placed = 0, foreign = 0;
    for (int i = 1; i < n; ++i) {
        const Pdf417LineCodeword& r = list[i];
        if (r.code >= kCodeStart) break;
        if (r.cluster != cluster) {
            if (++foreign >= 2) break;
            continue;
        }
        foreign = 0;
        int col = expectCol;
        if (r.elementIndex != expectIndex) {
            int found = -1;
            for (int j = 1; j <= 4 && found < 0; ++j) {
                const bool byIndex = std::abs(r.elementIndex - (expectIndex + 8 * j)) <= 2;
                const bool byPos = lastWidth > 0 && std::abs(r.position - (expectPos + j * lastWidth)) <= lastWidth / 10;
                if (r.column == expectCol + j * dir && (byIndex || byPos)) found = j;
            }
            if (found > 0) {
                col = r.column;
            } else {
                int run = 1;
                for (int k = i + 1; k < n && list[k].code < kCodeStart && list[k].column == list[k - 1].column + dir; ++k)
                    ++run;
                if (run < 5) break;
                col = r.column;
            }
        }
        expectCol = col + dir;
        expectIndex = r.elementIndex + 8;
        expectPos = r.position + r.width;
        lastWidth = r.width;
        if (col == -1 || col == s.columns) {
            const int side = col == -1 ? kSideLeft : kSideRight;
            // An indicator that is not this row's (a misread, or a line that left the row)
            // would misplace the row's later lines.
            if (r.code != Pdf417ExpectedIndicator(s, row, side)) continue;
            const bool nearSide = (side == kSideLeft) != fromStop;
            Pdf417StoreIndicator(ctx, side, row, r, nearSide);
            (side == kSideLeft ? leftIndex : rightIndex) = i;
            continue;
        }
        if (col < 0 || col >= s.columns || col >= kPdf417MaxColumns || r.quality < 0) continue;
        const bool before = i > 1 && list[i - 1].column == col - dir && list[i - 1].cluster == cluster;
        const bool after = i + 1 < n && list[i + 1].column == col + dir && list[i + 1].cluster == cluster;
        AddCandidate(st, col, r, !(before && after));
        // The window counts from the line's side: columns windowColumn onwards in its sense.
        const int intoWindow = (col - windowColumn) * dir;
        if (windowColumn < 0 || (intoWindow >= 0 && intoWindow < windowSize)) ++placed;
    }
    return placed;
}

int Pdf417AssignLine(EngineContext& ctx, int fromIndicator, int row, int& leftIndex, int& rightIndex) {
    return Pdf417AssignLine(ctx, fromIndicator, row, leftIndex, rightIndex, -1, 0);
}

int Pdf417VoteLine(EngineContext& ctx, int row) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417State& st = w.Pdf;
    int changed = 0;
    for (int col = 0; col < kPdf417MaxColumns; ++col) {
        const int n = st.CandidateCount[col];
        if (n == 0) continue;
        const Pdf417ColumnCandidate* c = st.Candidates[col];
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
        if (cell.value >= 0 && cell.value != k.value) {
            if ((nC > 1 || nK < 2) && nC < nK) {
                replace = !(q > qK || (q == qK && k.errorScore >= cell.errorScore));
            } else if ((nC > 1 || nK < 2) && nC >= nK && qK - q < 2) {
                const bool unless = (cell.tentative == 1 && k.tentative == 0 && qK >= q - 1) ||
                                    (qK - q == 1 && k.tentative == cell.tentative) ||
                                    (qK == q && k.tentative == cell.tentative && k.errorScore < cell.errorScore);
                replace = unless;
            } else if (nC <= 1 && nK >= 2) {
                replace = !(qK < q - 1 && cell.tentative == 0);
            }
        }
        if (cell.value == k.value) {
            cell.quality = std::max(cell.quality, k.quality);
            cell.errorScore = std::min(cell.errorScore, k.errorScore);
            if (cell.tentative == 1) cell.tentative = k.tentative;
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

int Pdf417CountFilledCells(EngineContext& ctx) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int n = 0;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r)
        for (int c = 0; c < std::min(s.columns, kPdf417MaxColumns); ++c)
            if (ctx.Stacked.Matrix[r][c].value >= 0) ++n;
    return n;
}

namespace {

// A row line: its two ends in reading order (near, far), pixels.
struct RowLine {
    int y[2] = {}, x[2] = {};
};

// Moves both ends of a line across the rows (y for axis 0, x for axis 1) by their offsets.
RowLine Shifted(const RowLine& base, int axis, const int* offset) {
    RowLine l = base;
    for (int k = 0; k < 2; ++k) (axis == 0 ? l.y[k] : l.x[k]) += offset[k];
    return l;
}

// The major (along the rows) and minor (across) extents of a line.
void Extents(const RowLine& l, int axis, int& major, int& minor) {
    const int dy = l.y[1] - l.y[0], dx = l.x[1] - l.x[0];
    major = axis == 0 ? dx : dy;
    minor = axis == 0 ? dy : dx;
}

// The direction of the line between its ends; false when the trigonometry table has none.
bool SetLineDirection(EngineContext& ctx, int axis, const RowLine& l, DirectionSet& d) {
    int major = 0, minor = 0;
    Extents(l, axis, major, minor);
    if (major == 0) return false;
    const int tan = static_cast<int>(int64_t{minor} * 1024 / major);
    const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
    if (sn == kFixedTrigNone || cs == kFixedTrigNone) return false;
    d = DirectionSet{tan, sn, cs};
    return true;
}

// The offset of the far end that turns a line by `tenths` of a degree about its near end;
// false when the turned direction lies outside the trigonometry table.
bool TurnedFarEnd(EngineContext& ctx, int axis, const RowLine& l, int tenths, int& farShift) {
    int major = 0, minor = 0;
    Extents(l, axis, major, minor);
    if (major == 0) return false;
    const int tan = static_cast<int>(int64_t{minor} * 1024 / major);
    const int angle = FixedTrig(ctx, 3, tan);
    if (angle == kFixedTrigNone) return false;
    const int turned = FixedTrig(ctx, 0, angle + tenths);
    if (turned == kFixedTrigNone) return false;
    farShift = static_cast<int>(int64_t{major} * turned / 1024) - minor;
    return true;
}

bool SameEnds(const RowLine& a, const Pdf417LineMemoEntry& m) {
    return a.y[0] == m.y[0] && a.x[0] == m.x[0] && a.y[1] == m.y[1] && a.x[1] == m.x[1];
}

// Reads the line (ends already inside the image) into the row's candidates and fills its memo
// entry; the direction set of the axis must be the line's.
void ReadRowLine(EngineContext& ctx, int row, bool fromStopSide, int pattern, const RowLine& l,
                 Pdf417LineMemoEntry& e) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    int major = 0, minor = 0;
    Extents(l, s.axis, major, minor);
    e.empty = 1;
    if (Pdf417SampleLine(ctx, s.axis, major > 0 ? 1 : -1, l.y[0], l.x[0], std::abs(major) + 2, 1) <= 8) return;
    s.lineSide = fromStopSide ? -1 : 1;
    Pdf417LineCodeword& r0 = st.Line[0];
    r0 = Pdf417LineCodeword{};
    r0.code = fromStopSide ? kCodeStop : kCodeStart;
    r0.column = fromStopSide ? s.columns + 1 : -2;
    r0.cluster = static_cast<int8_t>(row % 3);
    r0.width = static_cast<int16_t>(pattern);
    r0.position = pattern / 2;
    if (Pdf417ReadLine(ctx, 1, -1) < 2) return;
    e.empty = 0;
    Pdf417RereadWeakLine(ctx, 1, -1);
    int li = -1, ri = -1;
    e.placed = Pdf417AssignLine(ctx, 0, row, li, ri);
    e.count = e.placed + (li >= 0) + (ri >= 0);
    e.coverage = e.placed * 128 / s.columns;
    e.bothIndicators = li >= 0 && ri >= 0;
    e.drift = 0;
    if (!e.bothIndicators) {
        Pdf417RunStats stats;
        Pdf417LineRunStats(ctx, 0, stats, st.Line, st.LineCount);
        int index = -1;
        e.drift = Pdf417LineRowDrift(ctx, stats, row, row % 3, index);
    }
}

// The two points (y, x by side) a row's first line runs between, when the row before it
// carried its line on to this row.
struct RowPoints {
    bool known = false;
    int p[2][2] = {};
};

// Reads one row with lines from one side, starting between the row's two points (those the
// row before carried on, else its indicators or the fitted edges at its place) with the
// markers half a pattern width in.
// The lines search across the row: a line that left the row at one end has that end moved
// back, others are shifted alternately to either side of the first, or turned by a degree
// where a shift would not move them a pixel. Returns 0 when a line's direction lies outside
// the trigonometry table, -1 when no line of the row lies inside the image, else 1. With
// `carry`, the row's points come from it when known, and it is given the next row's (rowStep
// on): this row's points, or its best line's when that read both indicators over more than
// 95 / 128 of the columns, moved along the edges by a row.
int ScanOneRow(EngineContext& ctx, int row, bool fromStopSide, RowPoints* carry = nullptr) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    const int nearSide = fromStopSide ? kSideRight : kSideLeft;
    std::fill(st.CandidateCount, st.CandidateCount + kPdf417MaxColumns, 0);
    st.LineMemo.count = 0;
    int p[2][2];
    bool interpolated[2];
    const bool useCarry = carry && carry->known;
    for (int side = 0; side < 2; ++side) {
        const RapRowEntry& e = st.RowIndicators[side][row];
        interpolated[side] = e.value < 0 || useCarry;
        if (useCarry) {
            p[side][0] = carry->p[side][0];
            p[side][1] = carry->p[side][1];
        } else if (e.value >= 0) {
            p[side][0] = e.y;
            p[side][1] = e.x;
        } else {
            Pdf417RowPoint(ctx, side, row, p[side][0], p[side][1]);
        }
    }
    DirectionSet& d = AxisDirection(ctx, s.axis);
    // The first line between the row's points, moved outwards by half a pattern at each end.
    RowLine base;
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? nearSide : 1 - nearSide;
        base.y[k] = p[side][0];
        base.x[k] = p[side][1];
    }
    {
        int major = 0, minor = 0;
        Extents(base, s.axis, major, minor);
        if (major == 0) return 1;  // no extent along the rows: nothing to read here
        if (!SetLineDirection(ctx, s.axis, base, d)) return 0;
        const int sense = major > 0 ? 1 : -1;
        const int halfNear = (fromStopSide ? s.stopWidth : s.startWidth) / 32;
        const int halfFar = (fromStopSide ? s.startWidth : s.stopWidth) / 32;
        Pdf417PointAlongLine(ctx, s.axis, -sense, base.y[0], base.x[0], halfNear, 1, base.y[0], base.x[0]);
        Pdf417PointAlongLine(ctx, s.axis, sense, base.y[1], base.x[1], halfFar + 2, 1, base.y[1], base.x[1]);
    }
    const int pattern = fromStopSide ? s.stopWidth : s.startWidth;
    const int pitchOf[2] = {s.leftRowPitch, s.rightRowPitch};  // by side, 1/32 pixel per row
    const int searchStep = std::max(1, std::abs(pitchOf[nearSide]) / 128);  // a quarter row
    // The last row's best line placed its ends this far across their points; ends placed by
    // the edges (no indicator) start there too.
    int centre[2];
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? nearSide : 1 - nearSide;
        centre[k] = interpolated[side] ? st.RowScanOffsets[side] : 0;
    }
    constexpr int kShiftOrder[5] = {0, 1, -1, 2, -2};
    int position = 0;           // into kShiftOrder around the centre line
    bool closed[2] = {};        // the search's + and - sides
    int previous[2] = {0, 0};   // offsets of the line read last
    bool havePrevious = false;
    int bestCount = -1, bestOffsets[2] = {0, 0}, sinceBetter = 0;
    Pdf417LineMemoEntry bestLine;
    bool inside = false;
    for (int lineNo = 0; lineNo < 10; ++lineNo) {
        while (position < 5 && kShiftOrder[position] != 0 && closed[kShiftOrder[position] < 0]) ++position;
        if (position >= 5) break;
        const int shift = kShiftOrder[position];
        const int searchSide = shift < 0;
        int offset[2] = {centre[0] + shift * searchStep, centre[1] + shift * searchStep};
        if (havePrevious && shift != 0 && std::abs(offset[0] - previous[0]) <= 1 &&
            std::abs(offset[1] - previous[1]) <= 1) {
            // A shift that would not move the line a pixel: turn the last line instead.
            int farShift = 0;
            if (!TurnedFarEnd(ctx, s.axis, Shifted(base, s.axis, previous), shift > 0 ? 10 : -10, farShift)) return 0;
            offset[0] = previous[0];
            offset[1] = previous[1] + farShift;
        }
        ++position;
        const RowLine l = Shifted(base, s.axis, offset);
        if (!SetLineDirection(ctx, s.axis, l, d)) return 0;
        previous[0] = offset[0], previous[1] = offset[1];
        havePrevious = true;
        // A row cut by the image border is read with those of its lines that start inside.
        if (l.y[0] < 1 || l.x[0] < 1 || l.y[0] >= ctx.Geometry.ImageHeight - 1 || l.x[0] >= ctx.Geometry.ImageWidth - 1) {
            if (shift != 0) closed[searchSide] = true;
            continue;
        }
        inside = true;
        Pdf417LineMemoEntry e;
        const Pdf417LineMemoEntry* seen = nullptr;
        for (int i = 0; i < st.LineMemo.count; ++i)
            if (SameEnds(l, st.LineMemo.entries[i])) seen = &st.LineMemo.entries[i];
        if (seen) {
            e = *seen;
        } else {
            ReadRowLine(ctx, row, fromStopSide, pattern, l, e);
            for (int k = 0; k < 2; ++k) e.y[k] = l.y[k], e.x[k] = l.x[k];
            e.tan = d.Tan, e.sin = d.Sin, e.cos = d.Cos;
            if (st.LineMemo.count < kPdf417LineMemo) st.LineMemo.entries[st.LineMemo.count++] = e;
        }
        if (e.empty) {
            if (shift != 0) closed[searchSide] = true;
            ++sinceBetter;
            if (sinceBetter >= 4) break;
            continue;
        }
        if (e.count > bestCount) {
            bestCount = e.count;
            bestLine = e;
            bestOffsets[0] = offset[0], bestOffsets[1] = offset[1];
            sinceBetter = 0;
            if (e.bothIndicators) {
                Pdf417RowDir& rd = st.RowDirection[row];
                rd.tan = e.tan, rd.sin = e.sin, rd.cos = e.cos;
                rd.grade = 32;
            }
            if (e.coverage > 114 || (e.coverage > 101 && s.dataShare < 102) ||
                (e.coverage >= 76 && st.EdgesRefitted[0] && st.EdgesRefitted[1]))
                break;
        } else if (++sinceBetter >= 4) {
            break;
        }
        if (e.bothIndicators) {
            if (sinceBetter >= 3 || (e.coverage > 101 && s.dataShare < 102)) break;
            // Search again around this line.
            centre[0] = offset[0], centre[1] = offset[1];
            position = 1;
            closed[0] = closed[1] = false;
            continue;
        }
        const int rows = std::abs(e.drift) / 10, end = std::abs(e.drift) % 10;
        if (rows > 0) {
            // Move the drifted end (end 1 the start side, 2 the stop side, 0 both) back by
            // three quarters of a row pitch per row and search again from there.
            const int dRows = e.drift > 0 ? rows : -rows;
            for (int k = 0; k < 2; ++k) {
                const int side = k == 0 ? nearSide : 1 - nearSide;
                if (end != 0 && end != side + 1) continue;
                const int pitch = pitchOf[side] != 0 ? pitchOf[side] : pitchOf[1 - side];
                int move = static_cast<int>(int64_t{dRows} * pitch * 3 / 128);
                if (move == 0 && pitch != 0) move = (dRows > 0) == (pitch > 0) ? 1 : -1;
                offset[k] += move;
            }
            centre[0] = offset[0], centre[1] = offset[1];
            position = 0;
            closed[0] = closed[1] = false;
        }
    }
    if (!inside) return -1;
    if (carry) {
        // The next row's points: one row on along each edge.
        const bool fromBest = bestCount > 0 && bestLine.bothIndicators && bestLine.coverage > 95;
        const int next = row + s.rowStep;
        carry->known = true;
        for (int side = 0; side < 2; ++side) {
            int y0, x0, y1, x1;
            Pdf417RowPoint(ctx, side, row, y0, x0);
            Pdf417RowPoint(ctx, side, next, y1, x1);
            const int k = side == nearSide ? 0 : 1;
            carry->p[side][0] = p[side][0] + y1 - y0 + (fromBest && s.axis == 0 ? bestOffsets[k] : 0);
            carry->p[side][1] = p[side][1] + x1 - x0 + (fromBest && s.axis != 0 ? bestOffsets[k] : 0);
        }
        if (fromBest) bestOffsets[0] = bestOffsets[1] = 0;
    }
    if (bestCount > 0) {
        for (int k = 0; k < 2; ++k) st.RowScanOffsets[k == 0 ? nearSide : 1 - nearSide] = bestOffsets[k];
        Pdf417RowDir& rd = st.RowDirection[row];
        if (rd.grade < bestCount && rd.grade < 32) {
            rd.tan = bestLine.tan, rd.sin = bestLine.sin, rd.cos = bestLine.cos;
            rd.grade = static_cast<uint8_t>(std::min(31, bestCount));
        }
    }
    st.FilledCells += Pdf417VoteLine(ctx, row);
    return 1;
}

}  // namespace

int Pdf417ScheduledCorrection(EngineContext& ctx, int filled) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417CorrectionSchedule& sc = w.Pdf.Schedule;
    if (!sc.enabled || filled < sc.cellTarget) return 0;
    if (sc.failures % 2 == 0 && Pdf417CorrectErrors(ctx, s)) return 1;
    ++sc.failures;
    if (sc.failures == 2) sc.cellTarget = s.totalCodewords - (2 * s.erasureBudget) / 3;
    if (sc.failures > 6) sc.enabled = 0;
    return 0;
}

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
        if (status >= bestStatus && weight > bestWeight) {
            best = row, bestStatus = status, bestWeight = weight;
            if (status == 200) return row;
        }
    }
    return best;
}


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
    const bool fromStopSide = !st.EdgesRefitted[0] && (st.EdgesRefitted[1] || rightCount > leftCount);
    st.RowScanOffsets[0] = st.RowScanOffsets[1] = 0;
    RowPoints carry;  // each row's line carried on to the next
    for (int row = firstRow;; row += s.rowStep) {
        if (row < 0 || row >= kPdf417MaxRows || row > s.rows - 1) break;
        const int scanned = ScanOneRow(ctx, row, fromStopSide, &carry);
        if (scanned == 0) return 0;
        if (scanned < 0) return 1;
        if (Pdf417ScheduledCorrection(ctx, st.FilledCells)) return 2;
        if (row == lastRow) break;
        if (ctx.Trace.StopWord) return 0;
    }
    return 1;
}

int Pdf417RescanIncompleteRows(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    int empty = 0;
    Pdf417CountErasures(ctx, empty);
    for (int row = std::max(0, s.firstRow); row < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++row) {
        if (st.RowStats[row].status >= 100) continue;
        for (const bool fromStopSide : {false, true}) {
            st.RowScanOffsets[0] = st.RowScanOffsets[1] = 0;
            if (ScanOneRow(ctx, row, fromStopSide) == 0) return 0;
            bool complete = true;
            for (int c = 0; c < s.columns; ++c) complete = complete && w.Matrix[row][c].value >= 0;
            if (complete) break;
        }
        if (ctx.Trace.StopWord) return 0;
    }
    return 1;
}

}  // namespace vistrel
