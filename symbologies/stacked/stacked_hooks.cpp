// The scan-line dispatcher's PDF417 branch: the start and stop tests at a position, and the
// hand-over of a candidate to the PDF417 reader.
#include "symbologies/stacked/stacked_hooks.h"

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {

// PDF417 is tested first, so a position that passes its start or stop check never reaches the
// MicroPDF417 tests below.
int StackedLineCandidate(EngineContext& ctx, uint16_t family, const int* P, int remaining, int) {
    StackedWorkArea& w = ctx.Stacked;
    // A located symbol turns off the family 0x04 tests until a reset clears SymbolLocated; pending
    // bit 0x400 keeps them running regardless.
    const bool pdf417 = ((family & 0x04) && !w.Pdf.SymbolLocated) || (ctx.Linear.Road.CompositePending & 0x400);
    if (pdf417) {
        if (Pdf417CheckStartPattern(ctx, P, remaining)) {
            w.Reader.StopPatternWidth = -1;
            return 0;
        }
        if (Pdf417CheckStopPattern(ctx, P, remaining)) return 0;
    }
    // MicroPDF417 and CC-A / CC-B components; none while a read 2D component waits parked.
    const uint16_t pending = ctx.Linear.Road.CompositePending;
    const bool parked = w.Composite.Parked && w.Composite.ParkedLength > 0;
    // The minimum of 14 elements binds only the family 0x40 route; a pending bit in 0x333 admits
    // shorter remainders. A parked component blocks both routes.
    const bool micro = (((family & 0x40) && remaining >= 14) || (pending & 0x333)) && !parked;
    if (micro) {
        if (MicroPdf417PreTest(P, remaining)) {
            const int r = MicroPdf417ScanFirstLine(ctx, P, remaining);
            if (r == -8) return -8;
            if (r > 0) return 1;
        }
        // Reached when the pre-test fails or the first-line scan gives neither a hit nor -8; the
        // position still counts as no candidate.
        ctx.Linear.LinearLineKind = 2;
    }
    return -1;
}

int StackedDecodeCandidate(EngineContext& ctx, int hitKind, int dir, int sense, const int* list, int index, int n) {
    if (index < 0 || index >= n) return -1;
    if (hitKind == 0 && !(ctx.Run.SymbologyMask & 0x04) && !(ctx.Linear.Road.CompositePending & 0x400)) return -1;
    if (hitKind != 0 && hitKind != 1) return -1;
    DirectionSet& set = dir ? ctx.Direction.YMajor : ctx.Direction.XMajor;
    // Kept because the set is put back after the decode, except when a parked partial result needs
    // the direction as the reader left it.
    const DirectionSet saved = set;
    StackedWorkArea& w = ctx.Stacked;
    // The candidate's first bar edge: the position of its first dark element along the line.
    int64_t position = 0;
    // The sum includes list[index] itself: with list {40, 6, 9} and index 1, position is 46.
    for (int i = 0; i <= index; ++i) position += list[i];
    const bool reversed = sense < 0;
    const int oy = reversed ? ctx.Profile.EndRow : ctx.Profile.StartRow;
    const int ox = reversed ? ctx.Profile.EndColumn : ctx.Profile.StartColumn;
    // Cos and Sin are scaled by 16384, and the 64-bit position keeps the products from
    // overflowing. For position 101, Cos 8192 and Sin 14189, along is 50 and across 87; with sense
    // -1 both turn negative and count back from the profile's end.
    const int64_t along = position * set.Cos / 16384 * sense, across = position * set.Sin / 16384 * sense;
    const int y = oy + static_cast<int>(dir == 0 ? across : along);
    const int x = ox + static_cast<int>(dir == 0 ? along : across);
    w.StackedReadingFlag = 1;
    const int r = hitKind == 0 ? Pdf417DecodeSymbol(ctx, dir, sense, y, x, list + index, n - index)
                               : MicroPdf417DecodeSymbol(ctx, dir, sense, y, x, list + index, n - index);
    w.StackedReadingFlag = 0;
    auto& road = ctx.Linear.Road;
    if (hitKind == 1 && road.LinearAreaDone != 0 && road.PendingFamily > 0) road.LinearAreaDone = 9;
    // A failed MicroPDF417 decode gives up the parked component; only -9 keeps it waiting.
    if (hitKind == 1 && r < 0 && r != -9) w.Composite.Parked = 0;
    if (!(r == -9 && w.Composite.Parked)) set = saved;
    if (r > 0) return r;
    // Zero and other negative results, -8 included, become -1.
    return r == -9 ? -9 : -1;
}

}  // namespace vistrel
