/*
 * Checks the step that turns three finder records into an oriented symbol. SetCandidate copies
 * three records into the candidate slots and QrCheckFinderTriple then reports 0 or -1; on success
 * the tests compare the ordered centres and corner sets with points known from the generated
 * symbol. Parts of that step are also tried alone: the triangle test, the box search, the
 * orientation of one finder and the refinding. Centres and corners are in 1/32 pixel, while the
 * expected points are in pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/finder/qr_finder_box.h"
#include "symbologies/qr/finder/qr_finder_triple.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PixelPoint;
using testing::PreparedQrArea;
using testing::RecordNear;

// Fills the candidate slots in the order given, so a caller can present the same triple in any
// permutation. The usable marks are set back to 1 because an earlier check may have cleared one.
// The indexes are used unchecked, so a -1 from RecordNear must be caught before the call.
void SetCandidate(EngineContext& ctx, const int records[3]) {
    for (int n = 0; n < 3; ++n) {
        const QrFinderRecord& r = ctx.Qr.QrFinderRecords[records[n]];
        ctx.Qr.QrCandidateCentres[n] = {r.X, r.Y};
        ctx.Qr.QrFinderUsable[n] = 1;
    }
}

// Only p is divided by 32, since q is already in pixels: p.x = 1600 against q.x = 49 is 1 pixel
// apart.
double Distance(const ImagePoint& p, PixelPoint q) { return std::hypot(p.x / 32.0 - q.x, p.y / 32.0 - q.y); }

// Draws a 7 x 7-module finder pattern with its top-left corner at (x, y).
void DrawFinder(GreyImage& image, int x, int y, int module) {
    for (int r = 0; r < 7 * module; ++r)
        for (int c = 0; c < 7 * module; ++c) {
            const int mr = r / module, mc = c / module;
            const bool ring = mr == 0 || mr == 6 || mc == 0 || mc == 6;
            const bool centre = mr >= 2 && mr <= 4 && mc >= 2 && mc <= 4;
            image.At(x + c, y + r) = ring || centre ? 0 : 255;
        }
}

// The symbol turned by quarter turns (zint --rotate) or transposed; the roles are then read
// in the frame the reader sees: turned back for a rotation, the image itself when mirrored.
struct Orientation {
    const char* name;
    int quarters;
    // A transposed image has quarters 0, so its expected points are not moved: mirroring about the
    // diagonal swaps the two side finders, and the unturned roles fit the image again.
    bool transposed;
};

void PrintTo(const Orientation& o, std::ostream* os) { *os << o.name; }

class CanonicalSets : public ::testing::TestWithParam<Orientation> {};

TEST_P(CanonicalSets, RolesAndCornersFollowTheSymbol) {
    const Orientation o = GetParam();
    const int version = 3, modules = 29;
    const std::string zint = o.quarters ? "--rotate=" + std::to_string(90 * o.quarters) : "";
    const GreyImage image = testing::ZintQrImage(std::string("sets-") + o.name, version,
                                                 "CANONICAL SETS", zint, o.transposed ? "-transpose" : "");
    ASSERT_GT(image.Width, 0);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 3);

    const double side = image.Width;
    const testing::QrRole roles[3] = {testing::kRoleTopLeft, testing::kRoleBottomLeft,
                                      testing::kRoleTopRight};
    int records[3];
    for (int s = 0; s < 3; ++s) {
        records[s] = RecordNear(ctx, testing::Turned(testing::QrFinderCentre(modules, roles[s]), o.quarters, side));
        ASSERT_GE(records[s], 0) << "role " << s;
    }
    // Whatever order the triple comes in, the roles come out the same.
    std::sort(records, records + 3);
    // The sort above starts from the lowest order, so next_permutation visits all six orders of
    // the three indexes before it returns false.
    do {
        SetCandidate(ctx, records);
        ASSERT_EQ(QrCheckFinderTriple(ctx), 0) << records[0] << records[1] << records[2];
        for (int s = 0; s < 3; ++s) {
            const PixelPoint centre = testing::Turned(testing::QrFinderCentre(modules, roles[s]), o.quarters, side);
            EXPECT_LE(Distance(ctx.Qr.QrOrderedCentres[s], centre), 1.0) << "role " << s;
            const QrFinderCornerSet& set = ctx.Qr.QrFinderCornerSets.Sets[s];
            for (int k = 0; k < 4; ++k) {
                const PixelPoint corner =
                    testing::Turned(testing::QrFinderCorner(modules, roles[s], k), o.quarters, side);
                EXPECT_LE(Distance(set.Corners[k], corner), 1.5) << "role " << s << " corner " << k;
                // Side k runs from corner k to the next one, and the modulo closes side 3 back to
                // corner 0.
                const ImagePoint& next = set.Corners[(k + 1) % 4];
                // Equality is exact because both sides use the same integer halving: corners at
                // 801 and 1604 give 1202.
                EXPECT_EQ(set.Midpoints[k].x, (set.Corners[k].x + next.x) / 2);
                EXPECT_EQ(set.Midpoints[k].y, (set.Corners[k].y + next.y) / 2);
            }
        }
    } while (std::next_permutation(records, records + 3));
}

INSTANTIATE_TEST_SUITE_P(Orientations, CanonicalSets,
                         ::testing::Values(Orientation{"r0", 0, false}, Orientation{"r90", 1, false},
                                           Orientation{"r180", 2, false}, Orientation{"r270", 3, false},
                                           Orientation{"transposed", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A symbol turned by 23 degrees (ImageMagick turns about the centre onto a larger canvas).
TEST(FinderTriple, TiltedSymbolKeepsItsRoles) {
    const int version = 4, modules = 33;
    const GreyImage upright = testing::ZintQrImage("tilt-0", version, "TILTED");
    const GreyImage image = testing::ZintQrImage("tilt-23", version, "TILTED", "", "-background white -rotate 23");
    ASSERT_GT(image.Width, 0);
    const double a = 23 * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    // Takes a point relative to the upright image's centre, turns it and places it relative to the
    // centre of the larger canvas. With y pointing down, a point 100 pixels right of the centre
    // lands 92.1 right and 39.1 down.
    const auto turn = [&](PixelPoint p) {
        const double x = p.x - upright.Width / 2.0, y = p.y - upright.Height / 2.0;
        return PixelPoint{image.Width / 2.0 + c * x - s * y, image.Height / 2.0 + s * x + c * y};
    };
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 3);
    const testing::QrRole roles[3] = {testing::kRoleTopLeft, testing::kRoleBottomLeft,
                                      testing::kRoleTopRight};
    int records[3];
    for (int n = 0; n < 3; ++n) {
        // The records go in as top-right, bottom-left, top-left, the reverse of the expected
        // output, so the roles cannot come out right by merely keeping the input order.
        records[n] = RecordNear(ctx, turn(testing::QrFinderCentre(modules, roles[2 - n])), 1.5);
        ASSERT_GE(records[n], 0) << "role " << roles[2 - n];
    }
    SetCandidate(ctx, records);
    ASSERT_EQ(QrCheckFinderTriple(ctx), 0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_LE(Distance(ctx.Qr.QrOrderedCentres[r], turn(testing::QrFinderCentre(modules, roles[r]))), 1.5);
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(Distance(ctx.Qr.QrFinderCornerSets.Sets[r].Corners[k],
                               turn(testing::QrFinderCorner(modules, roles[r], k))),
                      2.0)
                << "role " << r << " corner " << k;
    }
}

// Tries each triple i < j < k once, 20 of them for six records, and expects the two that lie
// within one symbol to be the only ones accepted.
TEST(FinderTriple, OnlyTheTrueTriplesOfTwoSymbolsPass) {
    const GreyImage a = testing::ZintQrImage("two-a", 2, "LEFT");
    const GreyImage b = testing::ZintQrImage("two-b", 2, "RIGHT", "--rotate=180");
    ASSERT_GT(a.Width, 0);
    ASSERT_GT(b.Width, 0);
    const int gap = 12;
    PreparedQrArea area(testing::SideBySide(a, b, gap));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 6);
    const int n = ctx.Qr.QrFinderCount;
    std::vector<std::vector<double>> passedX;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                const int records[3] = {i, j, k};
                SetCandidate(ctx, records);
                if (QrCheckFinderTriple(ctx) == 0) passedX.push_back({ctx.Qr.QrOrderedCentres[0].x / 32.0});
            }
    ASSERT_EQ(passedX.size(), 2u);
    // One corner finder in each symbol: a's top-left and b's (turned to its bottom-right).
    std::sort(passedX.begin(), passedX.end());
    EXPECT_NEAR(passedX[0][0], testing::QrFinderCentre(25, testing::kRoleTopLeft).x, 1.0);
    // A half turn puts this finder as far from b's right edge as it was from its left edge, so its
    // x is the total width minus the upright x.
    EXPECT_NEAR(passedX[1][0], a.Width + gap + b.Width - testing::QrFinderCentre(25, testing::kRoleTopLeft).x, 1.0);
}

TEST(FinderTriple, TriangleSidesAndAngles) {
    struct Case {
        const char* what;
        ImagePoint p[3];
        int expected;
    };
    // Coordinates in 1/32 pixel; 1280 is 40 pixels.
    const Case cases[] = {
        {"right isosceles, 50 px legs", {{0, 0}, {1600, 0}, {0, 1600}}, 0},
        {"legs of 39 px", {{0, 0}, {1248, 0}, {0, 1248}}, -1},
        {"longest more than twice the shortest", {{0, 0}, {1300, 0}, {0, 2700}}, -1},
        {"longest exactly twice the shortest", {{0, 0}, {2000, 0}, {1000, 1732}}, 0},
        {"flat: 157 degrees at the apex", {{0, 0}, {3000, 0}, {1500, 320}}, -1},
        {"collinear", {{0, 0}, {2000, 0}, {4000, 0}}, -1},
        {"two points equal", {{0, 0}, {0, 0}, {2000, 0}}, -1},
    };
    // Legs of 39 pixels are 1248 units, just under the 1280 of 40 pixels. The flat triangle has
    // sides of 3000, 1534 and 1534; 3000 is less than twice 1534, so its lengths stay within the
    // ratio and the angles are what reject it.
    for (const Case& c : cases) EXPECT_EQ(QrTriangleTest(c.p), c.expected) << c.what;

    // The angle test alone.
    const double a = 20 * 3.14159265 / 180;
    const ImagePoint narrow[3] = {{0, 0}, {4000, 0}, {static_cast<int>(4000 * std::cos(a)), static_cast<int>(4000 * std::sin(a))}};
    EXPECT_EQ(QrTriangleAngles(narrow), -1);
    const ImagePoint wide[3] = {{0, 0}, {-2000, 0}, {1000, 800}};  // 141 degrees at the first point
    EXPECT_EQ(QrTriangleAngles(wide), -1);
    // Angles of 90, 45 and 45 degrees pass, so together these cases place the lower limit between
    // 20 and 45 degrees and the upper one between 90 and 141.
    const ImagePoint right[3] = {{0, 0}, {2000, 0}, {0, 2000}};
    EXPECT_EQ(QrTriangleAngles(right), 0);
}

TEST(FinderTriple, IsolatedFindersCannotBeOrientedAndAreNotDropped) {
    // Three finder patterns with nothing around them: every side outside a box is light.
    GreyImage image = testing::Blank(400, 400, 255);
    const int m = 4;
    // The three centres form a right triangle with legs of 260 pixels, so the failure below does
    // not come from the triangle's shape.
    DrawFinder(image, 40, 40, m);
    DrawFinder(image, 40, 300, m);
    DrawFinder(image, 300, 40, m);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_EQ(QrResetAndFindFinders(ctx), 3);

    ctx.Qr.QrFinderLookupSwitch = 0;
    // The box search comes first because QrOrientFinder is given the corners it leaves in set 0.
    const int r = QrFindFinderTries(ctx, 0);
    ASSERT_EQ(r, 0) << "the box is found";
    EXPECT_EQ(QrOrientFinder(ctx, ctx.Qr.QrFinderCornerSets.Sets[0].Corners, 0), -1);

    const int records[3] = {0, 1, 2};
    SetCandidate(ctx, records);
    EXPECT_EQ(QrCheckFinderTriple(ctx), -1);
    // Only the orientation failed here, not a box, so the finders stay usable for other triples.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(ctx.Qr.QrFinderUsable[n], 1) << n;
}

TEST(FinderTriple, AFinderWhoseBoxIsNotFoundIsMarked) {
    const GreyImage image = testing::ZintQrImage("unusable", 2, "MARK");
    ASSERT_GT(image.Width, 0);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 3);
    // Record 1 moved into the light quiet-zone corner: its box cannot be found again.
    const int records[3] = {0, 1, 2};
    ctx.Qr.QrFinderRecords[1].X = 32 * 4 + 16;
    ctx.Qr.QrFinderRecords[1].Y = 32 * 4 + 16;
    SetCandidate(ctx, records);
    ctx.Qr.QrCandidateCentres[1] = {ctx.Qr.QrFinderRecords[1].X, ctx.Qr.QrFinderRecords[1].Y};
    // Zeroed centres differ from the candidates, so no finder can be taken as already found by an
    // earlier triple.
    ctx.Qr.QrRefindCentres[0] = ctx.Qr.QrRefindCentres[1] = ctx.Qr.QrRefindCentres[2] = {};
    EXPECT_EQ(QrRefindFinders(ctx), -1);
    EXPECT_EQ(ctx.Qr.QrFinderUsable[0], 1);
    EXPECT_EQ(ctx.Qr.QrFinderUsable[1], 0);
    // The finders after it are searched again by the next triple, not taken as found.
    EXPECT_NE(ctx.Qr.QrRefindCentres[1].x, ctx.Qr.QrCandidateCentres[1].x);
    EXPECT_NE(ctx.Qr.QrRefindCentres[2].x, ctx.Qr.QrCandidateCentres[2].x);
}

}  // namespace
}  // namespace vistrel
