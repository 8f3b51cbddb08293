#include "symbologies/linear/road/scan_dispatch.h"

#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/codabar/codabar_reader.h"
#include "symbologies/linear/code128/code128_reader.h"
#include "symbologies/linear/code39/code39_reader.h"
#include "symbologies/linear/code93/code93_reader.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/ean/ean_road.h"
#include "symbologies/linear/itf/itf_reader.h"
#include "symbologies/linear/road/line_checks.h"
#include "symbologies/linear/road/line_decode.h"
#include "symbologies/linear/road/linear_decoder.h"
#include "symbologies/linear/road/swept_lines.h"
#include "symbologies/linear/std2of5/std2of5_reader.h"
#include "symbologies/stacked/stacked_hooks.h"

namespace vistrel {

namespace {

// The start tests of the linear kinds, in the order they are tried at a position.
struct StartTest {
    uint16_t kind;
    ReadLineEntry read;
    CopyResultEntry copy;  // run at once for a complete read; null for the others
};

constexpr StartTest kStartTests[] = {
    {kKindCode39, Code39ReadLine, Code39CopyResult},   {kKindCodabar, CodabarReadLine, CodabarCopyResult},
    {kKindCode128, Code128ReadLine, nullptr},          {kKindItf, ItfReadLine, ItfCopyResult},
    {kKindStd2of5, Std2of5ReadLine, nullptr},          {kKindCode93, Code93ReadLine, Code93CopyResult},
    {kKindEanUpc, EanReadLine, nullptr},
};

// Whether a start test's outcome is a candidate (keptItf: characters of an ITF read kept
// while EAN/UPC may still claim the position).
bool IsCandidate(const EngineContext& ctx, uint16_t kind, int result, uint16_t kinds, int keptItf) {
    const int count = ctx.Linear.LinearCharCount;
    switch (kind) {
    case kKindItf: return result > 0 || count >= 6 || ((count == 4 || count == 5) && !(kinds & kKindEanUpc));
    case kKindStd2of5:
    case kKindCode93: return result > 0 || count >= 2;
    case kKindEanUpc: return result > 0 || (count >= 3 && count >= keptItf);
    default: return count >= 2;
    }
}

// An ITF read of 4 or 5 characters, kept while the later tries of the position run.
struct KeptItf {
    uint8_t chars[kLinearCharsMax];
    int count = 0;
};

// The walked list of one cursor and its place.
struct Cursor {
    const int* list = nullptr;
    int index = 0;
    int64_t position = 0;  // 1/16 sample before the cursor's element
    bool enabled = true;
    bool reversed = false;
};

}  // namespace

int ScanLineDispatch(EngineContext& ctx, int dir, int sense, int y, int x, int extent) {
    LinearWorkArea& lin = ctx.Linear;
    LinearRoadState& road = lin.Road;
    lin.SymbolMayContinue = 0;
    road.LastMarkedKind = -1;
    road.EdgeNarrowDark = road.EdgeNarrowLight = -1;
    road.EdgeContrastFloor = 256;

    uint8_t* greys = lin.SecondGrey.get();
    const int capacity = std::min(lin.ElementCapacity, static_cast<int>(lin.Elements.size / 2));
    int* forward = lin.Elements.get();
    int* backward = forward + capacity;
    // A line laid before in this area (the centre line of several regions, a row scanned
    // again) gives back its greys and elements.
    const SweptLineKey key = SweptLineKeyOf(ctx, dir, sense, y, x, extent, kKeptDispatchLine, capacity);
    int n = 0;
    int samples = FindSweptLine(ctx, key, lin.SecondGrey, forward, capacity, n);
    const bool kept = samples >= 0;
    if (!kept) samples = SampleScanLine(ctx, dir, sense, y, x, extent, greys, lin.SecondGrey.size);
    if (samples < 50) return -1;
    const int profileStart[2] = {ctx.Profile.StartRow, ctx.Profile.StartColumn};
    const int profileEnd[2] = {ctx.Profile.EndRow, ctx.Profile.EndColumn};
    const bool startAtImageBorder = PointOnImageBorder(ctx, profileStart[0], profileStart[1]);
    const bool endAtImageBorder = PointOnImageBorder(ctx, profileEnd[0], profileEnd[1]);
    if (!kept) {
        n = ExtractBorderLineEdges(ctx, kEdgesQuietZonesElseNone, greys, samples, lin.SecondGrey.size,
                                   startAtImageBorder, endAtImageBorder, forward, capacity);
        if (n != 0 && ctx.Linear.LinearLineKind != 0) n = RefineLineEdges(ctx, greys, samples, forward, n);
        KeepSweptLine(ctx, key, lin.SecondGrey, samples, forward, n);
    }
    if (n == 0) return -1;
    if ((ctx.Run.SymbologyMask & 0x80) || (lin.LinearModeBits & 0x2)) {
        road.LineContrast = ElementContrast(greys, samples, forward, n);
        // A row scan ends its lines where they grow much fainter than its first one.
        if (road.RowScanMode != 0 && 3 * int64_t{road.LineContrast} < road.RowScanContrast) return -1;
    }

    road.LineDirection = 1;
    road.FullReadAtPosition = 0;
    road.ItfEndSaved = 0;
    EanLineReset(ctx);
    road.ReadTableCount = 0;
    road.LineMask = lin.LinearEnableMask;
    if (road.CompositePending & 0x003) road.LineMask |= kKindDataBar;
    if (road.CompositePending & 0x030) road.LineMask |= kKindEanUpc;
    if (road.CompositePending & 0x700) road.LineMask |= kKindCode128;
    auto buildReversed = [&] {
        for (int i = 0; i < n; ++i) backward[i] = forward[n - 1 - i];
    };
    buildReversed();

    Cursor cursors[2];
    cursors[0].list = forward;
    cursors[1].list = backward;
    cursors[1].reversed = true;
    const int* rect = road.ScanRect;
    const bool startOnBorder = dir == 0 ? rect[2] <= 1 : rect[0] <= lin.LinearScanRowLimits[0];
    for (int turn = 0;; ++turn) {
        Cursor& c = cursors[turn % 2];
        Cursor& other = cursors[(turn + 1) % 2];
        if (!c.enabled) {
            if (!other.enabled) return -1;
            continue;
        }
        const int remaining = n - c.index;
        if (remaining < 7 || cursors[0].index > n / 2) return -1;
        const int* P = c.list + c.index;
        lin.LineStartsAtBorder = cursors[0].index == 0 && (c.reversed || startOnBorder) ? 1 : 0;
        lin.LineStartElement = c.index;
        lin.LineEndsAtBorder = (c.reversed ? startAtImageBorder : endAtImageBorder) ? 1 : 0;
        const uint16_t kinds = road.PendingLinearKinds ? road.PendingLinearKinds : road.LineMask;
        const uint16_t family = road.PendingFamily ? road.PendingFamily : ctx.Run.SymbologyMask;
        const bool quiet = P[0] > P[1] + P[2] + P[3] || (lin.LineStartsAtBorder && cursors[0].index == 0);
        road.HitKind = -1;
        if ((family & 0x82) && quiet) {
            KeptItf kept;
            for (const StartTest& t : kStartTests) {
                if (!(kinds & t.kind)) continue;
                lin.SymbolMayContinue = 0;
                if (t.kind == kKindItf || t.kind == kKindStd2of5) ResetTwoOfFiveLength(lin.Itf.Length);
                lin.LinearCharCount = 0;
                lin.ReadResult = t.read(ctx, P, remaining, 0);
                if (IsCandidate(ctx, t.kind, lin.ReadResult, kinds, kept.count)) {
                    road.HitKind = t.kind;
                    break;
                }
                const int count = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
                if (t.kind == kKindItf && lin.ReadResult <= 0 && (count == 4 || count == 5)) {
                    std::copy(lin.LinearChars, lin.LinearChars + count, kept.chars);
                    kept.count = count;
                }
            }
            if (road.HitKind < 0 && kept.count > 0) {
                std::copy(kept.chars, kept.chars + kept.count, lin.LinearChars);
                lin.LinearCharCount = kept.count;
                lin.ReadResult = -1;
                road.HitKind = kKindItf;
            }
        }
        if (road.HitKind < 0 && (family & 0x82) && (kinds & kKindDataBar) &&
            remaining >= (lin.DataBar.DataBarReadUnderWay > 0 ? 13 : 21)) {
            lin.LinearCharCount = 0;
            lin.ReadResult = DataBarReadLine(ctx, P, remaining, 0);
            if (lin.ReadResult == -8) return -1;
            if (lin.ReadResult > 0 || lin.DataBar.DataBarPairsRead > 0) {
                road.HitKind = kKindDataBar;
                // In the second phase of a DataBar row scan a row read before ends the line.
                const int mode = lin.DataBar.DataBarMode;
                if (road.RowScanPhase == 2 && mode > 0 && road.RowScanMode == 1 << (mode - 1) &&
                    lin.ReadResult <= 0 && DataBarSameSegments(ctx))
                    return -1;
            }
        }
        if (road.HitKind < 0 && ((family & 0x44) || (road.CompositePending & 0x733))) {
            const int r = StackedLineCandidate(ctx, family, P, remaining, c.reversed ? 1 : 0);
            if (r == -8) return -1;
            if (r >= 0) road.HitKind = r;
        }
        int64_t start16 = c.position + P[0];
        if (road.HitKind == kKindDataBar) {
            // A DataBar candidate is aimed at its first finder's bar.
            start16 = c.position;
            for (int i = 0; i < lin.DataBar.CandidateElement && i < remaining; ++i) start16 += P[i];
        }
        // EAN/UPC with add-ons enabled: the add-on after a complete read's end guard on the side
        // the digits ran to, else before the position. Its quiet zone is looked for beyond it.
        uint8_t addOn[6];
        int addOnLength = -1, addOnElements = 0;
        bool addOnForward = false;
        if (road.HitKind == kKindEanUpc && lin.AddOnSearch != 0) {
            addOnForward = lin.ReadResult > 0 && lin.Ean.Try.Direction > 0;
            addOnLength = addOnForward ? EanReadAddOn(ctx, c.list, n, c.index + lin.SymbolElementCount + 1, 1, addOn)
                                       : EanReadAddOn(ctx, c.list, n, c.index, -1, addOn);
            if (addOnLength > 0) addOnElements = addOnLength == 5 ? 32 : 14;
        }
        if (road.HitKind > 1) {
            // The quiet zone before the candidate on the grey profile.
            int64_t quiet16 = start16;
            if (addOnElements > 0 && !addOnForward && c.index >= addOnElements)
                for (int i = 0; i < addOnElements; ++i) quiet16 -= P[-i];
            auto sampleAt = [&](int64_t position16) {
                return std::clamp(static_cast<int>(c.reversed ? samples - position16 / 16 - 1 : position16 / 16), 0,
                                  samples - 1);
            };
            const int startSample = sampleAt(start16);
            const int step = c.reversed ? -1 : 1;
            // The module levels of the symbol's first elements (of a DataBar, from the dark
            // element of its first finder the reader reports).
            const int first = road.HitKind == kKindDataBar ? std::clamp(lin.DataBar.CandidateElement, 1, remaining - 1) : 1;
            road.EdgeContrastFloor = EdgeModuleLevels(ctx, road.HitKind, 0, P + first, 1, remaining - first, greys,
                                                      samples, startSample, step);
            const int width = (2 * std::max(0, road.EdgeNarrowDark) + std::max(0, road.EdgeNarrowLight)) / 16;
            bool clear = (lin.LineStartsAtBorder && cursors[0].index == 0) ||
                               road.HitKind == kKindDataBar ||
                               QuietZoneClear(greys, samples, sampleAt(quiet16), -step, width, road.EdgeDarkLevel,
                                              road.EdgeLightLevel);
            // A complete read: the quiet zone beyond its far end (or its add-on's), looking back
            // into the symbol.
            const int elements = lin.SymbolElementCount + (addOnForward ? addOnElements : 0);
            if (clear && lin.ReadResult > 0 && road.HitKind != kKindDataBar && elements >= 14 &&
                elements < remaining - 1) {
                int64_t far16 = start16;
                for (int i = 1; i <= elements; ++i) far16 += P[i];
                const int farSample = std::clamp(
                    static_cast<int>(c.reversed ? samples - far16 / 16 : far16 / 16 - 1), 0, samples - 1);
                const int floor = EdgeModuleLevels(ctx, road.HitKind, 1, P + elements, -1, elements, greys, samples,
                                                   farSample, -step);
                if (floor < 256) road.EdgeContrastFloor = (road.EdgeContrastFloor + floor) / 2;
                const int farWidth = (2 * std::max(0, road.EdgeNarrowDark) + std::max(0, road.EdgeNarrowLight)) / 16;
                const bool farAtBorder = c.reversed ? startAtImageBorder : endAtImageBorder;
                // Beyond an add-on the zone is also judged on 3 modules of its last digit.
                const bool farClear =
                    (farAtBorder && elements == remaining - 2) ||
                    QuietZoneClear(greys, samples, farSample, step, farWidth, road.EdgeDarkLevel,
                                   road.EdgeLightLevel) ||
                    (addOnForward && addOnElements > 0 &&
                     QuietZoneClear(greys, samples, farSample, step, EanAddOnQuietWidth(P + elements, -1),
                                    road.EdgeDarkLevel, road.EdgeLightLevel));
                if (!farClear) clear = false;
            }
            if (!clear) road.HitKind = -1;
        }
        if (road.HitKind > 1) {
            const DataBarState& db = lin.DataBar;
            const bool accepted =
                lin.ReadResult > 0 || lin.LinearCharCount >= 3 ||
                (road.HitKind == kKindDataBar &&
                 (db.DataBarPairsRead > 0 ||
                  (db.DataBarEndCode > 0 && (db.DataBarReadUnderWay > 0 || lin.LinearCharCount > 0))));
            if (accepted) {
                // An EAN/UPC read narrows the line to its kind only when complete or kept in part.
                if (road.HitKind != kKindEanUpc || lin.ReadResult > 0 || lin.Ean.PartialRead)
                    road.LineMask = static_cast<uint16_t>(road.HitKind);
                if (addOnLength > 0) EanVoteAddOn(ctx, addOn, addOnLength);
                            road.LinearCandidateSeen = 1;
                road.HitDirection.Set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
                road.HitDirection.Valid = 1;
                for (const StartTest& t : kStartTests)
                    if (t.kind == road.HitKind && t.copy && lin.ReadResult > 0) lin.ReadResult = t.copy(ctx);
                road.FullReadAtPosition = lin.ReadResult > 0 ? 1 : 0;
                // The parked EAN/UPC met again by the search for its 2D component.
                if (road.HitKind == kKindEanUpc && road.RowScanMode == kRowScanComposite && road.RefoundMarker == 1 &&
                    (lin.ReadResult > 0 || lin.Ean.PartialRead)) {
                    road.RefoundMarker = kRefound;
                    return 0;
                }
            }
            road.ReadTableCount = 0;
            // The candidate's first bar edge in the image.
            const DirectionSet& set = dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor;
            const int s = c.reversed ? -1 : 1;
            const int* origin = c.reversed ? profileEnd : profileStart;
            auto pointAt = [&](int64_t position16, int& py, int& px) {
                const int64_t along = position16 * set.Cos / 16384 * s, across = position16 * set.Sin / 16384 * s;
                if (dir == 0) py = origin[0] + static_cast<int>(across), px = origin[1] + static_cast<int>(along);
                else py = origin[0] + static_cast<int>(along), px = origin[1] + static_cast<int>(across);
            };
            int py, px, ey, ex;
            pointAt(start16, py, px);
            // The start of a complete read (the line the sweep does not read again); none else.
            road.SymbolStartPoint[0] = road.FullReadAtPosition ? py : ctx.Geometry.ImageHeight;
            road.SymbolStartPoint[1] = road.FullReadAtPosition ? px : ctx.Geometry.ImageWidth;
            // A symbol cut by the image border at the line's end has no edge before its first
            // bar there: the bar's far edge is traced instead, or, when that too lies at the
            // border, the second bar's leading edge.
            const bool cut = c.index == 0 && (c.reversed ? endAtImageBorder : startAtImageBorder) && start16 < 32 &&
                             road.HitKind != kKindDataBar && remaining > 3;
            road.TraceFarEdge = cut && start16 + P[1] >= 48 ? 1 : 0;
            pointAt(!cut ? start16 : road.TraceFarEdge ? start16 + P[1] : start16 + P[1] + P[2], ey, ex);
            road.BarEdgePoint[0] = ey;
            road.BarEdgePoint[1] = ex;
            const DataBarState& stored = lin.DataBar;
            if (road.HitKind == kKindDataBar && stored.StoredSet >= 0 && stored.StoredSet < stored.Store.Count &&
                stored.DataBarPairsRead > stored.Store.Sets[stored.StoredSet].EndsPairs) {
                // The pairs this line filed, more than any read of their row placed: the row's
                // ends as a swept line's read gives them. (The walk made its one try at the
                // list's search position: the symbol's first element is the list's second.)
                int oy, ox;
                pointAt(c.position, oy, ox);
                DataBarRecordRow(ctx, dir, s * sense, oy, ox, P, remaining, 1);
            }
            bool placed = true;
            if (accepted && road.FullReadAtPosition) {
                // The read of this line is the first vote of the candidate; a read whose end
                // lies beyond the line is no candidate (a DataBar printed up to the picture's
                // border ends with the last element it met).
                int dy = 0, dx = 0;
                const int length =
                    road.HitKind == kKindDataBar ? DataBarSymbolLength(ctx, remaining - 1) : lin.SymbolElementCount;
                placed = ElementToPoint(ctx, road.HitKind, length, P + 1, remaining - 1, dir, s * sense, dy, dx) != 0;
                if (placed) {
                    const int length = road.HitKind == kKindCode128 ? lin.ReadResult : ctx.Symbol.DataLength;
                    const int w = VoteRead(ctx, ctx.Symbol.SymbolData, length);
                    if (w >= 0) LineEdgeStats(ctx, dir, 3, w, py, px, py + dy, px + dx);
                    if (road.HitKind == kKindItf) {
                        road.ItfEndPoint[0] = py + dy;
                        road.ItfEndPoint[1] = px + dx;
                        road.ItfEndSaved = 1;
                    }
                }
            }
            // A partial read of a symbol that runs on beyond the line's end: the scan rectangle
            // already reaches the image border, so nothing more of it lies on this line. (A GS1
            // DataBar line files the pairs it read for the assembly.)
            if (accepted && placed && lin.ReadResult <= 0 && road.HitKind != kKindDataBar &&
                RunsBeyondLine(ctx, c.list, n))
                return -1;
            // Once a PDF417 or MicroPDF417 candidate was seen in the area, linear candidates
            // are decoded only for the linear component of a composite under way.
            if (accepted && placed &&
                (ctx.Stacked.Reader.StackedCandidateSeen == 0 || ctx.Stacked.Composite.State > 0)) {
                const DirectionSet saved = set;
                if (road.HitKind != road.LastMarkedKind) ClearTriedCells(ctx);
                const int r = LinearDecodeLine(ctx, dir, s * sense, ey, ex);
                if (r > 0) return r;
                buildReversed();  // the swept lines used the reversed list's half of the buffer
                if (ctx.Trace.StopWord) return -1;
                if (road.CompositeLinkFlag <= 0) (dir == 1 ? ctx.Direction.YMajor : ctx.Direction.XMajor) = saved;
                if (road.SweepLineLength > 0) {
                    MarkTriedCells(ctx, dir, s * sense, ey, ex);
                    road.LastMarkedKind = road.HitKind;
                }
                if (road.LinearAreaDone != 0) return -1;
                if (r == -9) return -9;
                c.enabled = false;
                if (!other.enabled) return -1;
                continue;
            }
        } else if (road.HitKind == 0 || road.HitKind == 1) {
            const int r = StackedDecodeCandidate(ctx, road.HitKind, dir, c.reversed ? -sense : sense, c.list,
                                                 c.index, n);
            if (road.LinearAreaDone != 0 || ctx.Trace.StopWord) return -1;
            if (r > 0 || r == -9) return r;
            c.enabled = false;
            if (!other.enabled) return -1;
            continue;
        }
        c.position += static_cast<int64_t>(P[0]) + P[1];
        c.index += 2;
    }
}

}  // namespace vistrel
