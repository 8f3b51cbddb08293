// The classification of a scan line along a clock track: module counts, region crossings and
// the codes the far-border search decides on.
#include <gtest/gtest.h>

#include <vector>

#include "symbologies/datamatrix/second/dm_line_analysis.h"

namespace vistrel {
namespace {

constexpr int kModule = 96;  // 6 px in 1/16 px; the pair length L in 1/32 px is 2 x 96

// A clock track of an even number of modules from dark to light after a light leading margin:
// one element a module, a stretch of `gap` modules whitened into one element from module
// `gapAt` on (0: none), the last (light) module merged with the light beyond the track.
std::vector<int> Track(int modules, int gapAt = 0, int gap = 0) {
    std::vector<int> w{kModule / 2};
    for (int m = 0; m < modules - 1; ++m) {
        if (gap > 0 && m == gapAt) {
            w.push_back(gap * kModule);
            m += gap - 1;
        } else {
            w.push_back(kModule);
        }
    }
    w.push_back(8 * kModule);
    return w;
}

TEST(DmAnalyseClockLine, CountsTheTrackAndItsRegionCrossings) {
    struct Case {
        int modules, count, gapAt, gap, code, counted, crossings;
    } cases[] = {
        {20, 20, 0, 0, 0, 20, 1},   // a whole single-region track
        {32, 16, 0, 0, 1, 32, 2},   // an alignment line over two regions: the crossing and the end
        {48, 16, 0, 0, 2, 48, 3},   // an odd multiple of the region count
        {64, 16, 40, 22, 2, 40, 2}, // broken past two crossings: the long gap ends the count
        {32, 16, 22, 8, 3, 22, 1},  // broken past one crossing
    };
    const ImagePoint p{0, 0}, q{200 * 32, 0};
    for (const Case& c : cases) {
        const std::vector<int> w = Track(c.modules, c.gapAt, c.gap);
        DmLineAnalysis a;
        EXPECT_EQ(DmAnalyseClockLine(w.data(), static_cast<int>(w.size()), c.count, 2 * kModule, p, q, a), c.code)
            << c.modules << " " << c.gapAt;
        EXPECT_EQ(a.modules, c.counted) << c.modules << " " << c.gapAt;
        ASSERT_EQ(a.crossings, c.crossings) << c.modules << " " << c.gapAt;
        for (int i = 0; i < a.crossings; ++i) {
            const DmCrossingRecord& r = a.crossing[i];
            EXPECT_EQ(r.position, c.count * (i + 1));
            // In the last module before the boundary, a pixel short of its centre.
            const int centre = 2 * (kModule / 2 + r.position * kModule - kModule / 2);
            EXPECT_NEAR(r.point.x, centre, 2 * 16 + 1) << i;
            EXPECT_EQ(r.point.y, 0);
        }
    }
}

TEST(DmAnalyseClockLineFrom, JudgesTheWholeCountWithItsOffset) {
    const ImagePoint p{0, 0}, q{200 * 32, 0};
    struct Case {
        int modules, count, offset, code;
    } cases[] = {
        {16, 16, 16, 1},  // from the middle boundary to the far track of a 32-module square
        {32, 16, 16, 2},  // 48 in all: an odd multiple
        {10, 10, 10, 0},  // 20 in all: a single region
    };
    for (const Case& c : cases) {
        const std::vector<int> w = Track(c.modules);
        DmLineAnalysis a;
        const int n = static_cast<int>(w.size());
        EXPECT_EQ(DmAnalyseClockLineFrom(w.data(), n, c.count, 2 * kModule, p, q, c.offset, a), c.code) << c.modules;
        EXPECT_EQ(a.modules, c.modules + c.offset) << c.modules;
    }
    // Too short a regular stretch for the count: rejected, the count recorded without the offset.
    const std::vector<int> w = Track(8);
    DmLineAnalysis a;
    EXPECT_EQ(DmAnalyseClockLineFrom(w.data(), static_cast<int>(w.size()), 16, 2 * kModule, p, q, 16, a), -1);
    EXPECT_LT(a.modules, 16);
}

}  // namespace
}  // namespace vistrel
