// Random and extreme inputs for the geometric primitives and walks: no call may trap
// (the sanitizer build runs these), read outside its buffers or put a point it reports as
// found outside the image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/primitives/fixed_trig.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/line_trace.h"
#include "engine/primitives/lines.h"
#include "engine/primitives/perspective.h"
#include "engine/primitives/quad_curve.h"
#include "engine/primitives/step_ranking.h"
#include "tests/primitives/test_image.h"

namespace vistrel {
namespace {

using testing_support::TestImage;

// gtest builds a new fixture for each test, so the generator starts from the same seed each time
// and a failing test repeats when run alone. The draws form one stream: an added or removed draw
// shifts the inputs that follow it.
class Fuzz : public ::testing::Test {
protected:
    Fuzz() : img_(64, 48), rng_(20240611) {
        std::uniform_int_distribution<int> grey(0, 255);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) img_.Set(x, y, static_cast<uint8_t>(grey(rng_)));
        for (size_t i = 0; i < ctx().Blocks.ThresholdMap.size; ++i)
            ctx().Blocks.ThresholdMap[i] = grey(rng_);
        ctx().Lines.FinderThreshold = 128;
    }
    EngineContext& ctx() { return img_.ctx(); }

    // Mostly coordinates around the image (1/32 px), sometimes anything an int holds.
    int Coord() {
        // The image spans 64 * 32 = 2048 by 48 * 32 = 1536 units, so this range reaches about 6
        // pixels past the left and right borders. The second Pick is drawn only for the other 30
        // percent, which splits into 15 percent near the origin and 15 percent over the whole int
        // range.
        if (Pick(10) < 7) return std::uniform_int_distribution<int>(-200, 70 * 32)(rng_);
        if (Pick(10) < 5) return std::uniform_int_distribution<int>(-100, 100)(rng_);
        return std::uniform_int_distribution<int>(std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())(rng_);
    }
    // n must be at least 1, as the distribution needs an upper bound that is not below 0.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float AnyFloat() {
        const float special[] = {0.0f, -0.0f, 1e-30f, 1e30f, -1e30f, std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
        if (Pick(10) < 2) return special[Pick(8)];
        return std::uniform_real_distribution<float>(-3000.0f, 3000.0f)(rng_);
    }
    bool InsideCentre(int x, int y) {
        // The sign tests are needed because -1 >> 5 is -1, which would pass the width test. At the
        // far end 2047 >> 5 = 63 is inside and 2048 >> 5 = 64 is outside.
        return x >= 0 && y >= 0 && (x >> 5) < img_.width() && (y >> 5) < img_.height();
    }

    TestImage img_;
    std::mt19937 rng_;
};

TEST_F(Fuzz, LinesAndDistances) {
    int xs[64], ys[64];
    for (int i = 0; i < 20000; ++i) {
        const int a = Coord(), b = Coord(), c = Coord(), d = Coord();
        LineEquation l;
        LineFromPoints(a, b, c, d, l);
        // m is built without LineFromPoints, so that NaN, infinite and huge coefficients reach
        // LineIntersection.
        const LineEquation m{Pick(2) ? kLineSloped : Pick(2), AnyFloat(), AnyFloat()};
        LineIntersection(l, m);
        IntersectLines(a, b, c, d, Coord(), Coord(), Coord(), Coord());
        PointDistance(a, b, c, d);
        PointDistanceAlt(a, b, c, d);
        PointOnSide(Coord(), Coord(), a, b, c, d, Coord(), Coord(), Pick(2) != 0);
        // n runs from -1 to 64: a negative count, none, and exactly as many points as xs and ys
        // hold.
        const int n = Pick(66) - 1;
        if (n <= 64) PointsBetween(a, b, c, d, n, xs, ys);
        // A negative a wraps to 2^31 or more, which covers the upper half of the unsigned range.
        ISqrt(static_cast<uint32_t>(a));
    }
}

TEST_F(Fuzz, Perspective) {
    for (int i = 0; i < 20000; ++i) {
        int p[8];
        for (int& v : p) v = Coord();
        ImagePoint a, b;
        PerspectiveSidePoints(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], Coord(), Coord(), a, b);
        PerspectivePointOnSide(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], Coord(), Coord(), Coord());
        PerspectivePointOnSide(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], Pick(9), Pick(9), 8);
    }
}

TEST_F(Fuzz, Curves) {
    uint8_t samples[128];
    ImagePoint points[kQuadraticPointCount];
    for (int i = 0; i < 5000; ++i) {
        int xs[12], ys[12];
        const int n = Pick(13);
        for (int k = 0; k < n; ++k) {
            xs[k] = Pick(3) ? Coord() : xs[0];
            ys[k] = Coord();
        }
        QuadCurve fit;
        // A negative return means no fit, and the coefficients are then not looked at.
        if (FitQuadratic(xs, ys, n, fit) >= 0) {
            EXPECT_TRUE(std::isfinite(fit.c0) && std::isfinite(fit.c1) && std::isfinite(fit.c2));
        }
        if (n > 0) QuadraticPoints(xs, ys, n, points);
        // Finite draws give c0 within 3000, c1 within 3 and c2 within 0.003, so that the higher
        // terms do not swamp the curve at coordinates near 2000. Infinity and NaN pass through the
        // divisions unchanged.
        const QuadCurve c{AnyFloat(), AnyFloat() / 1000.0f, AnyFloat() / 1e6f, Pick(2)};
        const ImagePoint e = EvalQuadratic(ctx(), Coord(), Coord(), c);
        EXPECT_TRUE((e.x == 0 && e.y == 0) || InsideCentre(e.x, e.y));
        const ImagePoint q = LineQuadraticIntersection(ctx(), Coord(), Coord(), Coord(), Coord(), c);
        EXPECT_TRUE((q.x == 0 && q.y == 0) || InsideCentre(q.x, q.y));
        QuadCurve moved;
        QuadraticThroughPoint(c, moved, Coord(), Coord());
        const int count = SampleAlongCurve(ctx(), Coord(), Coord(), Coord(), Coord(), c, samples,
                                           sizeof samples);
        EXPECT_LE(count, static_cast<int>(sizeof samples));
        SampleCurveChecked(ctx(), Coord(), Coord(), Coord(), Coord(), c);
    }
}

TEST_F(Fuzz, LineWalks) {
    using Walk = int (*)(EngineContext&, int&, int&, const LineStep&, int);
    const Walk walks[] = {WalkLineToLastLight, WalkLineToFirstLight, WalkLineToLastDark,
                          WalkGreyLineToFirstDark, WalkGreyLineToFirstLight, WalkGreyLineToLastDark};
    std::vector<int> values(kLineProfileCapacity);
    for (int i = 0; i < 20000; ++i) {
        LineStep s;
        const int x0 = Pick(4) ? std::uniform_int_distribution<int>(-100, 70 * 32)(rng_) : Coord();
        const int y0 = Pick(4) ? std::uniform_int_distribution<int>(-100, 52 * 32)(rng_) : Coord();
        if (LineStepSetup(x0, y0, Coord(), Coord(), s) != 0) continue;
        // Nine lengths in ten are 0 to 2559; the rest are 0 to -999, or 32767 to 32769, on both
        // sides of the largest signed 16-bit value.
        const int length = Pick(10) ? Pick(80 * 32) : Pick(2) ? -Pick(1000) : 32767 + Pick(3);
        for (Walk w : walks) {
            // The walks move x and y through references, so each one needs its own copy of the
            // start. Only a return of 0 makes a claim about where they end.
            int x = x0, y = y0;
            if (w(ctx(), x, y, s, length) == 0) {
                EXPECT_TRUE(InsideCentre(x, y));
            }
        }
        int x = x0, y = y0;
        StepLine(ctx(), x, y, s, length);
        x = x0;
        y = y0;
        LineGreyProfile(ctx(), x, y, s, length, values.data());
        // LineMidGrey is handed neither a step nor a length, so slots 1 to 6 and the three lengths
        // are put in the context before the call.
        for (int k = 1; k <= 6; ++k) ctx().Lines.StoredLineSteps[k] = s;
        ctx().Lines.FinderSideExtent = ctx().Lines.StoredLength1 = ctx().Lines.StoredLength2 = length;
        LineMidGrey(ctx(), x0, y0, Pick(6) - 1);
    }
}

TEST_F(Fuzz, ProfilesAndEdgeStrength) {
    int widths[300];
    for (int i = 0; i < 10000; ++i) {
        const int n = ScanLineSetup(ctx(), Coord(), Coord(), Coord(), Coord());
        // The cast makes a negative count huge, so it fails here as well as one beyond the buffer.
        ASSERT_LE(static_cast<size_t>(n), ctx().Linear.ScanGrey.size);
        // Half the calls offer 0 to 7 slots, too few for many profiles.
        ScanLineEdges(ctx(), Pick(3), widths, Pick(2) ? 300 : Pick(8));
        EdgeStrengthAlongLine(ctx(), Coord(), Coord(), Coord(), Coord(), Coord(), Coord(), Pick(2));
    }
}

TEST_F(Fuzz, TrigAndSteps) {
    int steps[16];
    for (int i = 0; i < 20000; ++i) {
        FixedTrig(ctx(), Pick(8) - 1, Coord());
        AtanDegrees(Coord());
        TanDegrees(Coord());
        const int n = Pick(17);
        for (int k = 0; k < n; ++k) steps[k] = Pick(4) ? Pick(61) - 30 : Coord();
        int pos = 0;
        ctx().Linear.LinearAreaActive = Pick(2);
        StrongestStepIndex(ctx(), steps, n, pos, Pick(3) - 1);
        IndexOfMax(steps, n, pos);
        IndexOfMin(steps, n, pos);
    }
}

}  // namespace
}  // namespace vistrel
