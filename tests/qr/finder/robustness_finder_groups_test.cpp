#include <gtest/gtest.h>

#include <memory>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_search.h"

namespace vistrel {
namespace {

// A later scan pass over an image of very many finder-like hits (noise at the largest
// image size) finds the group table full; it must neither regroup the hits nor reorder the
// kept groups.
TEST(RobustnessFinderGroups, FullTableSkipsTheRegroupingOfALaterPass) {
    auto ctx = std::make_unique<EngineContext>();
    QrWorkArea& qr = ctx->Qr;
    qr.QrGroupCount = kQrMaxHitGroups;
    for (int g = 0; g < kQrMaxHitGroups; ++g) {
        qr.QrGroupHalfCounts[g] = kQrMaxHitGroups - g;
        qr.QrFinderHitGroups[g].X = g;
        qr.QrFinderHitGroups[g].Y = 7;
    }
    for (int j = 0; j < kQrMaxFinderHits; ++j) {
        qr.QrFinderHitX[j] = (j % 64) * 40;
        qr.QrFinderHitY[j] = j / 64;
        qr.QrHitGroupOf[j] = 77;
    }
    EXPECT_EQ(QrGroupFinderHits(*ctx, kQrMaxFinderHits), kQrMaxHitGroups);
    EXPECT_EQ(qr.QrHitGroupOf[0], 77);
    EXPECT_EQ(qr.QrHitGroupOf[kQrMaxFinderHits - 1], 77);
    for (int g : {0, 1, kQrMaxHitGroups - 1}) {
        EXPECT_EQ(qr.QrFinderHitGroups[g].X, g);
        EXPECT_EQ(qr.QrGroupHalfCounts[g], kQrMaxHitGroups - g);
    }
}

}  // namespace
}  // namespace vistrel
