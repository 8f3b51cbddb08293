// Whether a line meant for one row has drifted into its neighbours, and which end did: the
// row scan then moves that end back instead of searching across the row.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

constexpr int kNoRow = -1000;

// Rows counted by the cluster changes met from record `from` in steps of `step` (+1 towards
// the line's end, -1 towards its start): a change to the next row's cluster counts -1, one to
// the previous row's +1; a jump of more than 4 columns ends the count.
int CountClusterChanges(const Pdf417LineCodeword* list, int count, int from, int step) {
    int d = 0, cluster = list[from].cluster, column = list[from].column;
    for (int i = from + step; i >= 1 && i < count && list[i].code < kCodeStart; i += step) {
        if (std::abs(list[i].column - column) > 4) break;
        if (list[i].cluster != cluster && list[i].cluster >= 0) {
            d += list[i].cluster == (cluster + 1) % 3 ? -1 : 1;
            cluster = list[i].cluster;
        }
        column = list[i].column;
    }
    return d;
}

int DriftCode(int end, int d) { return d == 0 ? end : (d > 0 ? end + 10 * d : -(end - 10 * d)); }

}  // namespace

int Pdf417LineRowDrift(EngineContext& ctx, const Pdf417RunStats& stats, int row, int cluster, int& index) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    const Pdf417State& st = ctx.Stacked.Pdf;
    const Pdf417LineCodeword* list = st.Line;
    const int n = st.LineCount;
    index = -1;
    if (n < 2 || s.columns <= 0) return 0;
    // Near and far: the line's own side first. End codes: 1 the start side, 2 the stop side.
    const bool fromStop = s.lineSide < 0;
    const int nearSide = fromStop ? kSideRight : kSideLeft;
    const int nearColumn = fromStop ? s.columns : -1, farColumn = fromStop ? -1 : s.columns;
    const int nearEnd = fromStop ? 2 : 1, farEnd = 3 - nearEnd;
    const int f = stats.leading, g = stats.trailing, o = stats.longest;
    const int last = stats.trailingLast;
    int r1 = kNoRow, r2 = kNoRow;
    if (f >= 2 && list[1].column == nearColumn) r1 = Pdf417RowFromIndicator(s, list[1].code, list[1].cluster, nearSide);
    if (g >= 2 && last > 0 && last < n && list[last].column == farColumn)
        r2 = Pdf417RowFromIndicator(s, list[last].code, list[last].cluster, 1 - nearSide);
    const int m = std::max({f - 1, g - 1, o});
    const int u = m * 128 / (s.columns + 2);
    const int t = u < 64 ? 3 : 1;
    auto within = [&](int r, int limit) { return r != kNoRow && std::abs(r - row) <= limit; };
    if (r1 == row || r2 == row) {
        // One end lies in the row: the other end is off, by its indicator's row or by the
        // cluster changes met walking from the good run towards it.
        const bool nearGood = r1 == row;
        index = nearGood ? 1 + (f - 1) / 2 : last - (g - 1) / 2;
        const int offEnd = nearGood ? farEnd : nearEnd;
        if (u > 101 || m > 7) return offEnd;
        if (r1 == row && r2 == row) return 0;
        const int other = nearGood ? r2 : r1;
        int d;
        if (within(other, t)) d = row - other;
        else if (nearGood) d = CountClusterChanges(list, n, f, 1);
        else d = CountClusterChanges(list, n, last - g + 1, -1);
        return DriftCode(offEnd, d);
    }
    // Neither end in the row: the whole line is off by the nearer indicator's rows; one end is
    // named only when the run at it is short and the line's longest run is of this row (or
    // hardly a run at all).
    const bool longestHere = o >= 2 && stats.longestCluster == cluster;
    const int longestMiddle = stats.longestFirst + (o - 1) / 2;
    auto named = [&](int run, int end, int shortIndex) {
        if (4 * run >= 3 * s.columns || !(longestHere || o <= 2)) return 0;
        index = longestHere ? longestMiddle : shortIndex;
        return end;
    };
    if (within(r1, 1)) return DriftCode(named(f, nearEnd, -2), row - r1);
    if (within(r2, 3)) return DriftCode(named(g, farEnd, -1), row - r2);
    if (o >= 2) {
        index = longestMiddle;
        const int d = stats.longestCluster == (cluster + 1) % 3 ? -1 : stats.longestCluster == (cluster + 2) % 3 ? 1 : 0;
        return DriftCode(0, d);
    }
    return 0;
}

}  // namespace vistrel
