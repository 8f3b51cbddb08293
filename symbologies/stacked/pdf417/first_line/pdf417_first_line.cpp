/*
 * Finds the first readable line of a PDF417 candidate and sets up the symbol's direction, pattern
 * widths and column estimate from it, alongside helpers that reset, mirror and count the codeword
 * matrix. Pdf417ResetSymbol clears old state and Pdf417InitSymbol stores the candidate's start and
 * axis, both before Pdf417ScanFirstLine runs. The scan aligns itself to the traced near pattern
 * edge, then tries shifted and turned lines, ranks them, and stops at one that follows a row well
 * enough. The scan direction is shared through AxisDirection, so each trial changes it and the
 * winner's direction is written back at the end. The mirror and count helpers work later on the
 * filled matrix.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge.h"
#include "engine/primitives/fixed_trig.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {


// One line tried by the first-line search.
struct Attempt {
    // Set once a line has given enough codewords. An empty attempt keeps 0 in its marker as well
    // and therefore loses against a line that met a pattern.
    int valid = 0;
    int run = 0;          // longest single-cluster run
    int span = 0;         // start to stop, 1/16 sample; 0 without both patterns
    int marker = 0;       // marker width
    int angle = 0;        // tenths of a degree
    DirectionSet set;
    int y = 0, x = 0;
};

// Samples the line of the symbol's axis through (y, x) across the scan rectangle.
int SampleThrough(EngineContext& ctx, int y, int x, int mode) {
    const Pdf417Symbol& s = ctx.Stacked.Symbol;
    int sy = 0, sx = 0;
    // The line is cut to LineRect. An extent of 0 or less means it misses the rectangle, and
    // nothing is sampled.
    const int extent = ScanLineEnds(ctx, s.axis, s.direction, y, x, ctx.Stacked.Pdf.LineRect, sy, sx);
    if (extent <= 0) return 0;
    return Pdf417SampleLine(ctx, s.axis, s.direction, sy, sx, extent, mode);
}

// -1 worse, 0 equal, 1 better: attempt a against b.
int Rank(const Attempt& a, const Attempt& b) {
    // The fourth entries are padding that the comparison doesn't read. The callers here look at
    // the sign alone, so a result of 2 counts like 1.
    const int av[4] = {a.marker, a.span, a.run, 0}, bv[4] = {b.marker, b.span, b.run, 0};
    return Pdf417CompareAttempts(av, bv);
}

}  // namespace

// The tests run from the strongest sign to the weakest, and the first difference decides. The
// result is positive when a is better, 0 when they tie, and plus or minus 2 when just one of them
// met a pattern.
int Pdf417CompareAttempts(const int* a, const int* b) {
    // a, b: marker width, start-to-stop span, longest run.
    if ((a[0] > 0) != (b[0] > 0)) return a[0] > 0 ? 2 : -2;
    // With both patterns on both lines the shorter span wins, because a line square to the edges
    // crosses the symbol by the shortest way.
    if (a[1] > 0 && b[1] > 0) {
        if (a[1] != b[1]) return a[1] < b[1] ? 1 : -1;
    } else if (a[1] > 0 || b[1] > 0) {
        const int* both = a[1] > 0 ? a : b;
        const int* one = a[1] > 0 ? b : a;
        // A line with one pattern can beat one with both if its marker is narrower or its run at
        // least 3 longer. A run of 5 against 2 wins, a run of 4 doesn't.
        const bool oneWins = one[0] < both[0] || one[2] >= both[2] + 3;
        const int r = oneWins ? -1 : 1;
        return a[1] > 0 ? r : -r;
    }
    // Runs of 0 and 1 are treated as equal, since a single codeword says nothing about staying in
    // one row.
    if (a[2] > 1 || b[2] > 1) {
        if (a[2] != b[2]) return a[2] > b[2] ? 1 : -1;
    }
    // The narrower marker was crossed more squarely.
    if (a[0] != b[0]) return a[0] < b[0] ? 1 : -1;
    return 0;
}

// Puts the shared symbol state back to empty so that nothing from an earlier candidate leaks into
// the next. The pattern widths in Reader are left alone, as Pdf417InitSymbol and the first-line
// scan still read them.
void Pdf417ResetSymbol(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    ctx.Linear.LinearLineKind = 0;
    w.Symbol = Pdf417Symbol{};
    w.Symbol.startWidth = w.Symbol.stopWidth = 0;
    for (auto& row : w.Matrix)
        for (auto& c : row) c = Pdf417Cell{};
    Pdf417State& st = w.Pdf;
    for (auto& side : st.RowIndicators)
        for (auto& e : side) e = RapRowEntry{};
    for (auto& r : st.RowStats) r = Pdf417RowStat{};
    for (auto& r : st.RowDirection) r = Pdf417RowDir{};
    st.Vote = Pdf417IndicatorVote{};
    // Here -1 marks a corner that hasn't been placed; the outer corners below start at 0 instead.
    for (auto& c : st.Corners) c[0] = c[1] = -1;
    for (auto& c : st.ExactCorners) c[0] = c[1] = -1;
    for (auto& c : st.OuterCorners) c[0] = c[1] = 0;
    for (int& c : st.CornerOnEdge) c = 0;
    for (auto& e : st.SideEdges) e = Pdf417SideEdge{};
    std::fill(st.CornerAnchors, st.CornerAnchors + 4, 0);
    st.EdgesRefitted[0] = st.EdgesRefitted[1] = 0;
    st.EdgesFitted[0] = st.EdgesFitted[1] = 0;
    st.ReadingCount = 0;
    w.Macro = Pdf417MacroInfo{};
    w.Reader.BarScale = w.Reader.SpaceScale = 10;
    std::fill(w.Reader.BarSpaceStats, w.Reader.BarSpaceStats + 4, 0);
    w.StackedEdgeFloor = 256;
    st.ColumnsKnown = 0;
}

// Sets just the candidate's start, direction and sampling fields. Row counts, matrix and edges
// keep their values, so a new symbol needs Pdf417ResetSymbol before this.
void Pdf417InitSymbol(EngineContext& ctx, int axis, int direction, int startY, int startX) {
    Pdf417Symbol& s = ctx.Stacked.Symbol;
    ctx.Stacked.StackedEdgeFloor = 256;  // learnt again from this candidate's first line
    s.direction = direction;
    s.axis = axis;
    // A stop width of -1 stands for no stop pattern; with another value the line is taken to begin
    // at the stop pattern.
    s.fromStop = ctx.Stacked.Reader.StopPatternWidth != -1 ? 1 : 0;
    s.startY = startY;
    s.startX = startX;
    // Copies the axis direction as it is now. Pdf417ScanFirstLine overwrites the three values when
    // it finds a better one.
    const DirectionSet& d = AxisDirection(ctx, axis);
    s.tan = d.Tan;
    s.sin = d.Sin;
    s.cos = d.Cos;
    s.indicatorSteps = 0;
    s.indicatorsSettled = 0;
    s.samplingMode = 0;
}

// Returns 60 percent of the weakest light-dark step between neighbouring elements of a pattern, or
// 256 when nothing could be measured. Runs are in 1/16 sample and greys has one value per sample.
int Pdf417PatternContrast(int mode, const uint8_t* greys, int samples, const int* runs, int runCount, int index) {
    // The pattern's elements by mode, from `index` on, and the one(s) passed over: the start
    // pattern as met on a line, the stop pattern after the data, the stop pattern at a line's
    // start, the start pattern at a line's end.
    int from = index, count = 7, skipA = -1, skipB = -1, skipC = -1;
    if (mode == 1) count = 8, skipA = index + 3;
    else if (mode == 2) count = 8, skipA = index;
    else if (mode == 3) from = index - 2, count = 9, skipA = index - 2, skipB = index - 1, skipC = index + 3;
    // Element 0 is the margin, so a pattern can't start there, and one that runs past the list
    // isn't measured in part.
    if (!greys || from < 1 || from + count > runCount) return 256;
    int64_t position = 0;
    for (int k = 0; k < from; ++k) position += runs[k];
    int extreme[9];
    for (int k = 0; k < count; ++k) {
        const int e = from + k;
        const int a = static_cast<int>(std::min<int64_t>(position / 16, samples));
        position += runs[e];
        // An element narrower than a sample still gets one. A run from 34 to 39 sixteenths gives a
        // = 2 and 39 / 16 = 2, which is raised to 3, so sample 2 is used.
        const int b = static_cast<int>(std::min<int64_t>(std::max<int64_t>(position / 16, a + 1), samples));
        const bool dark = e % 2 == 1;  // the list begins with the light margin
        // Starts from the opposite extreme, so a dark element ends with its darkest sample and a
        // light one with its lightest.
        int v = dark ? 255 : 0;
        for (int i = a; i < b; ++i) v = dark ? std::min<int>(v, greys[i]) : std::max<int>(v, greys[i]);
        extreme[k] = (a < b && e != skipA && e != skipB && e != skipC) ? v : -1;
    }
    int least = 256;
    for (int k = 0; k + 1 < count; ++k) {
        // An element that was passed over or lies beyond the samples takes both of its pairs out
        // of the comparison.
        if (extreme[k] < 0 || extreme[k + 1] < 0) continue;
        const bool darkFirst = (from + k) % 2 == 1;
        const int light = darkFirst ? extreme[k + 1] : extreme[k], dark = darkFirst ? extreme[k] : extreme[k + 1];
        // A light element darker than its dark neighbour counts as a step of 0, not as a negative
        // one.
        least = std::min(least, std::max(0, light - dark));
    }
    // A weakest step of 100 gives 60, which leaves room for later lines that are somewhat fainter.
    return least == 256 ? 256 : least * 6 / 10;
}

// Searches around the candidate for a line that runs along a row. It returns 1 with the symbol's
// direction, widths and columns set, or 0 when too few codewords are found or an angle can't be
// converted. The caller's runs are needed just for the case where no new line can be sampled.
int Pdf417ScanFirstLine(EngineContext& ctx, const int* runs, int runCount) {
    StackedWorkArea& w = ctx.Stacked;
    Pdf417Symbol& s = w.Symbol;
    Pdf417State& st = w.Pdf;
    // Edges from an earlier candidate must not survive here, because the corner fitting trusts
    // whatever is marked present.
    st.SideEdges[0] = st.SideEdges[1] = Pdf417SideEdge{};
    const int b = w.Reader.StartPatternWidth > 0 ? w.Reader.StartPatternWidth : w.Reader.StopPatternWidth;
    int py = s.startY, px = s.startX;
    Pdf417PointAlongLine(ctx, s.axis, s.direction, s.startY, s.startX, b, 16, py, px);
    int slope = 0, farSlope = 0;
    bool resampled = false, nearTraced = false, farTraced = false;
    if (Pdf417TraceSideEdge(ctx, 0, py, px, slope) >= 0) {
        nearTraced = true;
        DirectionSet& d = AxisDirection(ctx, s.axis);
        // Rows run at right angles to the pattern edge. If the edge drifts 100/1024 along for each
        // step across, the row drifts -100/1024 across for each step along.
        const int tan = -slope;
        const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
        if (sn != kFixedTrigNone && cs != kFixedTrigNone) {
            d = DirectionSet{tan, sn, cs};
            // The ends are kept apart because the later trace of the far edge overwrites
            // ctx.BarEdge.
            auto& ends = ctx.Linear.Road.BarEdgeEnds;
            ends[0] = ctx.BarEdge.FirstEndRow;
            ends[1] = ctx.BarEdge.FirstEndColumn;
            ends[2] = ctx.BarEdge.SecondEndRow;
            ends[3] = ctx.BarEdge.SecondEndColumn;
            resampled = SampleThrough(ctx, py, px, 0) > 0;
        }
    }
    // Falls back to the candidate's own runs, cut to the buffer's capacity, also when the edge was
    // traced but the new line gave no samples.
    if (!resampled) {
        const int n = std::min(runCount, kStackedRunCapacity);
        std::copy(runs, runs + n, st.Runs);
        st.RunCount = n;
    }

    Attempt best;
    Attempt current;
    int lines = 0, emptyInRow = 0, shifts = 0, succeeded = 0;
    int leastStart = 0, leastStop = 0, columnsEstimate = 0, span = 0;
    int leastContrast = 256;
    bool ownProfile = resampled;  // the runs were sampled here (not the candidate's)
    // Contrast needs grey samples that match the runs, so it is skipped for the candidate's copied
    // runs. The smallest value over the lines is kept.
    const auto contrast = [&](int mode, int index) {
        if (!ownProfile) return;
        const int c = Pdf417PatternContrast(mode, ctx.Linear.ScanGrey.get(), st.LineSamples, st.Runs, st.RunCount,
                                            index);
        leastContrast = std::min(leastContrast, c);
    };
    int step = 0;       // angle step, tenths of a degree; 0 before the search starts
    int turn = 0;       // 0: next turn +step, 1: next turn -step
    int searchAngle = 0;
    bool accepted = false;
    int baseY = py, baseX = px;
    while (true) {
        ++lines;
        Pdf417ReadLine(ctx, 0, -1);
        // Until a line has succeeded two codewords are asked for; afterwards one is enough for a
        // trial to be ranked.
        const int need = succeeded ? 1 : 2;
        current = Attempt{};
        current.set = AxisDirection(ctx, s.axis);
        current.y = baseY;
        current.x = baseX;
        current.angle = searchAngle;
        if (st.LineCount < need) {
            ++emptyInRow;
            if (!succeeded) {
                if (emptyInRow >= 6) return 0;
                ++shifts;
                // The line moves outwards on alternating sides of the start point: 2, -2, 4, -4
                // and then 6 pixels. The sixth empty line ends the search.
                const int offset = 2 * ((shifts + 1) / 2) * (shifts % 2 ? 1 : -1);
                int y = s.startY, x = s.startX;
                if (s.axis == 0) y += offset;
                else x += offset;
                baseY = y;
                baseX = x;
                ownProfile = true;
                if (SampleThrough(ctx, y, x, 1) <= 0 && emptyInRow >= 5) return 0;
                // The angle search is passed by, as there is no good line yet for it to turn
                // around.
                continue;
            }
            // After a success, an empty line is ranked as a failed angle; four in a row end the
            // scan.
            if (emptyInRow >= 4) return 0;
        } else {
            emptyInRow = 0;
            succeeded = 1;
            Pdf417RunStats rs;
            Pdf417LineRunStats(ctx, 0, rs, st.Line, st.LineCount);
            current.valid = 1;
            current.run = rs.longest;
            const Pdf417LineCodeword& first = st.Line[0];
            const Pdf417LineCodeword& last = st.Line[st.LineCount - 1];
            current.marker = first.width;
            const bool startFirst = first.code == kCodeStart;
            const bool both = (startFirst && last.code == kCodeStop) || (!startFirst && last.code == kCodeStart);
            if (startFirst) {
                // Meeting the start pattern first tells the reading direction, and its sense
                // differs between the two axes. Meeting the stop pattern first gives the opposite
                // answer below.
                s.reversed = s.axis == 0 ? (s.direction < 0) : (s.direction > 0);
                // The narrowest width over the lines is kept, since a slanted line stretches a
                // pattern.
                if (!leastStart || first.width < leastStart) leastStart = first.width;
                contrast(0, first.elementIndex);
            } else {
                s.reversed = s.axis == 0 ? (s.direction > 0) : (s.direction < 0);
                if (!leastStop || first.width < leastStop) leastStop = first.width;
                contrast(2, first.elementIndex);
            }
            if (both) {
                w.Reader.StackedCandidateSeen = 1;
                const int startW = startFirst ? first.width : last.width;
                const int stopW = startFirst ? last.width : first.width;
                const int x = last.position + last.width - first.position;
                const int y = (startW + stopW) / 2;
                // Counts the codewords between the patterns, the two row indicators included. With
                // both patterns 272 wide and a span of 3264 it is (136 + 3264) / 272 - 2 = 10,
                // which later becomes 8 data columns.
                if (y > 0) columnsEstimate = (startW / 2 + x) / y - 2;
                current.span = x;
                span = x;
                contrast(startFirst ? 1 : 3, last.elementIndex);
                if (startFirst) {
                    if (!leastStop || last.width < leastStop) leastStop = last.width;
                } else if (!leastStart || last.width < leastStart) {
                    leastStart = last.width;
                }
                // The far edge is traced once and tried again on later lines only as long as it
                // fails.
                if (!farTraced) {
                    int ey = 0, ex = 0;
                    Pdf417LinePoint(ctx, last.position, ey, ex);
                    farTraced = Pdf417TraceSideEdge(ctx, 1, ey, ex, farSlope) >= 0;
                }
                const int k = columnsEstimate;
                const bool oneCluster = rs.secondCluster < 0 && rs.smallSteps;
                // A run over 79 percent of the codewords shows that the line stays in one row. Of
                // 10, a run of 8 is enough and 7 isn't.
                if (k > 0 && (rs.longest >= k || rs.longest * 100 / k > 79)) {
                    accepted = true;
                } else if (oneCluster) {
                    accepted = true;
                } else if (nearTraced && farTraced) {
                    // The rows run across the mean direction of the two pattern edges.
                    const int a1 = FixedTrig(ctx, 3, slope), a2 = FixedTrig(ctx, 3, farSlope);
                    if (a1 != kFixedTrigNone && a2 != kFixedTrigNone) {
                        const int tan = FixedTrig(ctx, 0, -(a1 + a2) / 2);
                        const int sn = FixedTrig(ctx, 4, tan), cs = FixedTrig(ctx, 5, tan);
                        if (tan != kFixedTrigNone && sn != kFixedTrigNone && cs != kFixedTrigNone) {
                            current.set = DirectionSet{tan, sn, cs};
                            accepted = true;
                        }
                    }
                }
            }
            // Uses the estimate of an earlier line when this one didn't meet both patterns. The
            // minimum run of 3 keeps a tiny estimate from accepting a line too easily.
            if (!accepted && columnsEstimate > 0 && rs.longest >= 3 &&
                (rs.longest >= columnsEstimate || rs.longest * 100 / columnsEstimate > 79))
                accepted = true;
            if (accepted) {
                best = current;
                break;
            }
        }
        // The angle search around the best line.
        if (step == 0) {
            best = current;
            // The first step depends on how good the line already is. Up to 5 codewords it is 1
            // degree with a run and 3 without; otherwise 5 degrees for a run below 2 and 1 degree
            // from there on.
            if (columnsEstimate >= 1 && columnsEstimate <= 5) step = current.run ? 10 : 30;
            else step = current.run < 2 ? 50 : 10;
            const int a = FixedTrig(ctx, 3, AxisDirection(ctx, s.axis).Tan);
            if (a == kFixedTrigNone) return 0;
            searchAngle = a;
            best.angle = a;
            turn = 0;
        } else if (Rank(current, best) > 0) {
            // The turn is left as it is, so the search goes on in the direction that has just
            // brought a gain.
            best = current;
        } else if (turn == 1) {
            // Both directions failed, so the step is halved. From angle 0 with step 50 the trials
            // are 50, -50 and then 25.
            step /= 2;
            turn = 0;
        } else {
            turn = 1;
        }
        // Once the best run covers about a third of the codewords the angle is nearly right, and
        // larger steps would jump over it.
        if (best.run * 3 >= std::max(3, columnsEstimate) && step > 10) step = 10;
        // Step 10 shrinks to 5, 2 and 1, and 1 ends the search. The line count includes the
        // shifted lines, so at most eleven lines are read in total.
        if (step <= 1 || lines > 10) break;
        searchAngle = best.angle + (turn == 0 ? step : -step);
        const int tan = FixedTrig(ctx, 0, searchAngle);
        if (tan == kFixedTrigNone) return 0;
        AxisDirection(ctx, s.axis) = DirectionSet{tan, FixedTrig(ctx, 1, searchAngle), FixedTrig(ctx, 2, searchAngle)};
        baseY = best.y;
        baseX = best.x;
        ownProfile = true;
        SampleThrough(ctx, baseY, baseX, 1);
    }
    if (!best.valid) return 0;
    if (!accepted) {
        // The best line of the search, read again so that its records are the current ones.
        AxisDirection(ctx, s.axis) = best.set;
    }
    // Bit 2 records a start pattern and bit 1 a stop pattern. A pattern that wasn't met takes the
    // width and pitch of the other, so both sides have values to start from.
    if (leastStart) {
        s.patternsSeen |= 2;
        s.startWidth = leastStart;
        // A provisional pitch taken from the pattern's width, 340 giving 40, until Pdf417FitEdges
        // can measure it between the corners.
        s.leftRowPitch = leastStart * 20 / 170;
        if (!leastStop) {
            s.stopWidth = leastStart;
            s.rightRowPitch = s.leftRowPitch;
        }
    }
    if (leastStop) {
        s.patternsSeen |= 1;
        s.stopWidth = leastStop;
        s.rightRowPitch = leastStop * 20 / 170;
        if (!leastStart) {
            s.startWidth = leastStop;
            s.leftRowPitch = s.rightRowPitch;
        }
    }
    // The two indicators are taken off. With an estimate of 2 or less the column count keeps its
    // former value.
    if (columnsEstimate > 2) s.columns = columnsEstimate - 2;
    if (span > 0) s.lineSpan = span;
    // Writes the winner's direction back to the shared one, which may still hold a later and worse
    // trial, and copies it into the symbol.
    const DirectionSet& d = AxisDirection(ctx, s.axis) = best.set;
    s.tan = d.Tan;
    s.sin = d.Sin;
    s.cos = d.Cos;
    // The pattern contrast bounds the edge amplitude of the symbol's later lines, once its
    // modules are wide enough for the patterns' narrow elements to reach full contrast.
    w.StackedEdgeFloor = s.startWidth < 600 || s.stopWidth < 600 ? 256 : leastContrast;
    return 1;
}

// Reverses the cells of each row in use, so a second call undoes the first. Rows with status 0 are
// skipped; Pdf417CountErasures gives that status to a row without cells or indicators.
void Pdf417MirrorRows(EngineContext& ctx) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    int from = s.firstRow, to = s.firstRow + s.rows;
    // Without a known first row the range 0 to 51 is gone through instead.
    if (s.firstRow < 0) from = 0, to = 52;
    const int c = std::min(s.columns, kPdf417MaxColumns);
    for (int r = std::max(0, from); r < std::min(to, kPdf417MaxRows); ++r) {
        if (w.Pdf.RowStats[r].status == 0) continue;
        std::reverse(w.Matrix[r], w.Matrix[r] + std::max(0, c));
    }
}

// Returns the number of codewords present, indicators included, and puts the number of missing
// cells in empty. It also rewrites RowStats for the symbol's rows.
int Pdf417CountErasures(EngineContext& ctx, int& empty) {
    StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    empty = 0;
    int present = 0;
    const int c = std::min(s.columns, kPdf417MaxColumns);
    // A 3-column CC-A has no left patterns: its centre ones stand for them.
    const int leftTable = s.variant == kPdf417VariantCcA && s.columns == 3 ? kSideCentre : kSideLeft;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r) {
        const bool left = w.Pdf.RowIndicators[leftTable][r].value >= 0;
        const bool right = w.Pdf.RowIndicators[kSideRight][r].value >= 0;
        // A row without cells keeps a best quality of 0 and a least of 9.
        int items = left + right, missing = 0, best = 0, least = 9;
        for (int k = 0; k < c; ++k) {
            const Pdf417Cell& cell = w.Matrix[r][k];
            if (cell.value < 0) {
                ++missing;
                continue;
            }
            ++items;
            best = std::max<int>(best, cell.quality);
            least = std::min<int>(least, cell.quality);
        }
        Pdf417RowStat& rs = w.Pdf.RowStats[r];
        // A row with gaps stores its item count: 10 columns with 3 missing and one indicator give
        // 8. A full row gets 200 with both indicators and 100 otherwise.
        rs.status = static_cast<uint8_t>(missing ? items : (left && right ? 200 : 100));
        rs.bestQuality = static_cast<uint8_t>(best);
        rs.leastQuality = static_cast<uint8_t>(least);
        empty += missing;
        present += items;
    }
    return present;
}

// Counts over the same rows and columns as Pdf417CountErasures but leaves RowStats untouched, so
// it can be called without disturbing the row status.
int Pdf417CountEmptyCells(EngineContext& ctx) {
    const StackedWorkArea& w = ctx.Stacked;
    const Pdf417Symbol& s = w.Symbol;
    int n = 0;
    for (int r = std::max(0, s.firstRow); r < std::min(s.firstRow + s.rows, kPdf417MaxRows); ++r)
        for (int k = 0; k < std::min(s.columns, kPdf417MaxColumns); ++k)
            if (w.Matrix[r][k].value < 0) ++n;
    return n;
}

}  // namespace vistrel
