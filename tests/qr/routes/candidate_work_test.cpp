// The candidate loops' work bounds: an image that is nothing but finder patterns fills the
// finder table, and a Start on it still ends quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;

#if defined(__SANITIZE_THREAD__)
constexpr double kStartBoundSeconds = 15.0;  // ThreadSanitizer slows the reader ten times and more
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kStartBoundSeconds = 4.0;  // the sanitizers slow the reader some four times
#else
constexpr double kStartBoundSeconds = 1.0;
#endif

// 15 x 15 finder patterns of 4-pixel modules, 6 pixels apart, on a 512 x 512 image: every
// triple of neighbours looks like a symbol's finders, and about a thousand pass every check.
GreyImage FinderSheet() {
    GreyImage image(512, 512, 255);
    constexpr int kModule = 4, kPitch = 7 * kModule + 6;
    for (int gy = 0; gy < 15; ++gy)
        for (int gx = 0; gx < 15; ++gx)
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c) {
                    const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
                    const bool centre = r >= 2 && r <= 4 && c >= 2 && c <= 4;
                    if (!ring && !centre) continue;
                    for (int y = 0; y < kModule; ++y)
                        for (int x = 0; x < kModule; ++x)
                            image.At(4 + gx * kPitch + c * kModule + x, 4 + gy * kPitch + r * kModule + y) = 0;
                }
    return image;
}

TEST(CandidateWork, SheetOfFinderPatternsEndsWithinTheBound) {
    const GreyImage image = FinderSheet();
    auto ctx = std::make_unique<EngineContext>();
    testing::ArmMemoryImage(*ctx, image, 1);
    const auto start = std::chrono::steady_clock::now();
    SetStart(*ctx, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ctx->Qr.QrFinderCount, kQrMaxFinderRecords) << "the finder table is full";
    EXPECT_EQ(ctx->Status.StatusWord[0], 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_LT(seconds, kStartBoundSeconds);
}

}  // namespace
}  // namespace vistrel
