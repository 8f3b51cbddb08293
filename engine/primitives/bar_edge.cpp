/*
 * Picks a strong grey step beside a given pixel, follows it line by line both ways and leaves the
 * start and both ends in ctx.BarEdge. The entry points store the polarity in the context first,
 * because FindEdge reads it there when choosing between a falling and a rising step. FindEdge then
 * runs FollowEdge for one half and, if length is left, for the other. The work is done in
 * along/across coordinates, so one tracer serves both orientations; rows and columns reappear only
 * when the ends are stored.
 */
#include "engine/primitives/bar_edge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/bar_edge_tables.h"
#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/step_ranking.h"

namespace vistrel {

namespace {

// The two axes of a trace: `along` the bars (the rows for an edge crossing rows), `across`
// them (where the grey differences are taken).
struct TraceAxes {
    const EngineContext* ctx;
    int orientation;
    int alongLow, alongHigh;    // along coordinates allowed: [low, high)
    int acrossLow, acrossHigh;  // c - 2 >= low and c + 2 < high for the six differences
    int shiftLow, shiftHigh;    // a shifted across coordinate stays in [low, high)

    // The reader takes the column before the row, hence the swapped arguments for the two
    // orientations.
    int Grey(int along, int across) const {
        return orientation == kTraceAcrossRows ? WorkingGreyAt(*ctx, across, along)
                                               : WorkingGreyAt(*ctx, along, across);
    }
};

// The scan row limits bound whichever axis runs over rows; the axis over columns leaves out the
// first and last column. For an edge crossing rows in an image 100 wide, `across` must be 3..96 to
// be examined, so across + 3 is at most 99.
TraceAxes AxesFor(const EngineContext& ctx, int orientation) {
    const int width = ctx.Geometry.ImageWidth;
    const int first = ctx.Linear.LinearScanRowLimits[0], limit = ctx.Linear.LinearScanRowLimits[1];
    if (orientation == kTraceAcrossRows) return {&ctx, orientation, first, limit, 1, width - 1, 1, width - 1};
    return {&ctx, orientation, 1, width - 1, first, limit, first, limit};
}

struct TraceEnd {
    int along = 0, across = 0;
};

// Follows the edge from (along, across) one line at a time in the sense of `step`, at most
// `maximum` lines. Returns the lines traced, rounded down to a multiple of 4, and the end
// at the last checkpoint.
int FollowEdge(const TraceAxes& ax, int step, TraceEnd start, int maximum, bool falling,
               int strength, int pairSum, TraceEnd& end) {
    const int mode = falling ? 1 : -1;
    // A start strength of 12 gives a limit of 6, and 16 or more gives 8. One line below the limit
    // is tolerated by this test; a second in succession ends the trace.
    const int weakLimit = std::abs(strength) > 15 ? 8 : std::abs(strength / 2);
    int along = start.along, across = start.across;
    // The running values begin with the start's own step, so the first line is already measured
    // against it.
    int steps = 0, weak = 0, runningE = strength, runningD = pairSum;
    TraceEnd checkpoint = start;
    int checkpoints = 0, lastShift = 0;
    const GreyRows rows = GreyRows::Working(*ax.ctx);
    while (steps < maximum) {
        along += step;
        if (step > 0 ? along >= ax.alongHigh : along < ax.alongLow) break;
        if (across - 2 < ax.acrossLow || across + 2 >= ax.acrossHigh) break;
        // The seven pixels across - 3 .. across + 3 lie inside the image across the bars (the
        // checks above); the row (column) along them may not. A row outside the image or
        // without data reads 255 throughout: no differences.
        int e[6] = {};
        // The seven pixels of an edge crossing rows share one row, so a single row check serves
        // them all; otherwise each comes from a different row and is read separately.
        if (ax.orientation == kTraceAcrossRows) {
            const uint8_t* row = rows.Holds(0, along) ? rows.RowOrNull(along) : nullptr;
            if (row != nullptr)
                for (int i = 0; i < 6; ++i) e[i] = row[across - 3 + i] - row[across - 2 + i];
        } else {
            int grey[7];
            for (int i = 0; i < 7; ++i) grey[i] = rows(along, across - 3 + i);
            for (int i = 0; i < 6; ++i) e[i] = grey[i] - grey[i + 1];
        }
        int position = 1, shift, E, D;
        // Position p names the differences e[p - 1] and e[p], which share the pixel across - 3 +
        // p, and the shift moves there: p = 4 gives +1. Greys 200, 120, 60 on a falling edge give
        // E = 80 and D = 140.
        if (StrongestStepIndex(*ax.ctx, e, 6, position, mode) == 1 && position >= 1 && position <= 5) {
            shift = EdgeStepOffsets[position - 1];
            E = falling ? std::max(e[position - 1], e[position]) : std::min(e[position - 1], e[position]);
            D = e[position - 1] + e[position];
        } else {
            // Without a usable pair, a single extreme step is taken. Searching only the middle
            // four differences guarantees a neighbour on both sides for D. The shift lands on the
            // darker pixel of the step, hence separate tables for falling and rising.
            const int* middle = e + 1;
            const int unique = falling ? IndexOfMax(middle, 4, position) : IndexOfMin(middle, 4, position);
            if (unique == 0 || position < 1 || position > 4) break;
            shift = falling ? EdgeExtremeOffsetsFalling[position - 1] : EdgeExtremeOffsetsRising[position - 1];
            E = middle[position - 1];
            const int left = e[position - 1], right = e[position + 1];
            D = E + (falling ? std::max(left, right) : std::min(left, right));
        }
        across += shift;
        if (across < ax.shiftLow || across >= ax.shiftHigh) break;
        // A step of the wrong sign or of zero ends the trace, so a row that left all differences
        // at 0 cannot extend it.
        if (falling ? E < 1 : E >= 0) break;
        if (std::abs(E) < weakLimit) {
            if (++weak >= 2) break;
        } else {
            weak = 0;
        }
        // The step may weaken gradually but not suddenly: with a running value of 40, E = 30
        // passes and makes it 35, and the next line then needs at least 17. D is held to the same
        // rule.
        if (std::abs(E) < std::abs(runningE) / 2) break;
        runningE = (E + runningE) / 2;
        if (std::abs(D) < std::abs(runningD) / 2) break;
        runningD = (D + runningD) / 2;
        ++steps;
        if (steps % 4 == 0) {
            // Compares the sideways movement of this block of four lines with that of the block
            // before; the first block has nothing to compare with. On a jump the loop ends before
            // the checkpoint moves, so the bent block is not counted.
            const int shiftNow = across - checkpoint.across;
            if (checkpoints >= 1 && std::abs(shiftNow - lastShift) > 3) break;
            lastShift = shiftNow;
            checkpoint = {along, across};
            ++checkpoints;
        }
    }
    end = checkpoint;
    return checkpoints * 4;
}

// The start search and the two-way trace, for either orientation: (along, across) is
// (row, column) for an edge crossing rows and (column, row) for one crossing columns.
int FindEdge(EngineContext& ctx, int orientation, int direction, int along, int across, int maximum) {
    const TraceAxes ax = AxesFor(ctx, orientation);
    const ImageGeometry& g = ctx.Geometry;
    if (orientation == kTraceAcrossRows) {
        if (across - 2 <= 0 || across + 2 >= g.ImageWidth - 1 || along <= 0 || along >= g.ImageHeight - 1)
            return -1;
    } else {
        if (across - 2 < ax.acrossLow || across + 2 >= ax.acrossHigh || along <= 0 ||
            along >= g.ImageWidth - 1)
            return -1;
    }
    int d[4];
    for (int i = 0; i < 4; ++i) d[i] = ax.Grey(along, across - 2 + i) - ax.Grey(along, across - 1 + i);
    int pf = 1, pr = 1;
    StrongestStepIndex(ctx, d, 4, pf, 1);
    StrongestStepIndex(ctx, d, 4, pr, -1);
    // The position selects two of the four differences and one of three start offsets, so it must
    // stay within 1..3 whatever the search left in it.
    pf = std::clamp(pf, 1, 3);
    pr = std::clamp(pr, 1, 3);
    const int fallStrength = std::max(d[pf - 1], d[pf]), fallSum = d[pf - 1] + d[pf];
    const int riseStrength = std::min(d[pr - 1], d[pr]), riseSum = d[pr - 1] + d[pr];
    bool falling;
    // With no fixed polarity the stronger step wins, and a tie goes to the falling one.
    if (ctx.BarEdge.Polarity != 0) falling = direction > 0;
    else falling = !(std::abs(riseStrength) > std::abs(fallStrength));
    const int strength = falling ? fallStrength : riseStrength;
    const int pairSum = falling ? fallSum : riseSum;
    if (strength >= -1 && strength <= 1) return -1;
    const int start = across + EdgeStartOffsets[(falling ? pf : pr) - 1];
    if (start < ax.shiftLow || start >= ax.shiftHigh) return -1;
    if (orientation == kTraceAcrossRows && (start <= 0 || start >= g.ImageWidth - 1)) return -1;

    const TraceEnd origin{along, start};
    TraceEnd lowEnd = origin, highEnd = origin;
    int lowLength = 0, highLength = 0;
    // `direction` also decides which half is traced first, and the second gets only the length
    // left over: with a maximum of 40 and 24 lines traced, 16 remain. A half that is not traced
    // keeps the origin as its end.
    if (direction <= 0) {
        highLength = FollowEdge(ax, +1, origin, maximum, falling, strength, pairSum, highEnd);
        if (highLength < maximum)
            lowLength = FollowEdge(ax, -1, origin, maximum - highLength, falling, strength, pairSum, lowEnd);
    } else {
        lowLength = FollowEdge(ax, -1, origin, maximum, falling, strength, pairSum, lowEnd);
        if (lowLength < maximum)
            highLength = FollowEdge(ax, +1, origin, maximum - lowLength, falling, strength, pairSum, highEnd);
    }
    // A bend of more than 25 degrees at the start keeps only the longer half.
    if (lowLength > 0 && highLength > 0) {
        // Both slopes are taken toward larger `along`, so a straight edge gives equal angles. A
        // low half moving 4 pixels in 8 lines has slope 512, about 27 degrees; against an upright
        // high half it is too bent. Equal lengths keep the low half.
        const int lowAngle = AtanDegrees((origin.across - lowEnd.across) * 1024 / lowLength);
        const int highAngle = AtanDegrees((highEnd.across - origin.across) * 1024 / highLength);
        if (std::abs(lowAngle - highAngle) > 25) {
            if (highLength <= lowLength) highLength = 0, highEnd = origin;
            else lowLength = 0, lowEnd = origin;
        }
    }
    BarEdgeTrace& t = ctx.BarEdge;
    auto store = [&](const TraceEnd& p, int& row, int& column) {
        row = orientation == kTraceAcrossRows ? p.along : p.across;
        column = orientation == kTraceAcrossRows ? p.across : p.along;
    };
    // The ends are written even when the total proves too short, while the earlier returns leave
    // the previous trace in place; the ends therefore belong to this call only if the result is
    // positive.
    store(origin, t.StartRow, t.StartColumn);
    store(lowEnd, t.FirstEndRow, t.FirstEndColumn);
    store(highEnd, t.SecondEndRow, t.SecondEndColumn);
    const int total = lowLength + highLength;
    // Both lengths are multiples of 4, so the shortest accepted trace is 8 lines, possibly 4 on
    // each side.
    return total > 7 ? total : -1;
}

int FindEdgeInRow(EngineContext& ctx, int direction, int row, int column, int maximum) {
    return FindEdge(ctx, kTraceAcrossRows, direction, row, column, maximum);
}

// Row and column change places here because `along` is the column for this orientation.
int FindEdgeInColumn(EngineContext& ctx, int direction, int row, int column, int maximum) {
    return FindEdge(ctx, kTraceAcrossColumns, direction, column, row, maximum);
}

}  // namespace

int TraceBarEdge(EngineContext& ctx, int orientation, int direction, int row, int column, int length) {
    return TraceBarEdgePolarity(ctx, 0, orientation, direction, row, column, length);
}

// The polarity stays in the context after the call. An orientation other than kTraceAcrossRows is
// traced across columns.
int TraceBarEdgePolarity(EngineContext& ctx, int polarity, int orientation, int direction, int row,
                         int column, int length) {
    ctx.BarEdge.Polarity = polarity;
    const int r = orientation == kTraceAcrossRows ? FindEdgeInRow(ctx, direction, row, column, length)
                                                  : FindEdgeInColumn(ctx, direction, row, column, length);
    return r < 0 ? -1 : r;
}

}  // namespace vistrel
