// Sub-pixel edge extraction: edges sit at the extrema of the grey slope, and the grey
// extrema between them decide which slope extrema are real edges.
#include <algorithm>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"

namespace vistrel {

namespace {

enum class Extreme { None, Minimum, Maximum };

// The walk's state over one profile.
class EdgeWalk {
public:
    EdgeWalk(const int16_t* d, int length, int* widths, int capacity)
        : D(d), length_(length), widths_(widths), capacity_(capacity) {}

    const int16_t* D;
    int u = 0;         // position of the last edge, 1/16 sample
    int n = 0;         // widths written
    int parity = 0;    // 0: a falling edge comes next
    int a1 = 0, a2 = 512, a3 = 512, a4 = 512;

    // D[i], with D[-1] = D[-2] = 0 and the slope after the profile 0.
    int Slope(int i) const { return i < 0 || i >= length_ ? 0 : D[i]; }

    // Interpolated position of the slope extremum found at k (1 <= k < length), 1/16 sample.
    int Position(int k) const {
        const int c = D[k] - D[k - 1];
        const int f = c - (D[k - 1] - (k >= 2 ? D[k - 2] : 0));
        if (c == 0 || f == 0) return 16 * k;
        return 16 * k - ((c * 32 / f + 1) >> 1);
    }

    // An edge at `position`; false when the list is full (the extraction then fails).
    bool Place(int position) {
        if (n >= capacity_ - 2) return false;
        widths_[n++] = position - u;
        u = position;
        parity ^= 1;
        a4 = a3;
        a3 = a2;
        a2 = a1;
        return true;
    }

    // Takes the last edge back; false when there is none (the extraction then fails).
    bool Remove() {
        if (--n < 0) return false;
        parity ^= 1;
        a2 = a3;
        a3 = a4;
        u -= widths_[n];
        return true;
    }

    int Close(int end) {
        if (parity == 1) {
            if (end + 1 >= length_) {
                if (n >= capacity_ - 1) return 0;
                int w = length_ * 16 - u - 16;
                widths_[n++] = w == 0 ? 1 : w;
                widths_[n++] = 16;
                return n;
            }
            const int k = end + 1;
            const int c = Slope(k) - Slope(k - 1), previous = Slope(k - 1) - Slope(k - 2);
            const bool reverses = (c > 0 && previous < 0) || (c < 0 && previous > 0);
            if (!Place(reverses ? Position(k) : 16 * k)) return 0;
        }
        if (n >= capacity_) return 0;
        const int w = length_ * 16 - u;
        widths_[n++] = w == 0 ? 1 : w;
        return n;
    }

private:
    int length_;
    int* widths_;
    int capacity_;
};

// Threshold of an accepted grey extreme.
int ExtremeThreshold(int b, bool clean, int m0, int largest) {
    if (b <= 9) return b / 2;
    if (clean) {
        const bool flat = largest < 2 * b;
        if ((flat ? b / 6 : largest / 8) >= m0) return flat ? b / 6 : largest / 10;
        return m0;
    }
    if (b < 40) return 3;
    if (b < 60) return 5;
    if (b < 80) return 10;
    if (b < 120) return 15;
    return 20;
}

// A profile's levels, as ProfileStatistics gives them (b: the mean edge amplitude), and its
// quiet zones as FindLeftQuietZone / FindRightQuietZone give them (left: where the first fall
// begins, right: the index after the last rise; their noise), searched once for every walk.
struct ProfileLevels {
    int b = 0, contrast = 0, imbalance = 0, darkLevel = 0, lightLevel = 0, runs = 0, largest = 0;
    int left = 0, right = 0, leftNoise = 0, rightNoise = 0;
};

// The walk over a profile whose slopes are in the ScanDerivative buffer.
int WalkEdges(EngineContext& ctx, int mode, const uint8_t* s, int length, const ProfileLevels& levels,
              int* widths, int capacity) {
    ScanProfile& p = ctx.Profile;
    WorkBuffer<int16_t>& derivative = ctx.Linear.ScanDerivative;
    const int b = levels.b, contrast = levels.contrast, imbalance = levels.imbalance;
    const int darkLevel = levels.darkLevel, lightLevel = levels.lightLevel, runs = levels.runs;
    const int largest = levels.largest;
    int start = 0, end = length - 1, qL = 0, qR = 0;
    if (mode == kEdgesBothQuietZones || mode == kEdgesLeftQuietZone) start = levels.left, qL = levels.leftNoise;
    if (mode == kEdgesBothQuietZones || mode == kEdgesRightQuietZone)
        end = std::min(levels.right, length - 1), qR = levels.rightNoise;
    int m0 = 10;
    if (mode == kEdgesBothQuietZones) m0 = std::max(qL, qR);
    else if (mode == kEdgesLeftQuietZone) m0 = qL;
    else if (mode == kEdgesRightQuietZone) m0 = qR;
    const bool leftZone = mode == kEdgesBothQuietZones || mode == kEdgesLeftQuietZone;
    // A leading quiet zone needs room, and it is no quiet zone when the profile begins nearer
    // the dark level than the peak where the first fall starts: a bar cut by the image border.
    if (leftZone && (start <= 4 || 2 * s[0] < s[start] + darkLevel)) return 0;

    const bool clean = !((ctx.Stacked.StackedReadingFlag != 0 && ctx.Linear.LinearLineKind != 0) ||
                         (end - start) / runs < 4 || contrast < b / 2 || imbalance > 5);
    p.Clean = clean ? 1 : 0;
    int T = ExtremeThreshold(b, clean, m0, largest);
    if (ctx.Stacked.StackedReadingFlag != 0 && ctx.Stacked.StackedEdgeFloor != 256 &&
        T < ctx.Stacked.StackedEdgeFloor)
        T = ctx.Stacked.StackedEdgeFloor;

    EdgeWalk w(derivative.get(), length, widths, capacity);
    Extreme kind = Extreme::None;
    int level = -255;
    // A profile without a leading quiet zone that begins on a dark element (a symbol cut at
    // the image border) gets a light margin, so that its first bar is kept. The walk sees a
    // margin of one sample; the bar is then given back its first sample (below).
    const bool darkStart = !leftZone && 2 * s[start] < darkLevel + lightLevel &&
                           2 * s[start + 1] < darkLevel + lightLevel;
    if (darkStart && !w.Place(16 * start + 16)) return 0;
    int lastExtreme = start, previousExtreme = start;
    bool noEdgeSinceExtreme = true;  // F0
    int parityAtExtreme = 0;
    bool pending = false;
    int lastSlopeExtremum = -1;
    int nextNonzero = start;  // scan pointer for the sign of a zero slope

    // The walk's positions k - 1 and k lie inside the profile: their slopes are read directly.
    const int16_t* D = derivative.get();
    // Sign of a zero slope D[i]: that of the next nonzero one (not negative when none).
    auto negativeAfter = [&](int i) {
        if (nextNonzero < i) nextNonzero = i;
        while (nextNonzero < length && D[nextNonzero] == 0) ++nextNonzero;
        return nextNonzero < length && D[nextNonzero] < 0;
    };

    // Carried from k - 1 to k: the slope, its sign and its change (c').
    int slopeBefore = D[start];
    bool isNegative = slopeBefore != 0 ? slopeBefore < 0 : negativeAfter(start);
    int previousChange = 0;
    int ignoredAt = -1;  // the last k whose grey extreme at k - 1 no edge may follow
    for (int k = start + 1; k <= end; ++k) {
        const int slope = D[k], before = slopeBefore;
        const bool wasNegative = isNegative;
        isNegative = slope != 0 ? slope < 0 : negativeAfter(k);
        const int c = slope - before;
        // A slope extremum lies at k where the change of the slope is 0 or turns.
        const bool slopeExtremum = c == 0 || c * previousChange < 0;
        slopeBefore = slope;
        previousChange = c;

        // Grey extreme at k - 1.
        if (wasNegative != isNegative) {
            const int g = s[k - 1];
            if ((kind == Extreme::Minimum && g <= darkLevel && g > level) ||
                (kind == Extreme::Maximum && g >= lightLevel && g < level)) {
                ignoredAt = k;
            } else if (std::abs(level - g) > T) {
                bool repeated = false;
                if (kind == Extreme::None) {
                    kind = isNegative ? Extreme::Maximum : Extreme::Minimum;
                } else if (kind == Extreme::Maximum) {
                    if (g > level) {
                        repeated = true;
                        if (!noEdgeSinceExtreme && !w.Remove()) return 0;
                    } else {
                        kind = Extreme::Minimum;
                    }
                } else {
                    if (g < level) {
                        repeated = true;
                        if (!noEdgeSinceExtreme && parityAtExtreme == 1 && !w.Remove()) return 0;
                    } else {
                        kind = Extreme::Maximum;
                    }
                }
                pending = !repeated && noEdgeSinceExtreme && (leftZone || w.n > 0);
                level = g;
                previousExtreme = lastExtreme;
                lastExtreme = k;
                parityAtExtreme = w.parity;
                noEdgeSinceExtreme = true;
            } else {
                if (kind == Extreme::Maximum) level = std::max(level, g);
                else level = std::min(level, g);
                ignoredAt = k;
            }
        }

        if (!slopeExtremum) {
            if (pending && lastSlopeExtremum > previousExtreme && lastSlopeExtremum < lastExtreme) {
                if (!w.Place(w.Position(lastSlopeExtremum))) return 0;
                pending = false;
                noEdgeSinceExtreme = false;
            }
            continue;
        }
        lastSlopeExtremum = k;
        w.a1 = std::abs(before);
        if (!pending && w.a1 <= 7 && std::abs(slope) <= 7) continue;
        const bool agrees = w.parity == 0 ? before <= 0 : before >= 0;
        const int g = s[k - 1], m = ignoredAt == k ? -1 : g;

        // What this extremum does: place an edge, move the last one or the last two.
        int removals = 0;
        bool place = false, flipKind = false;
        if (!agrees && k == lastExtreme) {
            if (w.a1 > w.a2) removals = 1, place = true;
        } else if (!noEdgeSinceExtreme) {
            if (agrees && before != 0 && w.a1 > w.a3 && m >= 0)
                removals = 2, place = true, flipKind = true;
            else if (!agrees && w.a1 > w.a2)
                removals = 1, place = true;
        } else if (pending) {
            place = true;
        } else if (agrees && (m >= 0 || !clean)) {
            place = true;
        } else {
            const bool wrongSide = w.parity == 0 ? g <= level : g >= level;
            if (!(m <= 0 || wrongSide || w.a2 >= w.a1)) removals = 1, place = true, flipKind = true;
        }
        if (!place) continue;
        for (int r = 0; r < removals; ++r)
            if (!w.Remove()) return 0;
        if (flipKind && kind != Extreme::None) kind = kind == Extreme::Maximum ? Extreme::Minimum : Extreme::Maximum;
        const bool wasPending = pending;
        if (!w.Place(w.Position(k))) return 0;
        pending = false;
        if (k == lastExtreme) {
            if (wasPending) parityAtExtreme = w.parity;
        } else {
            noEdgeSinceExtreme = false;
        }
    }
    const int n = w.Close(end);
    if (darkStart && n >= 2 && widths[0] == 16 * start + 16) {
        widths[1] += widths[0] - 1;
        widths[0] = 1;
    }
    return n;
}

// Index, counted from the profile's start (step 1) or end (step -1), of the peak where the
// first fall of at least `amplitude` begins; -1 when there is none.
int FirstDeepFall(const uint8_t* s, int length, int step, int amplitude) {
    const int first = step > 0 ? 0 : length - 1;
    int peak = s[first], peakIndex = 0;
    bool rising = true;
    for (int i = 1; i < length; ++i) {
        const int v = s[first + step * i], before = s[first + step * (i - 1)];
        if (rising && v < before) {
            peak = before;
            peakIndex = i - 1;
            rising = false;
        } else if (!rising && v > before) {
            rising = true;
        }
        if (!rising && peak - v >= amplitude) return peakIndex;
    }
    return -1;
}

}  // namespace

int ExtractLineEdges(EngineContext& ctx, int mode, const uint8_t* s, int length, int* widths,
                     int capacity) {
    ScanProfile& p = ctx.Profile;
    WorkBuffer<int16_t>& derivative = ctx.Linear.ScanDerivative;
    p.MeanAmplitude = 0;
    if (!s || !widths || length < 2 || capacity < 3 || !derivative ||
        static_cast<size_t>(length) > derivative.size)
        return 0;
    ProfileLevels levels;
    levels.b = ProfileStatistics(s, length, derivative.get(), levels.contrast, levels.imbalance, levels.darkLevel,
                                 levels.lightLevel, levels.runs, levels.largest);
    if (levels.b == 0) return 0;
    p.MeanAmplitude = levels.b;
    if (mode != kEdgesNoQuietZone && mode != kEdgesRightQuietZone && mode != kEdgesRightQuietZoneElseNone)
        levels.left = FindLeftQuietZone(s, length, 15, levels.leftNoise);
    if (mode != kEdgesNoQuietZone && mode != kEdgesLeftQuietZone)
        levels.right = FindRightQuietZone(s, length, 15, levels.rightNoise);
    if (mode != kEdgesQuietZonesElseNone && mode != kEdgesQuietZonesUnlessDeepFall &&
        mode != kEdgesRightQuietZoneElseNone)
        return WalkEdges(ctx, mode, s, length, levels, widths, capacity);
    // The profile's levels and quiet zones serve both walks.
    int first = mode == kEdgesRightQuietZoneElseNone ? kEdgesRightQuietZone : kEdgesBothQuietZones;
    if (mode == kEdgesQuietZonesUnlessDeepFall) {
        const int deep = std::max(15, levels.b);
        const bool left = levels.leftNoise >= levels.b && FirstDeepFall(s, length, 1, deep) > 4;
        const bool right = levels.rightNoise >= levels.b && FirstDeepFall(s, length, -1, deep) > 4;
        first = left ? (right ? kEdgesNoQuietZone : kEdgesRightQuietZone)
                     : (right ? kEdgesLeftQuietZone : kEdgesBothQuietZones);
    }
    const int n = WalkEdges(ctx, first, s, length, levels, widths, capacity);
    return n != 0 ? n : WalkEdges(ctx, kEdgesNoQuietZone, s, length, levels, widths, capacity);
}

}  // namespace vistrel
