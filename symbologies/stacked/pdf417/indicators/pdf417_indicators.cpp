/*
 * Steps short lines across the rows of a PDF417 symbol, reads the row indicators beside its start
 * and stop patterns, and turns them into row count, column count and error correction level. Each
 * line passes from the sampled codewords in the work area into the reading list and the row
 * tables, then through the rate check, which may change the step, and through a vote over the
 * whole list. Once the vote settles and no wide gap of unread rows remains, or the lines run out,
 * the winning values become the symbol's dimensions. The functions that predict, check and orient
 * indicators depend on those dimensions or tables, so they belong after the reading stage.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/stacked/pdf417/indicators/pdf417_indicator_rates.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// Readings carry these codes, not the kSideLeft and kSideRight values that index the tables. The
// rate check compares against 4 and 5 directly, so both places must change together.
constexpr int kSideLeftReading = 4;
constexpr int kSideRightReading = 5;

// Stores the symbol value carried by an indicator; returns value / 30.
int DecodeIndicator(int cluster, int value, bool right, Pdf417IndicatorReading& r) {
    // An indicator is 30 * (row / 3) plus a symbol value below 30. 128 splits into 8 here and the
    // group 4 that is returned.
    const int16_t v = static_cast<int16_t>(value % 30);
    constexpr int kLeft[3] = {0, 1, 2}, kRight[3] = {2, 0, 1};  // 0 rows, 1 level, 2 columns
    // The cluster picks the one field that is written, and it indexes a table of three, so callers
    // must have ruled out a negative cluster.
    const int which = right ? kRight[cluster] : kLeft[cluster];
    if (which == 0) r.rowsValue = v;
    else if (which == 1) r.ecValue = v;
    else r.columnsValue = v;
    return value / 30;
}

// Records the indicators and the data codewords of the line last read. The scratch form
// (scratch given, room for 2) only collects the line's readings there, leaving the list, the
// tables and the cells as they are; scratchCount tells how many.
int RecordIndicators(EngineContext& ctx, int step, Pdf417IndicatorReading* scratch = nullptr,
                     int* scratchCount = nullptr) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417State& st = w.Pdf;
    Pdf417Symbol& s = w.Symbol;
    // Set before the early returns, so a rejected line reports no scratch readings.
    if (scratchCount) *scratchCount = 0;
    const Pdf417LineCodeword* list = st.Line;
    const int n = st.LineCount;
    if (n < 2) return 0;
    const Pdf417LineCodeword& m = list[0];
    if (m.code != kCodeStart && m.code != kCodeStop) return 0;
    const bool fromStop = m.code == kCodeStop;
    // A start pattern has 8 elements and a stop pattern 9. The indicator must follow at exactly
    // that distance, otherwise something was lost between them and the codeword cannot be taken
    // for an indicator.
    const int after = fromStop ? 9 : 8;
    const Pdf417LineCodeword& near = list[1];
    if (near.code > 928 || near.elementIndex != m.elementIndex + after) return 0;
    const int cluster = near.cluster;
    if (cluster < 0) return 0;
    // The indicator gives the group of three rows and the cluster gives the row within it: code
    // 128 in cluster 1 is 3 * 4 + 1 = row 13. Codes from 900 up give row 90 or more and are
    // refused, which keeps the row tables in range.
    const int row = 3 * (near.code / 30) + cluster;
    if (row > 89) return 0;
    int added = 0;
    // Runs at most twice per line, for the near and the far indicator, which is why scratch needs
    // room for two. It returns false when the list is full, and the caller then gives up with -1.
    auto reading = [&](const Pdf417LineCodeword& r, bool right, bool nearSide) {
        if (!scratch && st.ReadingCount >= kPdf417MaxReadings) return false;
        Pdf417IndicatorReading& rd = scratch ? scratch[added] : st.Readings[st.ReadingCount];
        rd = Pdf417IndicatorReading{};
        rd.side = right ? kSideRightReading : kSideLeftReading;
        rd.group = static_cast<int16_t>(DecodeIndicator(cluster, r.code, right, rd));
        rd.index = static_cast<uint8_t>(&r - list);
        rd.row = static_cast<int8_t>(row);
        // The step is stored in 8 bits, so it is held to -127..127 rather than wrapping to the
        // other sign.
        rd.step = static_cast<int8_t>(std::clamp(step, -127, 127));
        rd.quality = static_cast<uint8_t>(std::max<int>(0, r.quality));
        ++added;
        if (scratch) {
            *scratchCount = added;
            return true;
        }
        ++st.ReadingCount;
        // Counts what was read in the row and stops at 255 instead of wrapping to 0.
        st.RowStats[row].status = static_cast<uint8_t>(std::min(255, st.RowStats[row].status + 1));
        Pdf417StoreIndicator(ctx, right ? kSideRight : kSideLeft, row, r, nearSide);
        const DirectionSet& d = AxisDirection(ctx, s.axis);
        Pdf417RowDir& rd2 = st.RowDirection[row];
        // A row whose direction has reached grade 32 keeps it; below that the general axis
        // direction is written in.
        if (rd2.grade < 32) {
            rd2.tan = d.Tan;
            rd2.sin = d.Sin;
            rd2.cos = d.Cos;
        }
        return true;
    };
    if (!reading(near, fromStop, true)) return -1;
    int col = 0;
    // From the stop pattern the codewords arrive last column first. With 6 known columns the first
    // one after the indicator goes to cell 5, the next to cell 4.
    const bool down = fromStop && s.columns > 0;
    int prevIndex = near.elementIndex;
    for (int i = 2; i < n; ++i) {
        const Pdf417LineCodeword& r = list[i];
        if (r.code == kCodeStart || r.code == kCodeStop) break;
        // A codeword followed at exactly 8 elements by the opposite marker is the far indicator.
        // This works even while the number of columns is unknown.
        const bool beforeClose = i + 1 < n && (list[i + 1].code == kCodeStop || list[i + 1].code == kCodeStart) &&
                                 (list[i + 1].code == kCodeStop) != fromStop &&
                                 list[i + 1].elementIndex == r.elementIndex + 8;
        if (beforeClose && r.cluster == cluster) {
            if (!reading(r, !fromStop, false)) return -1;
            // 100 marks a row that one line crossed from indicator to indicator.
            if (!scratch) st.RowStats[row].status = 100;
            break;
        }
        // Codewords of one row share a cluster, so another cluster means the line has slipped into
        // a neighbouring row and the rest must not be stored here.
        if (r.cluster != cluster) break;
        // Each codeword has 8 elements, so a distance of 16 means one codeword was missed and 24
        // means two. Exact distances are tried first, then 14..18 and 21..27 for lines where
        // elements merged or split.
        const int delta = r.elementIndex - prevIndex;
        int skip = -1;
        if (delta == 8) skip = 0;
        else if (delta == 16) skip = 1;
        else if (delta == 24) skip = 2;
        else if (std::abs(delta - 16) <= 2) skip = 1;
        else if (std::abs(delta - 24) <= 3) skip = 2;
        // An inexact distance needs the measured column to agree. At a distance of 17, one
        // codeword is assumed missing and the column must differ by exactly 2 from the previous
        // one.
        if (skip > 0 && delta != 8 * (skip + 1)) {
            const int expect = list[i - 1].column + (skip + 1) * (r.column > list[i - 1].column ? 1 : -1);
            if (r.column != expect) skip = -1;
        }
        if (skip < 0) {
            // When the distance fits nothing, a next codeword exactly 8 elements on vouches for
            // this one. The gap then comes from the columns alone: from column 4 to 7, two were
            // missed.
            if (i + 1 < n && list[i + 1].elementIndex == r.elementIndex + 8) {
                const int dc = std::abs(r.column - list[i - 1].column) - 1;
                skip = std::max(0, dc);
            } else {
                break;
            }
        }
        col += skip;
        // Once all data columns are passed, the next codeword is the far indicator, even if the
        // closing marker was not read.
        if (s.columns > 0 && col == s.columns) {
            if (!reading(r, !fromStop, false)) return -1;
            if (!scratch) st.RowStats[row].status = 100;
            break;
        }
        const int cc = down ? s.columns - 1 - col : col;
        // The row is stored in cells 0..29; an index outside that range ends the line.
        if (cc < 0 || cc > 29) break;
        Pdf417Cell& cell = w.Matrix[row][cc];
        // An empty cell takes any codeword, and a weak one gives way to a better reading. The
        // value goes in with quality 0, so it stays open to replacement by a later line.
        if (!scratch && (cell.quality == 0 || (r.quality > 1 && cell.quality <= 1))) {
            cell.value = r.code;
            cell.quality = 0;
            cell.errorScore = 9999;
            cell.readings = 0;
        }
        if (!scratch) st.RowStats[row].status = static_cast<uint8_t>(std::min(255, st.RowStats[row].status + 1));
        ++col;
        prevIndex = r.elementIndex;
    }
    return added;
}

}  // namespace

// Adds the readings of a line's first pass that its second pass did not give. Each is compared
// only with the entries from `from` up to the count at entry, so rows 12 and 13 on the same side
// both stand. Only the list grows, not the row tables; -1 means it is full.
int Pdf417MergeReadings(Pdf417State& st, int from, const Pdf417IndicatorReading* extra, int extraCount) {
    const int recorded = st.ReadingCount;
    for (int k = 0; k < extraCount; ++k) {
        bool known = false;
        for (int i = from; i < recorded; ++i)
            known = known || (st.Readings[i].side == extra[k].side && st.Readings[i].row == extra[k].row);
        if (known) continue;
        if (st.ReadingCount >= kPdf417MaxReadings) return -1;
        st.Readings[st.ReadingCount++] = extra[k];
    }
    return st.ReadingCount;
}

namespace {

// Lines of the row-indicator stage: where they start and how long they are.
struct IndicatorLine {
    // Type 0 lines begin outside the marker and read it themselves. Type 1 lines begin in its
    // middle, and the marker entry is filled in for them.
    int type = 0;
    int sense = 1;
    int along = 0;   // start along the first line, 1/16 sample from its start point
    int length = 0;  // pixels
};

}  // namespace

// Votes separately on the row, level and column values over the whole list, including readings
// that failed the rate check. A winner needs more than minVotes; the others are stored as -1.
// Returns 1 when all three are known.
int Pdf417VoteRowIndicators(EngineContext& ctx, int minVotes) {
    Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int result[3] = {-1, -1, -1};
    for (int which = 0; which < 3; ++which) {
        int bestValue = -1, bestVotes = 0;
        for (int i = 0; i < st.ReadingCount; ++i) {
            const Pdf417IndicatorReading& a = st.Readings[i];
            const int v = which == 0 ? a.rowsValue : which == 1 ? a.ecValue : a.columnsValue;
            if (v < 0) continue;
            int votes = 0;
            bool seen = false;
            for (int j = 0; j < st.ReadingCount; ++j) {
                const Pdf417IndicatorReading& b = st.Readings[j];
                const int u = which == 0 ? b.rowsValue : which == 1 ? b.ecValue : b.columnsValue;
                if (u != v) continue;
                if (j < i) seen = true;
                // Good readings count double, so with minVotes 3 two of them suffice (4 votes),
                // and with minVotes 1 a single one does.
                votes += b.quality >= 3 ? 2 : 1;
            }
            if (seen) continue;
            // On a tie the value that was read first stays.
            if (votes > bestVotes) {
                bestVotes = votes;
                bestValue = v;
            }
        }
        if (bestVotes > minVotes) result[which] = bestValue;
    }
    st.Vote.rowsValue = static_cast<int16_t>(result[0]);
    st.Vote.ecValue = static_cast<int16_t>(result[1]);
    st.Vote.columnsValue = static_cast<int16_t>(result[2]);
    // The level value also holds the row count modulo 3, so without it neither the level nor the
    // number of rows can be worked out.
    if (result[1] < 0) return 0;
    // Only the most lenient vote may fall back on a column count known beforehand; 6 columns are
    // carried as 5.
    if (result[2] < 0 && minVotes == 1 && s.columns > 0) {
        st.Vote.columnsValue = static_cast<int16_t>(s.columns - 1);
        result[2] = s.columns - 1;
    }
    return result[0] >= 0 && result[2] >= 0 ? 1 : 0;
}

// Undoes the packing of the three values: 7 for rows, 8 for level and 5 for columns give level 8 /
// 3 = 2, 3 * 7 + 8 % 3 + 1 = 24 rows and 6 columns. Level values above 26 would mean a level over
// 8 and are refused.
int Pdf417SetDimensions(EngineContext& ctx) {
    Pdf417Symbol& s = ctx.Stacked.Symbol;
    const Pdf417IndicatorVote& v = ctx.Stacked.Pdf.Vote;
    const int r = v.rowsValue, e = v.ecValue, c = v.columnsValue;
    if (e < 0 || e / 3 > 8) {
        s.ecLevel = s.rawEcLevel = -1;
        return 0;
    }
    s.ecLevel = e / 3;
    s.rawEcLevel = e;
    // Rows and columns are both judged before returning, so a valid one is kept even when the
    // other fails.
    bool ok = true;
    const int rows = r >= 0 ? 3 * r + e % 3 + 1 : -1;
    if (rows >= 3 && rows <= 90) {
        s.rows = rows;
        s.rawRows = r;
    } else {
        s.rows = s.rawRows = -1;
        ok = false;
    }
    if (c >= 0 && c <= 29) {
        s.columns = c + 1;
        s.rawColumns = c;
    } else {
        s.columns = -1;
        ok = false;
    }
    if (!ok) return 0;
    // No symbol has fewer codewords than its check codewords and the length descriptor.
    if (s.rows * s.columns <= (2 << s.ecLevel)) return 0;
    // Every row has two indicators besides its data columns.
    s.cellsWithIndicators = s.rows * (s.columns + 2);
    s.totalCodewords = s.rows * s.columns;
    // Level 2 has 2 << 2 = 8 check codewords; two are held back, leaving 6.
    s.erasureBudget = (2 << s.ecLevel) - 2;
    // The part outside the erasure budget, in 1/128: with 144 codewords and a budget of 6, 138 *
    // 128 / 144 = 122.
    s.dataShare = ((s.totalCodewords - s.erasureBudget) << 7) / s.totalCodewords;
    if (s.dataShare == 0) s.dataShare = 128;
    return 1;
}

// The reverse of reading: for 24 rows, 6 columns and level 2, row 13 has group part 120, so the
// left indicator is 120 + 8 = 128 and the right one 120 + 7 = 127.
int Pdf417ExpectedIndicator(const Pdf417Symbol& s, int row, int side) {
    const int g = 30 * (row / 3);
    const int rv = (s.rows - 1) / 3, ev = 3 * s.ecLevel + (s.rows - 1) % 3, cv = s.columns - 1;
    const int left[3] = {g + rv, g + ev, g + cv}, right[3] = {g + cv, g + rv, g + ev};
    return side == kSideLeft ? left[row % 3] : right[row % 3];
}

int Pdf417RowFromIndicator(const Pdf417Symbol& s, int value, int cluster, int side) {
    // The symbol value each side carries in clusters 0, 3 and 6.
    const int left[3] = {s.rawRows, s.rawEcLevel, s.rawColumns}, right[3] = {s.rawColumns, s.rawRows, s.rawEcLevel};
    if (cluster < 0 || cluster > 2) return -1;
    // Taking off the symbol value leaves 30 * (row / 3), and a tenth of that is the first row of
    // the group. On the left, 128 in cluster 1 gives (128 - 8) / 10 + 1 = 13. The result is exact
    // only for an indicator of this symbol.
    return (value - (side == kSideLeft ? left[cluster] : right[cluster])) / 10 + cluster;
}

void Pdf417CheckRowIndicators(EngineContext& ctx) {
    Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    // Without full dimensions there is nothing to compare with, so the table is left alone.
    if (s.rows <= 0 || s.columns <= 0 || s.ecLevel < 0) return;
    for (int r = 0; r < std::min(s.rows, kPdf417MaxRows); ++r) {
        for (int side = kSideLeft; side <= kSideRight; ++side) {
            RapRowEntry& e = st.RowIndicators[side][r];
            if (e.value >= 0 && e.value != 999 && e.value != Pdf417ExpectedIndicator(s, r, side)) {
                // A contradicted indicator casts doubt on the row's direction too. Grade 0 lets
                // the next reading of the row set it again.
                e.value = -1;
                st.RowDirection[r].grade = 0;
            }
        }
    }
}

// Compares the positions of the lowest and highest rows found on one side, the left first, with
// the order the scan direction implies. Returns 1 for mirrored, 0 for not, and -1 when neither
// side has two different rows.
int Pdf417Orientation(EngineContext& ctx) {
    Pdf417State& st = ctx.Stacked.Pdf;
    Pdf417Symbol& s = ctx.Stacked.Symbol;
    for (int side = kSideLeft; side <= kSideRight; ++side) {
        int p = -1, q = -1;
        for (int r = 0; r < kPdf417MaxRows; ++r) {
            if (st.RowIndicators[side][r].value < 0) continue;
            if (p < 0) p = r;
            q = r;
        }
        if (p < 0 || p == q) continue;
        const RapRowEntry& a = st.RowIndicators[side][p];
        const RapRowEntry& b = st.RowIndicators[side][q];
        const bool l = s.axis == 0 ? a.y < b.y : a.x < b.x;
        const bool f0 = (s.axis == 0 && s.direction > 0) || (s.axis == 1 && s.direction <= 0);
        // With axis 0, direction 1 and a scan from the start pattern, f0 is true and f false. A
        // lower row at a smaller y makes l true, so the symbol is not mirrored.
        const bool f = f0 ? s.fromStop != 0 : s.fromStop == 0;
        s.mirrored = l == f ? 1 : 0;
        return s.mirrored;
    }
    return -1;
}

int Pdf417IndicatorGaps(EngineContext& ctx, int row, int& up, int& down) {
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417IndicatorVote& v = st.Vote;
    up = down = 0;
    // Takes the row count from the vote, since the symbol's dimensions are not set yet, so the
    // vote must have succeeded first.
    const int rows = std::min(3 * v.rowsValue + v.ecValue % 3 + 1, kPdf417MaxRows);
    for (int side = 0; side < 2; ++side) {
        int d = -1, e = -1;
        for (int r = 0; r < rows; ++r)
            if (st.RowIndicators[side][r].value >= 0) {
                if (d < 0) d = r;
                e = r;
            }
        if (d < 0) continue;
        // Rows still without an indicator far beyond the ones found: how far to jump there.
        if (d == e || 2 * (e - d) < d) up = std::max(up, row - d / 2);
        // With 24 rows, indicators on rows 16..18 and the latest row 18, the span of 2 is short
        // against both ends: up becomes 18 - 16 / 2 = 10 and down (24 - 18) / 2 = 3. Each jump
        // lands about halfway into the unread rows.
        if (d == e || 2 * (e - d) < rows - e) down = std::max(down, (rows - e) / 2 + e - row);
    }
    return up == 0 && down == 0 ? 1 : 0;
}

// Returns 1 when the dimensions were set, and 0 when no marker width is known, the reading list
// fills up or the votes do not suffice.
int Pdf417ReadRowIndicators(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    int known = 0, sumWidths = 0;
    if (s.startWidth > 0) sumWidths += s.startWidth, ++known;
    if (s.stopWidth > 0) sumWidths += s.stopWidth, ++known;
    if (!known) return 0;
    const int l = sumWidths / known;  // 1/16 sample
    st.ColumnsKnown = s.columns > 0;
    // Reading from both ends needs a known far end. A symbol known to have one or two columns is
    // narrow enough for one line across all of it.
    const bool twoSided = s.lineSpan >= 1 && s.columns != 1 && s.columns != 2;
    IndicatorLine lines[2];
    int nLines = 1;
    const bool markers = s.samplingMode >= 3;
    if (twoSided) {
        nLines = 2;
        if (!markers) {
            // Each line starts one marker width outside the symbol and is four widths long, which
            // takes in the marker and the indicator behind it. Dividing by 16 turns 1/16 samples
            // into pixels.
            lines[0] = {0, s.direction, -l, 4 * l / 16};
            lines[1] = {0, -s.direction, s.lineSpan + l, 4 * l / 16};
        } else {
            lines[0] = {1, s.direction, l / 2, 2 * l / 16};
            lines[1] = {1, -s.direction, s.lineSpan - l / 2, 2 * l / 16};
        }
    } else {
        int length = 0;
        {
            int sy = 0, sx = 0;
            const int extent = ScanLineEnds(ctx, s.axis, s.direction, s.startY, s.startX, ctx.Stacked.Pdf.LineRect,
                                            sy, sx);
            length = extent;
        }
        // A length over twice the known span is cut to one and a half times: a span of 1600 is 100
        // pixels, so 250 becomes 150.
        if (s.lineSpan > 0 && length > 2 * s.lineSpan / 16) length = 3 * s.lineSpan / 32;
        lines[0] = {0, s.direction, -l, length + l / 16};
    }
    const DirectionSet base = AxisDirection(ctx, s.axis);
    // Half the sum of the two pitches, divided by 16. The minimum of 1 keeps the lines moving.
    int stepPx = std::max(1, (s.leftRowPitch + s.rightRowPitch) / 32);
    // Per side (0 negative, 1 positive): the offset across the rows in pixels and the number
    // of steps taken, both grown by the step as it stands when the side moves on.
    int offset[2] = {0, 0}, steps[2] = {0, 0};
    bool runOff[2] = {false, false};
    int misses[2][2] = {};
    int lastStart[2][2][2] = {};
    bool haveLast[2][2] = {};
    int side = 0;
    int settledAt = -1;
    bool done = false;
    int jumpUp = 0, jumpDown = 0;  // in rows, from the last vote that settled
    Pdf417RateCheck rates;
    rates.first = st.ReadingCount;
    // The reading whose indicator each table entry holds, for the removal at the end.
    int16_t owner[2][kPdf417MaxRows];
    std::fill(&owner[0][0], &owner[0][0] + 2 * kPdf417MaxRows, int16_t{-1});
    // Step 0 lies on the first line; after it the two sides take turns, for at most 100 steps.
    for (int stepNo = 0; stepNo < 100 && !done; ++stepNo) {
        const int across = side == 0 ? -offset[0] : offset[1];
        const int signedStep = side == 0 ? -steps[0] : steps[1];
        bool lineRanOff[2] = {false, false};
        for (int li = 0; li < nLines; ++li) {
            // The line's start: along the first line, then across the rows.
            int y = 0, x = 0;
            Pdf417PointAlongLine(ctx, s.axis, s.direction, s.startY, s.startX, lines[li].along, 16, y, x);
            // Moving across the rows also shifts the start along the line by the slope, so it
            // keeps its place relative to the marker. Across 64 with Tan 128 shifts it by 8; the
            // 64-bit product cannot overflow.
            if (s.axis == 0) {
                y += across;
                x -= static_cast<int>(int64_t{across} * base.Tan / 1024);
            } else {
                x += across;
                y -= static_cast<int>(int64_t{across} * base.Tan / 1024);
            }
            int remaining = lines[li].length;
            const int slope = base.Tan;
            // A line that cannot be clipped into the image, or is clipped to the same start as the
            // last one on this side, would bring nothing new and counts as run off.
            if (!Pdf417ClipLineStart(ctx, s.axis, lines[li].sense, lines[li].length, slope, y, x, remaining) ||
                (haveLast[side][li] && lastStart[side][li][0] == y && lastStart[side][li][1] == x && across != 0)) {
                lineRanOff[li] = true;
                continue;
            }
            lastStart[side][li][0] = y;
            lastStart[side][li][1] = x;
            haveLast[side][li] = true;
            int got = 0;
            if (Pdf417SampleLine(ctx, s.axis, lines[li].sense, y, x, remaining, 1) > 12) {
                s.lineSense = lines[li].sense;
                s.lineSide = li == 0 ? 1 : -1;
                if (lines[li].type == 1) {
                    // The line began inside the marker, so its entry is supplied here;
                    // RecordIndicators refuses a line that does not begin with one. The first line
                    // meets the marker the scan came from, the second the opposite one.
                    Pdf417LineCodeword& r0 = st.Line[0];
                    const bool stopMarker = (li == 1) != (s.fromStop != 0);
                    r0 = Pdf417LineCodeword{};
                    r0.code = stopMarker ? kCodeStop : kCodeStart;
                    r0.column = stopMarker ? s.columns + 1 : -2;
                    r0.width = static_cast<int16_t>(stopMarker ? s.stopWidth : s.startWidth);
                    r0.position = l / 2;
                }
                Pdf417ReadLine(ctx, lines[li].type, -1);
                // A weak line read again records the readings of both its readings.
                Pdf417IndicatorReading first[2];
                int firstCount = 0;
                // Has to come before the second reading, so that what the first one found is still
                // there to merge.
                if (st.RereadWeakLines) RecordIndicators(ctx, signedStep, first, &firstCount);
                Pdf417RereadWeakLine(ctx, lines[li].type, -1);
                // Marks where this line's readings begin; the merge and the rate check both work
                // from here.
                const int before = st.ReadingCount;
                int r = RecordIndicators(ctx, signedStep);
                if (r < 0) return 0;
                // Noted before the merge, because merged readings write no table entry and so must
                // not own one.
                for (int i = before; i < st.ReadingCount; ++i)
                    owner[st.Readings[i].side == kSideRightReading][st.Readings[i].row] = static_cast<int16_t>(i);
                const int recorded = st.ReadingCount;
                if (Pdf417MergeReadings(st, before, first, firstCount) < 0) return 0;
                r += st.ReadingCount - recorded;
                // This may change stepPx for the steps that follow, until the vote has settled.
                Pdf417CheckReadingRates(st, rates, before, st.ReadingCount, stepPx);
                got = st.LineCount > 1 ? st.LineCount - 1 : 0;
                if (r > 0 && Pdf417VoteRowIndicators(ctx, 3)) {
                    if (settledAt < 0) settledAt = stepNo;
                    s.indicatorsSettled = 1;
                    rates.voteSettled = true;
                    const int latest = st.Readings[st.ReadingCount - 1].row;
                    if (Pdf417IndicatorGaps(ctx, latest, jumpUp, jumpDown)) {
                        done = true;
                        break;
                    }
                }
            }
            if (got) {
                misses[side][li] = 0;
            } else {
                ++misses[side][li];
                const bool edges = ctx.Profile.MeanAmplitude != 0;
                // With a mean amplitude of 0 an empty line counts as run off at once; otherwise it
                // takes five in a row, so a damaged stretch does not end the side.
                if (!edges || misses[side][li] >= 5) lineRanOff[li] = true;
            }
        }
        ++s.indicatorSteps;
        bool allOff = true;
        for (int li = 0; li < nLines; ++li) allOff = allOff && lineRanOff[li];
        // Step 0 belongs to both sides, so a failure there closes neither.
        if (allOff && stepNo > 0) runOff[side] = true;
        if (st.ReadingCount > 58) break;
        // After the first settled vote, at most nine more steps go into filling gaps.
        if (done || (settledAt >= 0 && stepNo - settledAt >= 9)) break;
        if (runOff[0] && runOff[1]) break;
        if (settledAt >= 0 && (jumpUp > 0 || jumpDown > 0)) {
            // Jump over the rows already read: the side stepping towards the higher rows by
            // `down` steps, the other by `up`. Which side that is, the readings tell.
            int lowStep = 0, highStep = 0, lowRow = -1, highRow = -1;
            for (int i = 0; i < st.ReadingCount; ++i) {
                const Pdf417IndicatorReading& rd = st.Readings[i];
                if (lowRow < 0 || rd.step < lowStep) lowStep = rd.step, lowRow = rd.row;
                if (highRow < 0 || rd.step > highStep) highStep = rd.step, highRow = rd.row;
            }
            // If step -2 read row 10 and step 3 row 15, rows rise with positive steps and that
            // side takes the downward jump.
            const bool positiveDown = highRow >= lowRow;
            const int positiveJump = positiveDown ? jumpDown : jumpUp, negativeJump = positiveDown ? jumpUp : jumpDown;
            // A jump counts as that many steps as well as pixels, because the rates are measured
            // in rows per step.
            if (positiveJump > 0 && !runOff[1]) offset[1] += positiveJump * stepPx, steps[1] += positiveJump;
            if (negativeJump > 0 && !runOff[0]) offset[0] += negativeJump * stepPx, steps[0] += negativeJump;
            jumpUp = jumpDown = 0;
        }
        // Alternate the sides: 0, +1, -1, +2, -2, ...
        const int next = side == 0 ? (runOff[1] ? 0 : 1) : (runOff[0] ? 1 : 0);
        // A side that has run off is passed over, so the other one may move several times in
        // succession.
        offset[next] += stepPx;
        ++steps[next];
        side = next;
    }
    // Readings that never agreed with a neighbour lose their indicators.
    for (int i = rates.first; i < st.ReadingCount; ++i) {
        const Pdf417IndicatorReading& rd = st.Readings[i];
        const int t = rd.side == kSideRightReading ? kSideRight : kSideLeft;
        // The owner test spares an entry that a later reading has since rewritten.
        if (!rd.confirmed && owner[t][rd.row] == i) st.RowIndicators[t][rd.row].value = -1;
    }
    // The final vote of every reading.
    if (!s.indicatorsSettled && !Pdf417VoteRowIndicators(ctx, 1)) return 0;
    // The vote can succeed and still give impossible dimensions, in which case this returns 0.
    return Pdf417SetDimensions(ctx);
}

}  // namespace vistrel
