// The edges of MicroPDF417 symbols made by zint, traced and tested on the pixels on the state
// that decoding them left: the near edge of a symbol turned either side of the diagonal, and
// the ends of the first and last rows.
#include <gtest/gtest.h>

#include <algorithm>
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

// The first and last rows' lines between the two traced edges: clean quiet zone outside and
// bars inside mark their edge ends exact; a dark band just outside the first row leaves that
// row's ends unmarked.
TEST(MicroPdf417EdgeLineTest, EdgeEndsOfACleanFirstAndLastRowAreExact) {
    for (const bool band : {false, true}) {
        SCOPED_TRACE(band ? "dark band above the first row" : "clean");
        testing::GreyImage image = testing::MakeSymbolImage(
            "ends", "-b MICROPDF417 --cols=2 --scale=3 -d 'Edge ends of the rows'", 400, 300, 0);
        ASSERT_FALSE(image.Pixels.empty());
        auto ctx = std::make_unique<EngineContext>();
        testing::ArmMemoryImage(*ctx, image, 32);
        SetStart(*ctx, 0);
        ASSERT_EQ(ctx->Status.StatusWord[0], 1);
        Pdf417State& st = ctx->Stacked.Pdf;
        ASSERT_EQ(st.SideEdges[kSideLeft].present, 1);
        ASSERT_EQ(st.SideEdges[kSideRight].present, 1);
        if (band) {
            // Rows 6 to 12 pixels (one to two modules) above the edges' first ends, where the
            // line outside the first row runs, across the symbol.
            const int top = std::min(st.SideEdges[kSideLeft].y[0], st.SideEdges[kSideRight].y[0]);
            for (int y = top - 12; y <= top - 6; ++y)
                for (int x = st.SideEdges[kSideLeft].x[0]; x <= st.SideEdges[kSideRight].x[0]; ++x) image.At(x, y) = 0;
        }
        ASSERT_TRUE(testing::BeginAreaRun(*ctx));
        PrepareImage(*ctx);
        for (Pdf417SideEdge& e : st.SideEdges) e.exact[0] = e.exact[1] = 0;
        ASSERT_EQ(Pdf417EdgeLinesFromIndicators(*ctx), 1);
        for (const int side : {kSideLeft, kSideRight}) {
            EXPECT_EQ(st.SideEdges[side].exact[0], band ? 0 : 1) << side;
            EXPECT_EQ(st.SideEdges[side].exact[1], 1) << side;
        }
    }
}

}  // namespace
}  // namespace vistrel
