// Edge extraction and the width-list passes on bar profiles: zint bar patterns drawn at a
// few pixels a module, sharp and blurred, and crafted profiles for the merge rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/primitives/scan_line.h"
#include "tests/primitives/test_image.h"
#include "tests/support/zint_dump.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

constexpr uint8_t kDark = 30, kLight = 220;

// Runs of a module pattern: light quiet zone, then alternating dark and light runs.
std::vector<int> ModuleRuns(const std::vector<bool>& modules) {
    std::vector<int> runs;
    for (size_t i = 0; i < modules.size();) {
        size_t j = i;
        while (j < modules.size() && modules[j] == modules[i]) ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    return runs;
}

// The profile of the modules at `scale` samples a module with `quiet` light samples each side,
// smoothed `blur` times with a [1 2 1] / 4 kernel.
std::vector<uint8_t> BarProfile(const std::vector<bool>& modules, int scale, int quiet, int blur) {
    std::vector<int> v(quiet, kLight);
    for (bool dark : modules) v.insert(v.end(), scale, dark ? kDark : kLight);
    v.insert(v.end(), quiet, kLight);
    for (int b = 0; b < blur; ++b) {
        std::vector<int> w(v);
        for (size_t k = 1; k + 1 < v.size(); ++k) w[k] = (v[k - 1] + 2 * v[k] + v[k + 1] + 2) / 4;
        v = w;
    }
    return std::vector<uint8_t>(v.begin(), v.end());
}

struct Extracted {
    std::vector<int> widths;
    int count = 0;
};

Extracted Extract(TestImage& img, int mode, std::vector<uint8_t>& s) {
    Extracted e;
    e.widths.assign(s.size() + 2, 0);
    e.count = ExtractLineEdges(img.ctx(), mode, s.data(), static_cast<int>(s.size()), e.widths.data(),
                               static_cast<int>(e.widths.size()));
    e.widths.resize(std::max(e.count, 0));
    return e;
}

struct BarCase {
    const char* options;
    const char* data;
    int scale;
    int blur;
};

class BarPatterns : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarPatterns, WidthsFollowThePatternAndSumToTheProfile) {
    const BarCase c = GetParam();
    const std::vector<bool> modules = fixtures::ZintBarModules(c.options, c.data);
    ASSERT_FALSE(modules.empty());
    const std::vector<int> runs = ModuleRuns(modules);
    std::vector<uint8_t> s = BarProfile(modules, c.scale, 12 * c.scale, c.blur);
    TestImage img(static_cast<int>(s.size()) + 4, 8);
    // A sharp profile has no 4-sample slope at the quiet zone's end: it takes the mode
    // without quiet zones, as the scan-line dispatcher does after mode 0 fails.
    Extracted e = Extract(img, c.blur > 0 ? kEdgesBothQuietZones : kEdgesNoQuietZone, s);
    ASSERT_EQ(e.count, static_cast<int>(runs.size()) + 2);
    EXPECT_EQ(std::accumulate(e.widths.begin(), e.widths.end(), 0), 16 * static_cast<int>(s.size()));
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(e.widths[i + 1], 16 * c.scale * runs[i], 8) << "element " << i;
    EXPECT_GT(img.ctx().Profile.MeanAmplitude, 0);
}

INSTANTIATE_TEST_SUITE_P(Zint, BarPatterns,
                         ::testing::Values(BarCase{"--barcode=20", "Code 128 edges", 2, 0},
                                           BarCase{"--barcode=20", "Code 128 edges", 3, 1},
                                           BarCase{"--barcode=20", "0123456789", 4, 2},
                                           BarCase{"--barcode=8", "CODE39", 3, 1},
                                           BarCase{"--barcode=13", "501234567890", 2, 1}),
    [](const auto& info) { return fixtures::TestName(info.index, std::string(info.param.data) + "_scale" + std::to_string(info.param.scale)); });

std::vector<uint8_t> Runs(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> s;
    for (auto [n, v] : runs) s.insert(s.end(), n, v);
    return s;
}

TEST(ExtractLineEdges, ProfilesWithoutUsableEdges) {
    TestImage img(100, 8);
    // Fewer than four significant runs, and only rises: nothing, mean amplitude 0.
    std::vector<uint8_t> few = Runs({{20, kLight}, {6, kDark}, {20, kLight}});
    EXPECT_EQ(Extract(img, kEdgesNoQuietZone, few).count, 0);
    EXPECT_EQ(img.ctx().Profile.MeanAmplitude, 0);
    std::vector<uint8_t> rising(60);
    for (int k = 0; k < 60; ++k) rising[k] = static_cast<uint8_t>(3 * k);
    EXPECT_EQ(Extract(img, kEdgesNoQuietZone, rising).count, 0);
    // A first significant fall within the first five samples leaves no left quiet zone.
    std::vector<uint8_t> early = Runs({{3, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {6, kLight},
                                       {6, kDark}, {20, kLight}});
    EXPECT_EQ(Extract(img, kEdgesBothQuietZones, early).count, 0);
    EXPECT_EQ(Extract(img, kEdgesLeftQuietZone, early).count, 0);
    EXPECT_GT(Extract(img, kEdgesNoQuietZone, early).count, 0);
}

// While a stacked reader samples its lines, the threshold rises to the edge floor its first
// line learnt: a faint bar that passes otherwise is dropped; with no floor (256) it stays.
TEST(ExtractLineEdges, StackedReadingRaisesTheThresholdToTheEdgeFloor) {
    TestImage img(100, 8);
    std::vector<uint8_t> s = Runs({{12, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {6, kLight}, {6, 170},
                                   {6, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {12, kLight}});
    EngineContext& ctx = img.ctx();
    const int all = Extract(img, kEdgesNoQuietZone, s).count;
    ASSERT_GT(all, 2);
    ctx.Stacked.StackedEdgeFloor = 80;
    EXPECT_EQ(Extract(img, kEdgesNoQuietZone, s).count, all);  // not while no stacked reader reads
    ctx.Stacked.StackedReadingFlag = 1;
    EXPECT_EQ(Extract(img, kEdgesNoQuietZone, s).count, all - 2);
    ctx.Stacked.StackedEdgeFloor = 256;
    EXPECT_EQ(Extract(img, kEdgesNoQuietZone, s).count, all);
}

TEST(ExtractLineEdges, TrailingMargins) {
    TestImage img(100, 8);
    // A flat tail: the trailing margin runs to the profile end.
    std::vector<uint8_t> tail = Runs({{10, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {6, kLight},
                                      {6, kDark}, {30, kLight}});
    Extracted e = Extract(img, kEdgesNoQuietZone, tail);
    ASSERT_EQ(e.count, 7);
    EXPECT_NEAR(e.widths.back(), 30 * 16, 16);
    // Ending inside the last dark element: it is closed at the end and followed by a margin of 16.
    std::vector<uint8_t> open = Runs({{10, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {6, kLight},
                                      {6, kDark}, {6, kLight}, {6, kDark}});
    e = Extract(img, kEdgesNoQuietZone, open);
    ASSERT_GT(e.count, 2);
    EXPECT_EQ(e.count % 2, 1);
    EXPECT_EQ(e.widths.back(), 16);
    EXPECT_EQ(std::accumulate(e.widths.begin(), e.widths.end(), 0), 16 * static_cast<int>(open.size()));
}

TEST(ExtractLineEdges, ProfileStartingDarkKeepsItsFirstBar) {
    TestImage img(100, 8);
    // A bar cut by the image border: a token light margin, then the whole bar.
    std::vector<uint8_t> cut = Runs({{12, kDark}, {6, kLight}, {6, kDark}, {6, kLight}, {6, kDark}, {20, kLight}});
    Extracted e = Extract(img, kEdgesNoQuietZone, cut);
    ASSERT_EQ(e.count, 7);
    EXPECT_EQ(e.widths[0], 1);
    EXPECT_NEAR(e.widths[1], 12 * 16, 16);
    EXPECT_NEAR(e.widths[2], 6 * 16, 16);
    EXPECT_EQ(std::accumulate(e.widths.begin(), e.widths.end(), 0), 16 * static_cast<int>(cut.size()));
    // With a leading quiet zone asked for, the dark start leaves no such zone.
    EXPECT_EQ(Extract(img, kEdgesBothQuietZones, cut).count, 0);
}

TEST(ExtractLineEdges, NarrowElementsAtTheEndsKeepTheirPlace) {
    TestImage img(100, 8);
    // Guard-like ends of one-module bars and spaces around wider middle elements, each module
    // 1.85 samples wide, a sample the mean over its pixel: the 4-sample mean test of the zone
    // search passes over the narrow elements and ends the zones inside the symbol, dropping
    // them (mode 4). Mode 5 walks such a side without its zone and keeps every element.
    const std::vector<bool> modules = {1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1};
    std::vector<uint8_t> s(20, kLight);
    const int parts = static_cast<int>(modules.size()) * 37;  // twentieths of a sample
    for (int k = 0; 20 * k < parts; ++k) {
        int dark = 0;  // twentieths of sample k covered by dark modules
        for (int j = 20 * k; j < 20 * k + 20 && j < parts; ++j) dark += modules[j / 37] ? 1 : 0;
        s.push_back(static_cast<uint8_t>(kLight - (kLight - kDark) * dark / 20));
    }
    s.insert(s.end(), 20, kLight);
    const int elements = static_cast<int>(ModuleRuns(modules).size()) + 2;
    const Extracted zoned = Extract(img, kEdgesQuietZonesElseNone, s);
    EXPECT_LT(zoned.count, elements);
    const Extracted kept = Extract(img, kEdgesQuietZonesUnlessDeepFall, s);
    ASSERT_EQ(kept.count, elements);
    EXPECT_NEAR(kept.widths[0], 20 * 16, 16);
    EXPECT_NEAR(kept.widths[1], 30, 10);
    EXPECT_NEAR(kept.widths[elements - 2], 30, 10);
    EXPECT_EQ(std::accumulate(kept.widths.begin(), kept.widths.end(), 0), 16 * static_cast<int>(s.size()));
    // A profile whose zones are quiet gives the same widths in both modes.
    std::vector<uint8_t> plain = BarProfile({1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}, 2, 20, 1);
    EXPECT_EQ(Extract(img, kEdgesQuietZonesUnlessDeepFall, plain).widths,
              Extract(img, kEdgesQuietZonesElseNone, plain).widths);
}

TEST(ExtractLineEdges, NeverWritesPastTheCapacity) {
    TestImage img(200, 8);
    std::vector<uint8_t> s = BarProfile(fixtures::ZintBarModules("--barcode=20", "capacity"), 2, 20, 0);
    ASSERT_GT(s.size(), 40u);
    std::vector<int> widths(12, -7);
    EXPECT_EQ(ExtractLineEdges(img.ctx(), kEdgesBothQuietZones, s.data(), static_cast<int>(s.size()),
                               widths.data(), 10), 0);
    EXPECT_EQ(widths[10], -7);
    EXPECT_EQ(widths[11], -7);
}

TEST(FindRightQuietZone, LastSignificantRise) {
    const std::vector<uint8_t> s = {200, 200, 170, 110, 60,  50,  50,  60,  110, 170, 200,
                                    200, 200, 200, 190, 200, 200, 185, 200, 200, 200};
    int noise = -1;
    // Mirror of the left search: one past the peak (index 10) that ends the last rise.
    EXPECT_EQ(FindRightQuietZone(s.data(), static_cast<int>(s.size()), 15, noise), 11);
    EXPECT_EQ(noise, 10);  // the dip to 185 is the first fall from the end and does not count
    const std::vector<uint8_t> flat(30, 120);
    EXPECT_EQ(FindRightQuietZone(flat.data(), 30, 15, noise), 30);
    EXPECT_EQ(FindRightQuietZone(flat.data(), 0, 15, noise), 0);
}

// Light, dark, ... elements of the given sample counts and levels, and the width list of them.
struct Crafted {
    std::vector<uint8_t> s;
    std::vector<int> widths;
};
Crafted Elements(std::initializer_list<std::pair<int, uint8_t>> elements) {
    Crafted c;
    for (auto [n, v] : elements) {
        c.s.insert(c.s.end(), n, v);
        c.widths.push_back(16 * n);
    }
    return c;
}

TEST(RefineLineEdges, MergesAShallowNotchAndKeepsANarrowBar) {
    TestImage img(200, 8);
    // A notch to 190 inside a wide space between real bars.
    Crafted notch = Elements({{12, kLight}, {4, kDark}, {5, kLight}, {2, 190}, {5, kLight}, {4, kDark},
                              {4, kLight}, {4, kDark}, {12, kLight}});
    const int before = static_cast<int>(notch.widths.size());
    const int n = RefineLineEdges(img.ctx(), notch.s.data(), static_cast<int>(notch.s.size()),
                                  notch.widths.data(), before);
    ASSERT_EQ(n, before - 2);
    EXPECT_EQ(notch.widths[2], 16 * 12);
    EXPECT_EQ(std::accumulate(notch.widths.begin(), notch.widths.begin() + n, 0), 16 * static_cast<int>(notch.s.size()));
    // A narrow bar at 60 in the same place is a bar.
    Crafted bar = Elements({{12, kLight}, {4, kDark}, {5, kLight}, {1, 60}, {5, kLight}, {4, kDark},
                            {4, kLight}, {4, kDark}, {12, kLight}});
    EXPECT_EQ(RefineLineEdges(img.ctx(), bar.s.data(), static_cast<int>(bar.s.size()), bar.widths.data(),
                              static_cast<int>(bar.widths.size())), static_cast<int>(bar.widths.size()));
}

TEST(RefineLineEdges, MergesAFaintLightElementOnlyWhenTheSwitchJudgesLightOnes) {
    TestImage img(200, 8);
    // A faint light gap (38 against bars of 30) splitting a wide bar.
    const auto gap = [] {
        return Elements({{12, kLight}, {4, kDark}, {4, kLight}, {5, kDark}, {2, 38}, {5, kDark}, {4, kLight},
                         {4, kDark}, {12, kLight}});
    };
    for (int kind : {2, 1}) {
        img.ctx().Linear.LinearLineKind = kind;
        Crafted c = gap();
        const int before = static_cast<int>(c.widths.size());
        const int n = RefineLineEdges(img.ctx(), c.s.data(), static_cast<int>(c.s.size()), c.widths.data(), before);
        if (kind == 1) {
            EXPECT_EQ(n, before);
            continue;
        }
        ASSERT_EQ(n, before - 2);
        EXPECT_EQ(c.widths[3], 16 * 12);  // the bar and the gap as one bar
        EXPECT_EQ(c.widths[4], 16 * 4);
    }
}

TEST(DropEmptyWidths, CompactsInOrder) {
    int w[] = {5, 0, 7, -3, 9, 0};
    ASSERT_EQ(DropEmptyWidths(w, 6), 3);
    EXPECT_EQ(w[0], 5);
    EXPECT_EQ(w[1], 7);
    EXPECT_EQ(w[2], 9);
}

TEST(ElementContrast, MeanOfLightMaximumMinusDarkMinimum) {
    Crafted c = Elements({{5, 200}, {3, 40}, {3, 180}, {3, 60}, {5, 200}});
    // The latest (maximum, minimum) after each element, the minimum starting at 255:
    // (200, 255), (200, 40), (180, 40), (180, 60), (200, 60).
    EXPECT_EQ(ElementContrast(c.s.data(), static_cast<int>(c.s.size()), c.widths.data(), 5),
              ((200 - 255) + 160 + 140 + 120 + 140) / 5);
    EXPECT_EQ(ElementContrast(c.s.data(), static_cast<int>(c.s.size()), c.widths.data(), 0), 0);
}

TEST(RestoreWeakElements, WeakExtremesReachTheLevels) {
    Crafted c = Elements({{6, 200}, {3, 90}, {3, 150}, {3, 40}, {6, 200}});
    RestoreWeakElements(c.s.data(), static_cast<int>(c.s.size()), c.widths.data(), 5, 50, 190);
    EXPECT_EQ(c.s[6], 50);   // the weak dark element's first minimum
    EXPECT_EQ(c.s[9], 190);  // the weak light element's first maximum
    EXPECT_EQ(c.s[12], 40);  // already dark enough
    EXPECT_EQ(c.s[0], 200);
    // Windowed levels: range 160 in the first window, a tenth of it inside the extremes.
    Crafted w = Elements({{6, 200}, {3, 90}, {3, 150}, {3, 40}, {6, 200}});
    RestoreWeakElements(w.s.data(), static_cast<int>(w.s.size()), w.widths.data(), 5, kRestoreLocalLevels, 0);
    EXPECT_EQ(w.s[6], 40 + 16);
    EXPECT_EQ(w.s[9], 200 - 16);
}

}  // namespace
}  // namespace vistrel
