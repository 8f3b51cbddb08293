// The one-row rescans of the row indicators and the refit of the sides on the first and last
// rows, run on the state that decoding a zint symbol left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "engine/image_prep.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

constexpr int kModule = 4;  // zint --scale=2
constexpr int kRows = 11;
const char kData[] = "Rescan rows 0123456789 ABCDEFGHIJ abcdefghij";

class Pdf417RescanTest : public ::testing::Test {
protected:
    // Decodes the symbol through Start on a fresh context; then changes the picture when asked
    // and gives the engine its work buffers and prepared image back, so that the stages can
    // run on the symbol state the decode left.
    bool Read(int degrees, const std::function<void(testing::GreyImage&)>& change = nullptr) {
        image_ = testing::MakeSymbolImage("rescan" + std::to_string(degrees),
                                          "-b PDF417 --quietzones --scale=2 --cols=3 --rows=" + std::to_string(kRows) +
                                              " -d '" + kData + "'",
                                          500, 500, degrees);
        if (image_.Pixels.empty()) return false;
        ctx_ = std::make_unique<EngineContext>();
        testing::ArmMemoryImage(*ctx_, image_, 8);
        SetStart(*ctx_, 0);
        if (ctx_->Status.StatusWord[0] != 1 || Sym().rows != kRows) return false;
        box_ = testing::DarkBox(image_, 128);
        if (change) change(image_);
        if (!testing::BeginAreaRun(*ctx_)) return false;
        PrepareImage(*ctx_);
        return true;
    }
    Pdf417Symbol& Sym() { return ctx_->Stacked.Symbol; }
    Pdf417State& St() { return ctx_->Stacked.Pdf; }
    int Across(int y, int x) const { return ctx_->Stacked.Symbol.axis == 0 ? y : x; }
    // Rows of kModule x 3 pixels from the symbol's first row, whichever side of the box it lies.
    int RowHeight() const { return 3 * kModule; }
    int RowMiddle(int r) {
        const int* top = St().Corners[0];
        const int* bottom = St().Corners[2];
        const bool down = Across(bottom[0], bottom[1]) > Across(top[0], top[1]);
        const int low = Sym().axis == 0 ? box_.Top : box_.Left, high = Sym().axis == 0 ? box_.Bottom : box_.Right;
        return down ? low + r * RowHeight() + RowHeight() / 2 : high - r * RowHeight() - RowHeight() / 2;
    }
    // A point on the side's indicators' outer ends at the given across coordinate.
    void OnSide(int side, int across, int& y, int& x) {
        for (const RapRowEntry& e : St().RowIndicators[side])
            if (Pdf417RealIndicator(e)) {
                y = Sym().axis == 0 ? across : e.y;
                x = Sym().axis == 0 ? e.x : across;
                return;
            }
        ADD_FAILURE() << "no indicator on side " << side;
    }
    testing::GreyImage image_;
    testing::PixelBox box_;
    std::unique_ptr<EngineContext> ctx_;
};

TEST_F(Pdf417RescanTest, RescanRowFindsTheRowsOwnIndicatorAndTheMiddleOfTheRow) {
    for (const int degrees : {0, 90}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(Read(degrees));
        for (const int row : {0, kRows / 2, kRows - 1})
            for (const int side : {kSideLeft, kSideRight})
                for (const int offset : {-3, 0, 3}) {
                    SCOPED_TRACE(::testing::Message() << "row " << row << " side " << side << " offset " << offset);
                    int y = 0, x = 0, value = 0, width = 0, extent = 0;
                    OnSide(side, RowMiddle(row) + offset, y, x);
                    ASSERT_EQ(Pdf417RescanRow(*ctx_, row, side, Sym().tan, Sym().sin, Sym().cos, y, x, value, width,
                                              extent),
                              1);
                    EXPECT_EQ(value, Pdf417ExpectedIndicator(Sym(), row, side));
                    EXPECT_NEAR(Across(y, x), RowMiddle(row), 1);
                    EXPECT_NEAR(extent, RowHeight(), 1);
                    EXPECT_NEAR(width, 17 * kModule * 16, 3 * 16);
                }
        // Four rows away the row's indicator is out of reach; the neighbour's does not count.
        int y = 0, x = 0, value = 0, width = 0, extent = 0;
        OnSide(kSideLeft, RowMiddle(4), y, x);
        EXPECT_EQ(Pdf417RescanRow(*ctx_, 0, kSideLeft, Sym().tan, Sym().sin, Sym().cos, y, x, value, width, extent), 0);
        OnSide(kSideLeft, RowMiddle(1), y, x);
        EXPECT_EQ(Pdf417RescanRow(*ctx_, 2, kSideLeft, Sym().tan, Sym().sin, Sym().cos, y, x, value, width, extent), 0);
    }
}

TEST_F(Pdf417RescanTest, RefitAnchorsBothSidesOnTheMiddlesOfTheEndRows) {
    for (const int degrees : {0, 90}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(Read(degrees));
        // Without the end rows' left indicators the left side is traced from its first one.
        St().RowIndicators[kSideLeft][0].value = -1;
        St().RowIndicators[kSideLeft][kRows - 1].value = -1;
        Sym().leftSlope = 9999;
        for (int& a : St().CornerAnchors) a = 0;
        St().EdgesRefitted[0] = St().EdgesRefitted[1] = 0;
        Pdf417RefitEdges(*ctx_);
        for (int a = 0; a < 4; ++a) EXPECT_EQ(St().CornerAnchors[a], 1) << a;
        EXPECT_EQ(St().EdgesRefitted[0], 1);
        EXPECT_EQ(St().EdgesRefitted[1], 1);
        // The corners lie in the middles of the end rows.
        for (const int corner : {0, 1}) EXPECT_NEAR(Across(St().Corners[corner][0], St().Corners[corner][1]), RowMiddle(0), 1);
        for (const int corner : {2, 3})
            EXPECT_NEAR(Across(St().Corners[corner][0], St().Corners[corner][1]), RowMiddle(kRows - 1), 1);
        for (const int row : {0, kRows - 1})
            for (const int side : {kSideLeft, kSideRight}) {
                const RapRowEntry& e = St().RowIndicators[side][row];
                EXPECT_NEAR(Across(e.y, e.x), RowMiddle(row), 1) << row << " " << side;
            }
        for (const int row : {0, kRows - 1})
            EXPECT_EQ(St().RowIndicators[kSideLeft][row].value, Pdf417ExpectedIndicator(Sym(), row, kSideLeft));
        for (const int pitch : {Sym().leftRowPitch, Sym().rightRowPitch}) EXPECT_NEAR(std::abs(pitch), 32 * RowHeight(), 16);
        // Upright and quarter-turned edges run square to the rows.
        EXPECT_NEAR(Sym().leftSlope, 0, 20);
        EXPECT_NEAR(Sym().rightSlope, 0, 20);
        EXPECT_EQ(St().RowDirection[0].grade, 32);
        EXPECT_EQ(St().RowDirection[kRows - 1].grade, 32);
    }
}

TEST_F(Pdf417RescanTest, RefitLeavesASideWhoseEndRowIndicatorIsGone) {
    // The first row's left indicator blotted out after the decode: that corner finds nothing
    // to anchor on, so only the stop side is refitted.
    ASSERT_TRUE(Read(0, [this](testing::GreyImage& g) {
        const int left = box_.Left + 17 * kModule, top = box_.Top;
        for (int y = top; y < top + RowHeight(); ++y)
            for (int x = left; x < left + 17 * kModule; ++x) g.At(x, y) = 255;
    }));
    for (int& a : St().CornerAnchors) a = 0;
    St().EdgesRefitted[0] = St().EdgesRefitted[1] = 0;
    const int top[2] = {St().Corners[0][0], St().Corners[0][1]};
    Pdf417RefitEdges(*ctx_);
    EXPECT_EQ(St().CornerAnchors[0], 0);
    EXPECT_EQ(St().CornerAnchors[1], 1);
    EXPECT_EQ(St().EdgesRefitted[0], 0);
    EXPECT_EQ(St().EdgesRefitted[1], 1);
    EXPECT_EQ(St().Corners[0][0], top[0]);
    EXPECT_EQ(St().Corners[0][1], top[1]);
    EXPECT_NE(St().RowDirection[0].grade, 32);  // not both first-row corners anchored
}

TEST_F(Pdf417RescanTest, RescanAroundRowStoresBothIndicatorsAndTheRowsDirection) {
    ASSERT_TRUE(Read(0));
    const int row = kRows / 2;
    for (int side : {kSideLeft, kSideRight}) {
        // A place a few pixels off the row's middle, as a line that crossed its edge stores it.
        RapRowEntry& e = St().RowIndicators[side][row];
        int y = 0, x = 0;
        OnSide(side, RowMiddle(row) + 3, y, x);
        e.value = static_cast<int16_t>(Pdf417ExpectedIndicator(Sym(), row, side));
        e.y = static_cast<int16_t>(y);
        e.x = static_cast<int16_t>(x);
    }
    St().RowDirection[row] = Pdf417RowDir{};
    Sym().leftRowPitch = Sym().rightRowPitch = 32;  // smaller than the rows: widened
    Pdf417RescanAroundRow(*ctx_, row);
    for (int side : {kSideLeft, kSideRight})
        EXPECT_NEAR(St().RowIndicators[side][row].y, RowMiddle(row), 1) << side;
    EXPECT_EQ(St().RowDirection[row].grade, 32);
    EXPECT_NEAR(St().RowDirection[row].tan, 0, 12);
    EXPECT_NEAR(Sym().leftRowPitch, 32 * RowHeight(), 40);
    EXPECT_NEAR(Sym().rightRowPitch, 32 * RowHeight(), 40);
}

// Sides fitted through their indicators have their corners put on the traced pattern edges'
// ends, the symbol's outer edge, half a row beyond the end rows' middles: the row pitch counts
// those half rows.
TEST_F(Pdf417RescanTest, EdgeFitCountsTheHalfRowsOfCornersOnTheOuterEdge) {
    for (const int degrees : {0, 90}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(Read(degrees));
        for (int& a : St().CornerAnchors) a = 0;
        St().EdgesRefitted[0] = St().EdgesRefitted[1] = 0;
        ASSERT_EQ(Pdf417FitEdges(*ctx_), 1);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(St().CornerOnEdge[c], 1) << c;
        for (const int pitch : {Sym().leftRowPitch, Sym().rightRowPitch}) EXPECT_NEAR(std::abs(pitch), 32 * RowHeight(), 16);
    }
}

}  // namespace
}  // namespace vistrel
