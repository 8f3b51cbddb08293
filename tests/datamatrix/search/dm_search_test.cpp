// The Data Matrix search over one region: visited cells accumulate over the regions of an area
// run, and the stop word ends the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/image_prep.h"
#include "symbologies/datamatrix/dm_reader.h"
#include "symbologies/datamatrix/finder/dm_candidate.h"
#include "symbologies/datamatrix/search/dm_search.h"
#include "symbologies/datamatrix/search/dm_visited.h"
#include "symbologies/datamatrix/second/dm_second_route.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;

struct PreparedSymbol {
    GreyImage image;
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    SymbolInfo record{};
    uint8_t out[kDataBufferSize] = {};

    explicit PreparedSymbol(bool whitenClockTrack = false)
        : image(testing::MakeSymbolImage("search", "-b 71 --scale=3 --vers=8 -d 'Searched once'", 300, 260, 0)) {
        // The symbol's 144 px lie at (78, 58); whitening eight modules of its top clock track
        // leaves the first route without that track.
        if (whitenClockTrack)
            for (int y = 58; y < 64; ++y)
                for (int x = 78 + 30; x < 78 + 78; ++x) image.At(x, y) = 255;
        testing::ArmMemoryImage(*ctx, image, 4);
        EXPECT_TRUE(testing::BeginAreaRun(*ctx));
        PrepareImage(*ctx);
        ctx->Source.WorkRecord = &record;
        ctx->Source.DataOut = out;
        ctx->DataMatrix.ClearVisitedMaps = 1;
    }
    int Read() { return ReadDataMatrix(*ctx, 100, 200, 80, 180); }
};

TEST(DmSearch, MarkedCellsAreNotExaminedAgainUntilTheMapsAreCleared) {
    PreparedSymbol s;
    ASSERT_EQ(s.Read(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.out)), "Searched once");
    // The same region again in the same area run: every transition lies in a marked cell.
    EXPECT_EQ(s.Read(), -1);
    EXPECT_TRUE(DmVisited(*s.ctx, 150, 130));
    // A marked start pixel is refused before any tracing, with no failure bit.
    s.ctx->Symbol.FailBits = 0x1;
    EXPECT_EQ(DmReadCandidate(*s.ctx, 1, 1, 150, 130), 0);
    EXPECT_EQ(s.ctx->Symbol.FailBits, 0u);
    // A new area run clears the maps.
    s.ctx->DataMatrix.ClearVisitedMaps = 1;
    EXPECT_EQ(s.Read(), 0);
}

TEST(DmSearch, StopWordEndsTheSearchWithoutTheBorderLines) {
    // A region right of the symbol: its own lines miss it, the border line from the left finds it.
    PreparedSymbol s;
    EXPECT_EQ(DmFindSymbols(*s.ctx, 270, 290, 120, 140), 13);
    PreparedSymbol t;
    t.ctx->DataMatrix.ClearVisitedMaps = 0;
    DmClearVisitedMaps(*t.ctx);
    t.ctx->Trace.StopWord = 1;
    t.record[0] = 12345;
    EXPECT_EQ(DmFindSymbols(*t.ctx, 270, 290, 120, 140), -1);
    EXPECT_EQ(t.record[0], 12345);
}

TEST(DmSearch, RegionAtTheImageBorderStaysInside) {
    PreparedSymbol s;
    // Regions of one pixel and regions beyond the image are widened and clamped, never read outside.
    EXPECT_EQ(DmFindSymbols(*s.ctx, 0, 0, 0, 0), -1);
    s.ctx->DataMatrix.ClearVisitedMaps = 1;
    EXPECT_EQ(DmFindSymbols(*s.ctx, 290, 299, 250, 259), -1);
    s.ctx->DataMatrix.ClearVisitedMaps = 1;
    EXPECT_EQ(DmFindSymbols(*s.ctx, 149, 150, 129, 130), 13);
}

TEST(DmReadByEdgeThickness, ReadsFromTheRequestTheFirstRouteBuilt) {
    PreparedSymbol s(true);
    ASSERT_EQ(s.Read(), 0);  // the first route hands the candidate over, the second decodes it
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.out)), "Searched once");
    const DmSecondRouteRequest request = s.ctx->DataMatrix.Request;
    EXPECT_EQ(request.sx, 1);
    EXPECT_EQ(request.sy, -1);
    std::fill(std::begin(s.out), std::end(s.out), 0);
    ASSERT_TRUE(DmReadByEdgeThickness(*s.ctx, request));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.out)), "Searched once");
    EXPECT_EQ(s.record[4], 24);
    EXPECT_EQ(s.record[5], 24);
    // A request whose corner lies on no symbol reads nothing.
    DmSecondRouteRequest elsewhere = request;
    elsewhere.A = ImagePoint{32 * 20, 32 * 240};
    elsewhere.B = ImagePoint{32 * 20, 32 * 100};
    elsewhere.D = ImagePoint{32 * 60, 32 * 240};
    EXPECT_FALSE(DmReadByEdgeThickness(*s.ctx, elsewhere));
}

}  // namespace
}  // namespace vistrel
