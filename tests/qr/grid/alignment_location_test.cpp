/*
 * Runs QrLocateAlignment directly, with no finder detection or grid set up first. Each case draws
 * a symbol whose geometry is known, prepares its image once, and uses that one context for all its
 * searches. For each alignment pattern the module step, row angle and axis ratio are worked out
 * from the true module centres, so a miss points to the search and not to its inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/context.h"
#include "symbologies/qr/grid/qr_alignment.h"
#include "tests/support/qr_grid_fixtures.h"

namespace vistrel {
namespace {

using testing::GridFixture;
using testing::PixelPoint;
using testing::Warp;

struct LocationCase {
    const char* name;
    int version;
    Warp warp;
};

// GoogleTest accepts only letters, digits and underscores here, and the names must differ within
// the suite.
std::string CaseName(const ::testing::TestParamInfo<LocationCase>& info) { return info.param.name; }

// Pixels to the engine's 1/32-pixel units, rounded to nearest: 10.5 becomes 336.
ImagePoint Engine(PixelPoint p) {
    return ImagePoint{static_cast<int>(std::lround(p.x * 32)), static_cast<int>(std::lround(p.y * 32))};
}

// The located centre lies in the pixel that holds the true centre or in one next to it.
// (For modules under 7 pixels the search settles on a whole pixel of the centre module.)
bool WithinOnePixel(int x32, int y32, PixelPoint truth) {
    // The shift drops the 1/32 fraction, so whole pixel indexes are compared: a true x of 10.9
    // accepts 288 to 383, pixels 9 to 11.
    return std::abs((x32 >> 5) - static_cast<int>(std::floor(truth.x))) <= 1 &&
           std::abs((y32 >> 5) - static_cast<int>(std::floor(truth.y))) <= 1;
}

class AlignmentLocation : public ::testing::TestWithParam<LocationCase> {};

// Every alignment pattern of the symbol is found from a prediction on it, half a module
// beside it along the row, and half a module off diagonally, within a pixel of its centre.
TEST_P(AlignmentLocation, FindsEveryCentreNearItsPrediction) {
    const LocationCase c = GetParam();
    const GridFixture f = testing::MakeGridFixture(std::string("locate-") + c.name, c.version,
                                                   "ALIGNMENT 0123456789", c.warp);
    ASSERT_GT(f.Image.Width, 0);
    testing::PreparedQrArea area(f.Image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();

    const std::vector<int> lines = testing::AlignmentPositions(c.version);
    const int last = lines.back();
    int located = 0;
    for (int row : lines)
        for (int column : lines) {
            if ((row == 6 && column == 6) || (row == 6 && column == last) || (row == last && column == 6))
                continue;
            const PixelPoint truth = f.Centre(row, column);
            const PixelPoint right = f.Centre(row, column + 1), below = f.Centre(row + 1, column);
            // One module step along the row, taken at this pattern because perspective changes it
            // across the symbol.
            const double ax = right.x - truth.x, ay = right.y - truth.y;
            const double pitch = std::hypot(ax, ay);
            const int a = static_cast<int>(pitch * 32);
            const float b = static_cast<float>(std::atan(ay / ax));
            // Column step over row step: 1 for square modules, different under perspective.
            const float k = static_cast<float>(std::hypot(below.x - truth.x, below.y - truth.y) / pitch);
            // The third offset goes 0.35 module back along the row and 0.35 perpendicular to it,
            // about 0.495 in length; with ax = 8 and ay = 0 it is (-2.8, 2.8).
            const PixelPoint offsets[3] = {{0, 0}, {0.5 * ax, 0.5 * ay}, {-0.35 * ax - 0.35 * ay, 0.35 * ax - 0.35 * ay}};
            for (const PixelPoint& o : offsets) {
                const ImagePoint prediction = Engine({truth.x + o.x, truth.y + o.y});
                int x = 0, y = 0;
                // A failed search ends the case, so the zeros in x and y are not compared with the
                // truth.
                ASSERT_EQ(QrLocateAlignment(ctx, prediction, a, b, k, x, y, 1), 0)
                    << "pattern at " << row << "," << column << " offset " << o.x << "," << o.y;
                EXPECT_TRUE(WithinOnePixel(x, y, truth))
                    << "pattern at " << row << "," << column << " offset " << o.x << "," << o.y
                    << ": " << x / 32.0 << "," << y / 32.0 << " vs " << truth.x << "," << truth.y;
                ++located;
            }
        }
    // Confirms that exactly three lattice points were skipped: version 7 has 3 lines, giving 3 *
    // (9 - 3) = 18 searches.
    EXPECT_EQ(located, 3 * (static_cast<int>(lines.size() * lines.size()) - 3));
}

INSTANTIATE_TEST_SUITE_P(
    ZintSymbols, AlignmentLocation,
    ::testing::Values(LocationCase{"v2", 2, Warp::kUpright}, LocationCase{"v7", 7, Warp::kUpright},
                      LocationCase{"v25", 25, Warp::kUpright}, LocationCase{"v2_rot23", 2, Warp::kRotated23},
                      LocationCase{"v7_rot23", 7, Warp::kRotated23},
                      LocationCase{"v25_rot23", 25, Warp::kRotated23},
                      LocationCase{"v2_perspective", 2, Warp::kPerspective},
                      LocationCase{"v7_perspective", 7, Warp::kPerspective},
                      LocationCase{"v25_perspective", 25, Warp::kPerspective}),
    CaseName);

}  // namespace
}  // namespace vistrel
