#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/finder/qr_finder_search.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PixelPoint;
using testing::PreparedQrArea;
using testing::RecordNear;

// Index of the record whose centre lies within `tolerance` pixels of p, or -1.
std::string RecordList(const EngineContext& ctx) {
    std::string s;
    for (int i = 0; i < ctx.Qr.QrFinderCount; ++i)
        s += "(" + std::to_string(ctx.Qr.QrFinderRecords[i].X / 32.0) + ", " +
             std::to_string(ctx.Qr.QrFinderRecords[i].Y / 32.0) + ") ";
    return s;
}

const testing::QrRole kRoles[3] = {testing::kRoleTopLeft, testing::kRoleBottomLeft,
                                   testing::kRoleTopRight};

// Version and ModSize: at Resolution 200 ModSize 0 scans every row in half-pixel samples,
// ModSize 2 every second row in whole pixels.
class FinderSearchVersions : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FinderSearchVersions, RecordsHoldTheThreeFinders) {
    const int version = std::get<0>(GetParam());
    const int modules = 4 * version + 17;
    const GreyImage image = testing::ZintQrImage("v" + std::to_string(version), version, "FINDER SEARCH");
    ASSERT_GT(image.Width, 0) << "zint or convert failed";
    PreparedQrArea area(image, std::get<1>(GetParam()));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_EQ(ctx.Run.QrLineStep, std::get<1>(GetParam()) == 0 ? 0 : 1);
    ASSERT_GE(QrResetAndFindFinders(ctx), 3);
    for (testing::QrRole role : kRoles)
        EXPECT_GE(RecordNear(ctx, testing::QrFinderCentre(modules, role)), 0)
            << "role " << role << " among " << RecordList(ctx);
    // Size: 8 x the spans from the inner pixel of one outer ring to the first light pixel past
    // the other (6 modules and a pixel) on both axes, plus 2.
    const int i = RecordNear(ctx, testing::QrFinderCentre(modules, testing::kRoleTopLeft));
    ASSERT_GE(i, 0);
    EXPECT_EQ(ctx.Qr.QrFinderRecords[i].Size, 8 * (2 * (6 * testing::kQrModulePixels + 1) + 2));
}

INSTANTIATE_TEST_SUITE_P(Versions, FinderSearchVersions,
                         ::testing::Combine(::testing::Values(1, 7, 40), ::testing::Values(0, 2)),
    [](const auto& info) { return "v" + std::to_string(std::get<0>(info.param)) + "_step" + std::to_string(std::get<1>(info.param)); });

TEST(FinderSearch, TwoSymbolsGiveAllSixFinders) {
    const GreyImage a = testing::ZintQrImage("pair-a", 2, "LEFT SYMBOL");
    const GreyImage b = testing::ZintQrImage("pair-b", 3, "RIGHT SYMBOL");
    ASSERT_GT(a.Width, 0);
    ASSERT_GT(b.Width, 0);
    const int gap = 20;
    PreparedQrArea area(testing::SideBySide(a, b, gap));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 6);
    for (testing::QrRole role : kRoles) {
        EXPECT_GE(RecordNear(ctx, testing::QrFinderCentre(25, role)), 0) << RecordList(ctx);
        EXPECT_GE(RecordNear(ctx, testing::QrFinderCentre(29, role, a.Width + gap, 0)), 0)
            << RecordList(ctx);
    }
}

// Draws a 7 x 7-module finder pattern with its top-left corner at (x, y).
void DrawFinder(GreyImage& image, int x, int y, int module) {
    for (int r = 0; r < 7 * module; ++r)
        for (int c = 0; c < 7 * module; ++c) {
            const int mr = r / module, mc = c / module;
            const bool dark = mr == 0 || mr == 6 || mc == 0 || mc == 6 || (mr >= 2 && mr <= 4 && mc >= 2 && mc <= 4);
            image.At(x + c, y + r) = dark ? 0 : 255;
        }
}

TEST(FinderSearch, RowsOfMoreRunsThanTheRunListHolds) {
    // Pixel-wide stripes over most of an 8192-pixel row: about 8000 runs a row.
    GreyImage image = testing::Blank(8192, 100, 255);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 200; x < image.Width; x += 2) image.At(x, y) = 0;
    DrawFinder(image, 40, 36, 4);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 1);
    EXPECT_GE(RecordNear(ctx, {54, 50}), 0) << RecordList(ctx);
}

TEST(FinderSearch, ManyFindersFillEveryTableWithoutDuplicates) {
    // 66 x 66 small finders: more hits than one pass holds and more groups than the table.
    const int module = 2, pitch = 22, across = 66;
    GreyImage image = testing::Blank(across * pitch + 8, across * pitch + 8, 255);
    for (int r = 0; r < across; ++r)
        for (int c = 0; c < across; ++c) DrawFinder(image, 8 + c * pitch, 8 + r * pitch, module);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    EXPECT_EQ(QrResetAndFindFinders(ctx), kQrMaxFinderRecords);
    EXPECT_GT(ctx.Qr.QrScanResumeRow, 0) << "a later pass resumed inside the image";
    EXPECT_EQ(ctx.Qr.QrGroupCount, kQrMaxHitGroups);
    const QrFinderRecord* rec = ctx.Qr.QrFinderRecords;
    for (int p = 0; p < ctx.Qr.QrFinderCount; ++p) {
        // Each record sits on a finder centre of the grid.
        const double cx = rec[p].X / 32.0 - 8 - 3.5 * module, cy = rec[p].Y / 32.0 - 8 - 3.5 * module;
        EXPECT_NEAR(cx, std::round(cx / pitch) * pitch, 1.0) << p;
        EXPECT_NEAR(cy, std::round(cy / pitch) * pitch, 1.0) << p;
        for (int q = p + 1; q < ctx.Qr.QrFinderCount; ++q)
            EXPECT_FALSE(std::abs(rec[p].X - rec[q].X) < rec[p].Size / 2 &&
                         std::abs(rec[p].Y - rec[q].Y) < rec[p].Size / 2)
                << "records " << p << " and " << q << " are one finder";
    }
}

}  // namespace
}  // namespace vistrel
