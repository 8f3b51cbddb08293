// Corner point refinement: the move codes of a 3 x 3 neighbourhood, and the fourth corner
// moved onto (or kept off) a symbol's dark corner module.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/corners/qr_corner_refine.h"
#include "tests/qr/qr_decode_fixtures.h"

namespace vistrel {
namespace {

// A white 64 x 64 image with the symbol's bottom-right corner module (6 pixels, pixels 30..35)
// dark, finder 0's corner set giving module vectors of 0.8 module up and left.
class CornerScene {
public:
    static constexpr int kSide = 64;
    explicit CornerScene(bool cornerModule = true) : pixels_(kSide * kSide, 255) {
        if (cornerModule) Fill(30, 30, 36, 36, 0);
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t grey) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels_[static_cast<size_t>(y) * kSide + x] = grey;
    }
    EngineContext& Start(ImagePoint corner) {
        scene_ = std::make_unique<fixtures::ImageContext>(kSide, kSide, pixels_);
        EngineContext& ctx = scene_->Ctx();
        QrFinderCornerSet& f = ctx.Qr.QrFinderCornerSets.Sets[0];
        const int side = 6 * 6 * 32;  // six modules of 6 pixels
        f.Corners[0] = {0, 0}, f.Corners[1] = {side, 0}, f.Corners[2] = {side, side}, f.Corners[3] = {0, side};
        for (int k = 0; k < 4; ++k)
            f.Midpoints[k] = {(f.Corners[k].x + f.Corners[(k + 1) % 4].x) / 2,
                              (f.Corners[k].y + f.Corners[(k + 1) % 4].y) / 2};
        ctx.Qr.QrRefineThreshold = 128;
        ctx.Qr.QrFinderCornerSets.FourthCorner = corner;
        return ctx;
    }

private:
    std::vector<uint8_t> pixels_;
    std::unique_ptr<fixtures::ImageContext> scene_;
};

ImagePoint Pixel(int x, int y) { return {32 * x + 15, 32 * y + 15}; }

// The blob centre of pixels 30..35: (30 + 35) / 2 in the last walks, i.e. 32 p + 15 with
// p = 32.5.
constexpr int kBlobCentre = (36 + 29) * 16 + 15;

TEST(CornerMoveCode, NeighbourhoodPatterns) {
    struct Case {
        const char* what;
        const char* dark;  // 3 x 3, row by row: TL T TR / L C R / BL B BR
        int code;
    };
    const Case cases[] = {
        {"all light", "... ... ...", 9},
        {"all dark", "### ### ###", 0},
        {"seven dark", "### ### #..", 0},
        {"centre only", "... .#. ...", 9},
        {"top-left only: ties go north-west", "#.. ... ...", 8},
        {"top-right only", "..# ... ...", 2},
        {"bottom only", "... ... .#.", 5},
        {"right only", "... ..# ...", 3},
        {"bottom-right block", "... .## .##", 4},
        {"top row and left", "### ##. ...", 1},
        {"left two columns", "##. ##. ##.", 7},
    };
    for (const Case& c : cases) {
        CornerScene scene(false);
        for (int k = 0, i = 0; c.dark[i]; ++i) {
            if (c.dark[i] == ' ') continue;
            if (c.dark[i] == '#') scene.Fill(19 + k % 3, 19 + k / 3, 20 + k % 3, 20 + k / 3, 0);
            ++k;
        }
        const EngineContext& ctx = scene.Start({});
        EXPECT_EQ(QrDarkMoveCode(ctx, Pixel(20, 20).x, Pixel(20, 20).y), c.code) << c.what;
    }
    CornerScene scene;
    const EngineContext& ctx = scene.Start({});
    EXPECT_EQ(QrDarkMoveCode(ctx, 31, 200), -1) << "x < 32";
    EXPECT_EQ(QrDarkMoveCode(ctx, Pixel(63, 20).x, 200), -1) << "last column";
    EXPECT_EQ(QrDarkCount3x3(ctx, Pixel(31, 31).x, Pixel(31, 31).y), 9);
    EXPECT_EQ(QrDarkCount3x3(ctx, Pixel(29, 29).x, Pixel(29, 29).y), 1);
}

TEST(CornerRefine, PointOnTheDarkModuleGoesToItsCentre) {
    CornerScene scene;
    EngineContext& ctx = scene.Start(Pixel(31, 34));
    EXPECT_EQ(QrRefinePoint(ctx, 0), 0);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.x, kBlobCentre);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.y, kBlobCentre);
    EXPECT_EQ(ctx.Qr.QrRefineUnsettled, 0);
}

// Two pixels right of and below the module, in the quiet zone: the light point jumps through
// the inward grid onto the module, settles and is centred.
TEST(CornerRefine, PointBesideTheModuleWalksOntoIt) {
    CornerScene scene;
    EngineContext& ctx = scene.Start(Pixel(37, 37));
    EXPECT_EQ(QrRefinePoint(ctx, 1), 0);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.x, kBlobCentre);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.y, kBlobCentre);
    EXPECT_EQ(ctx.Qr.QrRefineUnsettled, 0);
}

TEST(CornerRefine, LightAreaRestoresTheEntryPointUnsettled) {
    CornerScene scene(false);
    const ImagePoint entry = Pixel(40, 40);
    EngineContext& ctx = scene.Start(entry);
    EXPECT_EQ(QrRefinePoint(ctx, 0), 0);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.x, entry.x);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.y, entry.y);
    EXPECT_EQ(ctx.Qr.QrRefineUnsettled, 1);
}

// A raised flag left by an earlier refinement sends this one through the outward walk; the
// walk finds the module again, settles and clears the flag.
TEST(CornerRefine, RaisedFlagIsClearedByTheOutwardWalk) {
    CornerScene scene;
    EngineContext& ctx = scene.Start(Pixel(37, 37));
    ctx.Qr.QrRefineUnsettled = 1;
    EXPECT_EQ(QrRefinePoint(ctx, 0), 0);
    EXPECT_EQ(ctx.Qr.QrRefineUnsettled, 0);
    EXPECT_EQ(ctx.Qr.QrFinderCornerSets.FourthCorner.x, kBlobCentre);
}

// Dark pixels beyond the corner: every re-based behind grid sees them, the fifth re-base
// fails and the point stays on the module where the walks left it, unsettled.
TEST(CornerRefine, DarkBeyondTheCornerLeavesItUnsettled) {
    CornerScene scene;
    scene.Fill(38, 38, 64, 64, 0);
    const ImagePoint entry = Pixel(36, 36);
    EngineContext& ctx = scene.Start(entry);
    EXPECT_EQ(QrRefinePoint(ctx, 0), 0);
    EXPECT_EQ(ctx.Qr.QrRefineUnsettled, 1);
    const ImagePoint p = ctx.Qr.QrFinderCornerSets.FourthCorner;
    EXPECT_NE(p.x, entry.x);
    EXPECT_GE(p.x >> 5, 30);
    EXPECT_LE(p.x >> 5, 35);
    EXPECT_GE(p.y >> 5, 30);
    EXPECT_LE(p.y >> 5, 35);
}

TEST(CornerRefine, PointsNearTheBorderAreRefused) {
    const int last = (CornerScene::kSide - 1) * 32;
    struct Case {
        ImagePoint p;
        int result;
    };
    const Case cases[] = {{{41, 1000}, -1}, {{42, 1000}, 0}, {{1000, 41}, -1},
                          {{last - 10, 1000}, 0}, {{last - 9, 1000}, -1}, {{1000, last - 9}, -1}};
    for (const Case& c : cases) {
        CornerScene scene(false);
        EngineContext& ctx = scene.Start(c.p);
        EXPECT_EQ(QrRefinePoint(ctx, 0), c.result) << c.p.x << ", " << c.p.y;
    }
}

TEST(CornerRefine, BlobWiderThanTheWalkHasNoCentre) {
    CornerScene scene(false);
    scene.Fill(5, 5, 30, 12, 0);  // pixels 5..29 by 5..11
    const EngineContext& ctx = scene.Start({});
    ImagePoint out{-1, -1};
    EXPECT_EQ(QrWalkToBlobCentre(ctx, Pixel(6, 8).x, Pixel(6, 8).y, out), -1) << "24 pixels to the right";
    EXPECT_EQ(QrWalkToBlobCentre(ctx, Pixel(17, 8).x, Pixel(17, 8).y, out), 0);
    EXPECT_EQ(out.x, (30 + 4) * 16 + 15);
    EXPECT_EQ(out.y, (12 + 4) * 16 + 15);
}

}  // namespace
}  // namespace vistrel
