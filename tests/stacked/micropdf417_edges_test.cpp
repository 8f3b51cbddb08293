// The near edge of a MicroPDF417 symbol traced on the pixels of a zint symbol turned either
// side of the diagonal, on the state that decoding it left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "engine/image_prep.h"
#include "symbologies/stacked/micropdf417/micropdf417_reader.h"
#include "symbologies/stacked/pdf417/pdf417_reader.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

// Turned past the diagonal, the rows run more along y than along x: lines along x that met
// the near edge hand the symbol over to lines along y, running the rows' way from that edge
// into the symbol. Short of the diagonal the symbol stays on its axis.
TEST(MicroPdf417EdgeLineTest, NearEdgePastTheDiagonalTurnsTheSymbolOntoTheOtherAxis) {
    const struct {
        int degrees;
        int axis, direction, tan;  // expected afterwards (tan x 1024, of the rows)
    } cases[] = {
        {50, 1, 1, 859},    // rows running right and down, dx / dy = cot 50
        {-50, 1, -1, -859}, // right and up
        {40, 0, 1, 1024},   // the axis and the lines' direction kept
        {-40, 0, 1, -1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const testing::GreyImage image = testing::MakeSymbolImage(
            "edge" + std::to_string(c.degrees), "-b MICROPDF417 --cols=2 --scale=3 -d 'Turned past the diagonal'", 500,
            500, c.degrees);
        ASSERT_FALSE(image.Pixels.empty());
        auto ctx = std::make_unique<EngineContext>();
        testing::ArmMemoryImage(*ctx, image, 32);
        SetStart(*ctx, 0);
        ASSERT_EQ(ctx->Status.StatusWord[0], 1);
        // The middle of the left edge from the corners reported (x, y: TL, BL, TR, BR).
        const SymbolInfo& k = ctx->InfData[0][0];
        const int y = (k[15] + k[17]) / 2, x = (k[14] + k[16]) / 2;
        ASSERT_TRUE(testing::BeginAreaRun(*ctx));
        PrepareImage(*ctx);
        // A candidate on a line along x at 45 degrees, read from the symbol's left.
        Pdf417Symbol& s = ctx->Stacked.Symbol;
        s.axis = 0;
        s.direction = 1;
        s.lineSide = 1;
        s.lineSense = 1;
        s.leftSlope = 9999;
        ctx->Direction.XMajor = DirectionSet{c.degrees > 0 ? 1024 : -1024, c.degrees > 0 ? 724 : -724, 724};
        ctx->Stacked.Pdf.SideEdges[kSideLeft] = Pdf417SideEdge{};
        ASSERT_EQ(MicroPdf417EdgeLine(*ctx, kSideLeft, 1, y, x), 1);
        EXPECT_EQ(s.axis, c.axis);
        EXPECT_EQ(s.direction, c.direction);
        const DirectionSet& d = s.axis ? ctx->Direction.YMajor : ctx->Direction.XMajor;
        EXPECT_NEAR(d.Tan, c.tan, 60);
        // The edge kept runs across the lines of the axis now in use.
        EXPECT_LE(std::abs(s.leftSlope), 1024);
        EXPECT_EQ(ctx->Stacked.Pdf.SideEdges[kSideLeft].present, 1);
    }
}

}  // namespace
}  // namespace vistrel
