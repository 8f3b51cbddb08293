// ExtractBorderLineEdges against a plain version that reads the line's whole grey range before
// it tests the border ends for a cut bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/linear/road/line_checks.h"

namespace vistrel {
namespace {

// Runs ExtractBorderLineEdges on 3000 pseudo-random grey lines and compares it with a plain
// reference. The reference decides at each requested end whether a bar is cut off there, pads such
// an end with light samples in a vector of its own, extracts the edges and takes the padding off
// the outer widths again. An Extraction holds either result, so count, widths and the line's own
// samples must all agree; the last shows that the tested call leaves the samples in use as they
// were.
struct Extraction {
    int count = 0;
    std::vector<int> widths;
    std::vector<uint8_t> greys;
    bool operator==(const Extraction& o) const { return count == o.count && widths == o.widths && greys == o.greys; }
};

Extraction ReferenceBorderEdges(EngineContext& ctx, int mode, std::vector<uint8_t> greys, int count, bool start,
                                bool end, int capacity) {
    Extraction r;
    r.widths.assign(capacity, 0);
    int darkest = 255, lightest = 0;
    for (int i = 0; i < count; ++i) darkest = std::min<int>(darkest, greys[i]), lightest = std::max<int>(lightest, greys[i]);
    // Greys from 20 to 220 give middle 120, which splits bars from spaces, and dark 70, the
    // highest end grey that still counts as a bar.
    const int middle = (darkest + lightest) / 2, dark = darkest + (lightest - darkest) / 4;
    auto cutBar = [&](int from, int step) {
        // The count is tested first because an empty line makes from -1 at the back end.
        if (count < 2 || greys[from] > dark) return false;
        std::vector<int> runs(1, 0);
        // An odd number of runs means a bar is being collected. Going on until a tenth run opens
        // completes the ninth; a ninth run that ends with the line counts too.
        for (int i = from; i >= 0 && i < count && runs.size() < 10; i += step) {
            if ((runs.size() % 2 == 1) != (greys[i] < middle)) runs.push_back(0);
            ++runs.back();
        }
        if (runs.size() < 9) return false;
        runs.resize(9);
        // The end bar counts as cut unless it is wider than each of the eight runs after it: 5
        // samples beside a widest of 5 is cut, 6 is not.
        return runs[0] <= *std::max_element(runs.begin() + 1, runs.end());
    };
    const int front = start && cutBar(0, 1) ? 8 : 0, back = end && cutBar(count - 1, -1) ? 8 : 0;
    const size_t padded = static_cast<size_t>(count) + front + back;
    // Padding is all or nothing: when both ends need 8 samples and only 12 fit, neither is padded
    // and the line is extracted as it stands.
    if ((front == 0 && back == 0) || padded > greys.size() || padded > ctx.Linear.ScanDerivative.size) {
        const int m = ctx.Linear.LinearEnableMask != 0 && mode == kEdgesQuietZonesElseNone
                          ? kEdgesQuietZonesUnlessDeepFall : mode;
        r.count = MergeInkGaps(greys.data(), count, r.widths.data(),
                               ExtractLineEdges(ctx, m, greys.data(), count, r.widths.data(), capacity));
    } else {
        std::vector<uint8_t> line(padded, static_cast<uint8_t>(lightest));
        std::copy(greys.begin(), greys.begin() + count, line.begin() + front);
        const int length = static_cast<int>(line.size());
        r.count = MergeInkGaps(line.data(), length, r.widths.data(),
                               ExtractLineEdges(ctx, mode, line.data(), length, r.widths.data(), capacity));
        if (r.count >= 2) {
            // Widths count 16 to a sample, so 8 samples of padding are 128 and a width of 200
            // becomes 72. The floor of 1 keeps the outer element from vanishing.
            r.widths[0] = std::max(1, r.widths[0] - 16 * front);
            r.widths[r.count - 1] = std::max(1, r.widths[r.count - 1] - 16 * back);
        }
    }
    r.widths.resize(std::max(r.count, 0));
    r.greys.assign(greys.begin(), greys.begin() + count);
    return r;
}

uint32_t Next(uint32_t& s) {
    // The product wraps modulo 2^32. The shift drops the low bits, which repeat soonest in such a
    // generator, and leaves 24 bits, so casts to int stay positive.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Bars and spaces of 1 to 8 samples between random dark and light levels, beginning and
// ending anywhere; every fourth line's ends sit at the level that decides the cut-bar test
// (a quarter of the range above the darkest sample) or one grey above it.
std::vector<uint8_t> RandomLine(uint32_t& seed, int count) {
    const int darkLevel = static_cast<int>(Next(seed) % 120), lightLevel = 130 + static_cast<int>(Next(seed) % 126);
    std::vector<uint8_t> s;
    bool isDark = Next(seed) % 2 == 0;
    while (static_cast<int>(s.size()) < count) {
        const int run = 1 + static_cast<int>(Next(seed) % (Next(seed) % 3 == 0 ? 40 : 8));
        for (int k = 0; k < run; ++k) {
            const int level = isDark ? darkLevel : lightLevel;
            s.push_back(static_cast<uint8_t>(std::clamp(level + static_cast<int>(Next(seed) % 21) - 10, 0, 255)));
        }
        isDark = !isDark;
    }
    s.resize(static_cast<size_t>(count));
    if (Next(seed) % 4 == 0 && count >= 2) {
        const auto [lo, hi] = std::minmax_element(s.begin() + 1, s.end() - 1);
        const int d = count > 2 ? *lo : 0, l = count > 2 ? *hi : 255;
        // With inner greys from 20 to 220 the end becomes 70 or 71, just inside or just outside
        // the dark limit; the clamp keeps the line's range unchanged.
        s.front() = static_cast<uint8_t>(std::clamp(d + (l - d) / 4 + static_cast<int>(Next(seed) % 2), d, l));
        s.back() = static_cast<uint8_t>(std::clamp(d + (l - d) / 4 + static_cast<int>(Next(seed) % 2), d, l));
    }
    return s;
}

TEST(ExtractBorderLineEdges, AgreesWithFullRangeReference) {
    auto ctx = std::make_unique<EngineContext>();
    // The longest line has 519 samples, 535 with both ends padded, so this buffer never prevents
    // padding and the grey buffer's room decides.
    ctx->Linear.ScanDerivative.Allocate(600);
    uint32_t seed = 4242;
    for (int trial = 0; trial < 3000; ++trial) {
        const int count = trial % 50 == 0 ? static_cast<int>(Next(seed) % 3) : 20 + static_cast<int>(Next(seed) % 500);
        std::vector<uint8_t> greys = RandomLine(seed, count);
        greys.resize(static_cast<size_t>(count) + (trial % 7 == 0 ? 4 : 20), 0);  // room for padding, or not
        const bool start = trial % 4 != 1, end = trial % 4 != 2;
        const int mode = trial % 3 == 0 ? kEdgesRightQuietZoneElseNone : kEdgesQuietZonesElseNone;
        ctx->Linear.LinearEnableMask = trial % 5 == 0 ? 0 : 0xFF80;
        const int capacity = count + 20;
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Extraction want = ReferenceBorderEdges(*ctx, mode, greys, count, start, end, capacity);
        Extraction got;
        got.widths.assign(capacity, 0);
        got.count = ExtractBorderLineEdges(*ctx, mode, greys.data(), count, greys.size(), start, end,
                                           got.widths.data(), capacity);
        got.widths.resize(std::max(got.count, 0));
        got.greys.assign(greys.begin(), greys.begin() + count);  // the room beyond may keep the padding
        ASSERT_TRUE(got == want) << "count " << got.count << " / " << want.count;
    }
}

}  // namespace
}  // namespace vistrel
