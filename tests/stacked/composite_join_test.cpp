#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/linear/road/linear_driver.h"
#include "symbologies/stacked/composite/composite_join.h"

namespace vistrel {
namespace {

class CompositeJoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<EngineContext>();
        ctx->Run.SymbologyMask = 0x80;
        ctx->Linear.CompositeKinds = 0x733;
        CompositeAreaReset(*ctx);
    }
    // Linear corners TL, BL, TR, BR and component corners TL, TR, BL, BR, (x, y) each.
    void Place(const int (&linear)[8], const int (&component)[8]) {
        std::memcpy(ctx->Stacked.Composite.LinearCorners, linear, sizeof linear);
        std::memcpy(ctx->Stacked.Composite.ComponentCorners, component, sizeof component);
        ctx->Stacked.Composite.ComponentCornersKnown = 1;
    }
    std::unique_ptr<EngineContext> ctx;
};

TEST_F(CompositeJoinTest, LinkageNeedsTheComponentsSideBySideAcrossTheBars) {
    const int linear[8] = {100, 200, 100, 260, 400, 200, 400, 260};
    const int turned[8] = {400, 260, 400, 200, 100, 260, 100, 200};  // the same corners half turned
    struct Case {
        int component[8];
        int axis, expected;
        bool halfTurned = false;
    } cases[] = {
        {{150, 170, 380, 170, 150, 198, 380, 198}, 0, 1},  // just above, within the bars' extent
        {{600, 170, 800, 170, 600, 198, 800, 198}, 0, 0},  // beside it, no overlap
        {{370, 170, 600, 170, 370, 198, 600, 198}, 0, 0},  // overlapping less than a fifth
        {{150, 20, 380, 20, 150, 48, 380, 48}, 0, 0},      // far above it
        {{150, 170, 380, 170, 150, 198, 380, 198}, 1, 0},  // column-wise lines: the bars run across
        {{150, 262, 380, 262, 150, 290, 380, 290}, 0, 0},  // just under its bottom
        // A symbol half turned has its top side at the bottom of the image.
        {{150, 170, 380, 170, 150, 198, 380, 198}, 0, 0, true},
        {{150, 262, 380, 262, 150, 290, 380, 290}, 0, 1, true},
    };
    for (const Case& c : cases) {
        for (const int kind : {0, 5}) {
            ctx->Stacked.Composite.LinearKind = kind;
            Place(c.halfTurned ? turned : linear, c.component);
            EXPECT_EQ(CompositeCheckLinkage(*ctx, c.axis), c.expected)
                << c.component[0] << " " << c.component[1] << " kind " << kind;
        }
    }
}

// Parked 2D data joined behind the linear data must fit the data buffer with its 0 byte.
TEST_F(CompositeJoinTest, JoiningRefusesDataPastTheBuffer) {
    CompositeJoinState& c = ctx->Stacked.Composite;
    auto& road = ctx->Linear.Road;
    for (const int parked : {kDataBufferSize - 1 - 16, kDataBufferSize - 16}) {
        c.Parked = 1;
        c.State = 3;
        c.ParkedLength = parked;
        std::memset(c.ParkedData, 'x', sizeof c.ParkedData);
        road.CompositeLinkFlag = 1;
        road.CompositePending = 0x400;
        road.LinearAreaDone = 0;
        std::memcpy(ctx->Symbol.SymbolData, "0112345678901231", 16);
        const int n = CompositeJoinLinear(*ctx, 0x400, 16, 0);
        if (parked + 16 <= kDataBufferSize - 1) {
            EXPECT_EQ(n, kDataBufferSize - 1);
            EXPECT_EQ(ctx->Symbol.CodeKindLetter, 'V');
            EXPECT_EQ(ctx->Symbol.SymbolData[kDataBufferSize - 1], 0);
        } else {
            EXPECT_EQ(n, -1);
        }
    }
}

// A linear component with a pending pairing is parked and steers the lines to its 2D
// component; with no pairing left it is a plain symbol.
TEST_F(CompositeJoinTest, LinearComponentParksUntilItsComponentIsRead) {
    auto& road = ctx->Linear.Road;
    road.CompositePending = 0x733;
    std::memcpy(ctx->Symbol.SymbolData, "3312345678903", 13);
    EXPECT_EQ(CompositeJoinLinear(*ctx, 0x4000, 13, 0), -9);
    EXPECT_EQ(road.CompositePending, 0x030);
    EXPECT_EQ(road.PendingLinearKinds, 0x4000);
    EXPECT_EQ(road.PendingFamily, 0x40);
    EXPECT_EQ(ctx->Stacked.Composite.LinearKind, 5);
    EXPECT_EQ(ctx->Stacked.Composite.LinearLength, 13);
    // A GS1-128 without its linkage is no composite's linear component.
    road.CompositePending = 0x733;
    road.CompositeLinkFlag = -1;
    EXPECT_EQ(CompositeJoinLinear(*ctx, 0x400, 16, 0), 16);
}

// An EAN/UPC parked for its 2D component that is never found is the area's result on its
// own, with its letter and data back, only where EAN/UPC may be read alone.
TEST_F(CompositeJoinTest, ParkedEanUpcIsReportedWhenItsComponentIsNotFound) {
    for (const uint16_t enabled : {0x4000, 0xFF80, 0x0000, 0x0400}) {
        SCOPED_TRACE(enabled);
        CompositeAreaReset(*ctx);
        auto& road = ctx->Linear.Road;
        road.CompositePending = 0x733;
        ctx->Linear.LinearEnableMask = enabled;
        std::memcpy(ctx->Symbol.SymbolData, "3312345678903", 14);
        ctx->Symbol.CodeKindLetter = 'A';
        ASSERT_EQ(CompositeJoinLinear(*ctx, 0x4000, 13, 0), -9);
        // A 2D candidate overwrote the symbol's letter and data, then the area ended.
        std::memcpy(ctx->Symbol.SymbolData, "991234-abcd", 12);
        ctx->Symbol.CodeKindLetter = 'Y';
        const int n = LinearAreaResult(*ctx, -1);
        if (!(enabled & 0x4000)) {
            EXPECT_EQ(n, -1);
            continue;
        }
        ASSERT_EQ(n, 13);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Symbol.SymbolData)), "3312345678903");
        EXPECT_EQ(ctx->Symbol.CodeKindLetter, 'A');
        // A result of the area stands as it is.
        EXPECT_EQ(LinearAreaResult(*ctx, 27), 27);
    }
}

}  // namespace
}  // namespace vistrel
