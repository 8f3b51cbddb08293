// Clean zint Data Matrix symbols with their quiet zones in simple poses, turned and seen in mild
// perspective, read through the control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/control_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;

constexpr int kBorder = 30;  // white pixels added around the posed symbol

class DmPose : public fixtures::ControlTest {
protected:
    void SetUp() override {
        fixtures::ControlTest::SetUp();
        ASSERT_EQ(Put("CodeKind", 4), S_OK);
    }
    // The decoded text, "" when nothing was read.
    std::string Decode(const GreyImage& image) {
        if (image.Width == 0) return "";
        EXPECT_EQ(Put("MemSizeX", image.Width), S_OK);
        EXPECT_EQ(Put("MemSizeY", image.Height), S_OK);
        EXPECT_EQ(PutAddress("MemAddr", image.Pixels.data()), S_OK);
        EXPECT_EQ(Put("Start", 0), S_OK);
        if (Get("Status") != 1) return "";
        const std::vector<uint8_t> bytes = GetBytes("DecDataV");
        return std::string(bytes.begin(), bytes.end() - 1);
    }
};

// The zint symbol with its quiet zones, upright and without a border. Empty when a tool fails.
GreyImage Upright(const std::string& name, const std::string& zintArgs) {
    const std::string png = testing::FixtureDir() + "/" + name + ".png";
    const std::string pgm = testing::FixtureDir() + "/" + name + ".pgm";
    const std::string zint = "zint --quietzones -b 71 " + zintArgs + " -o '" + png + "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' -colorspace Gray -depth 8 '" + pgm + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    return testing::ReadPgm(pgm);
}

// The upright symbol through ImageMagick with `args` (a rotation, a distortion), then the border.
GreyImage ThroughConvert(const std::string& name, const GreyImage& in, const std::string& args) {
    return testing::Converted(name, in,
                              "-background white -virtual-pixel white " + args + " -bordercolor white -border " +
                                  std::to_string(kBorder));
}

// Corners of the upright image that a perspective pulls in, towards the image's centre.
constexpr int kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8;

// ImageMagick's perspective distortion that moves the chosen corners inwards by 1/divisor of
// the side along both axes.
std::string PerspectiveArgs(const GreyImage& in, int corners, int divisor) {
    const int W = in.Width, H = in.Height, dx = W / divisor, dy = H / divisor;
    struct Corner {
        int bit, x, y, sx, sy;
    } cs[] = {{kTopLeft, 0, 0, 1, 1}, {kTopRight, W, 0, -1, 1}, {kBottomLeft, 0, H, 1, -1}, {kBottomRight, W, H, -1, -1}};
    std::string pairs;
    for (const Corner& c : cs) {
        const bool pulled = (corners & c.bit) != 0;
        pairs += std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(pulled ? c.x + c.sx * dx : c.x) +
                 "," + std::to_string(pulled ? c.y + c.sy * dy : c.y) + "  ";
    }
    return "-distort Perspective '" + pairs + "'";
}

// The poses the issue of these readers named, each a symbol that once read nothing: zint
// version, scale, data, the ImageMagick pose and whether it reads today.
struct NamedPose {
    const char* name;
    int version, scale;
    const char* data;
    const char* rotate;  // degrees, or nullptr for a perspective
    int corners;         // corners pulled in by a tenth of the side
    bool reads;          // false: a known miss, which still must not read wrong data
};

constexpr NamedPose kNamedPoses[] = {
    // Lost at the clock trace: the solid side's far end stops short of the corner module.
    {"40x40-turned-45", 12, 5, "Data Matrix test 123", "45", 0, false},
    {"40x40-turned-45-digits", 12, 5, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "45", 0, false},
    // Lost at the clock line: no slope scores, its far end leaves the image across the track.
    {"96x96-turned-37", 20, 5, "Data Matrix test 123", "37", 0, false},
    // These read.
    {"24x24-turned-23", 8, 4, "Data Matrix test 123", "23", 0, true},
    {"24x24-turned-23-other", 8, 5, "Turned 23 degrees", "23", 0, true},
    {"24x24-top-left-pulled", 8, 4, "Data Matrix test 123", nullptr, kTopLeft, true},
    {"24x24-top-left-pulled-5", 8, 5, "Perspective 24", nullptr, kTopLeft, true},
    {"96x96-top-left-pulled", 20, 4, "Data Matrix test 123", nullptr, kTopLeft, true},
    {"96x96-bottom-right-pulled", 20, 5, "Data Matrix test 123", nullptr, kBottomRight, true},
};

// Each pose that reads gives its data; none reads wrong data.
TEST_F(DmPose, NamedPosesRead) {
    for (const NamedPose& p : kNamedPoses) {
        const std::string zintArgs = "--vers=" + std::to_string(p.version) + " --scale=" + std::to_string(p.scale) +
                                     " -d '" + p.data + "'";
        const GreyImage upright = Upright(p.name, zintArgs);
        ASSERT_GT(upright.Width, 0) << p.name;
        const std::string args =
            p.rotate != nullptr ? std::string("-rotate ") + p.rotate : PerspectiveArgs(upright, p.corners, 10);
        const std::string read = Decode(ThroughConvert(p.name, upright, args));
        EXPECT_TRUE(read.empty() || read == p.data) << p.name << " misread";
        if (p.reads) {
            EXPECT_EQ(read, p.data) << p.name;
        }
    }
}

// Bilinear grey of the image at (x, y) in pixel-centre coordinates, white outside.
double GreyAt(const GreyImage& in, double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto g = [&](int px, int py) {
        return px < 0 || py < 0 || px >= in.Width || py >= in.Height ? 255.0 : in.At(px, py);
    };
    return (g(x0, y0) * (1 - fx) + g(x0 + 1, y0) * fx) * (1 - fy) + (g(x0, y0 + 1) * (1 - fx) + g(x0 + 1, y0 + 1) * fx) * fy;
}

// The image turned clockwise on the screen by `degrees` about its centre, whole on a canvas with
// the border around it.
GreyImage Turned(const GreyImage& in, int degrees) {
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    const int w = static_cast<int>(std::ceil(in.Width * c + in.Height * s)) + 2 * kBorder;
    const int h = static_cast<int>(std::ceil(in.Width * s + in.Height * c)) + 2 * kBorder;
    GreyImage out(w, h, 255);
    const double icx = (in.Width - 1) / 2.0, icy = (in.Height - 1) / 2.0, ocx = (w - 1) / 2.0, ocy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - ocx, dy = y - ocy;
            out.At(x, y) = static_cast<uint8_t>(GreyAt(in, icx + c * dx + s * dy, icy - s * dx + c * dy) + 0.5);
        }
    return out;
}

// Solves the 8 x 8 system m x = v (Gaussian elimination with pivoting); false when singular.
bool Solve8(double m[8][8], double v[8]) {
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (std::fabs(m[pivot][col]) < 1e-12) return false;
        std::swap(m[col], m[pivot]);
        std::swap(v[col], v[pivot]);
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int k = col; k < 8; ++k) m[r][k] -= f * m[col][k];
            v[r] -= f * v[col];
        }
    }
    for (int r = 0; r < 8; ++r) v[r] /= m[r][r];
    return true;
}

// The image seen in mild perspective: the chosen corners pulled in along both axes by 1/divisor
// of the shorter side (of the side of a square), the others kept, with the border around it.
GreyImage PulledIn(const GreyImage& in, int corners, int divisor) {
    const double W = in.Width, H = in.Height, dx = std::min(W, H) / divisor, dy = dx;
    const double src[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    const int bits[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    const double sx[4] = {1, -1, 1, -1}, sy[4] = {1, 1, -1, -1};
    // The map from the output (pulled) corners back to the upright ones.
    double m[8][8] = {}, v[8];
    for (int i = 0; i < 4; ++i) {
        const bool pulled = (corners & bits[i]) != 0;
        const double X = src[i][0] + (pulled ? sx[i] * dx : 0), Y = src[i][1] + (pulled ? sy[i] * dy : 0);
        const double u = src[i][0], w = src[i][1];
        const double r0[8] = {X, Y, 1, 0, 0, 0, -u * X, -u * Y}, r1[8] = {0, 0, 0, X, Y, 1, -w * X, -w * Y};
        std::copy(r0, r0 + 8, m[2 * i]), std::copy(r1, r1 + 8, m[2 * i + 1]);
        v[2 * i] = u, v[2 * i + 1] = w;
    }
    if (!Solve8(m, v)) return {};
    GreyImage out(in.Width + 2 * kBorder, in.Height + 2 * kBorder, 255);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            const double X = x - kBorder + 0.5, Y = y - kBorder + 0.5, q = v[6] * X + v[7] * Y + 1;
            const double u = (v[0] * X + v[1] * Y + v[2]) / q, w = (v[3] * X + v[4] * Y + v[5]) / q;
            out.At(x, y) = static_cast<uint8_t>(GreyAt(in, u - 0.5, w - 0.5) + 0.5);
        }
    return out;
}

struct SweepSize {
    int version, rows, columns, scale;
    // Poses that do not read today: "rA" turned by A degrees, "pC" corners C pulled in.
    std::set<std::string> misses;
};

const SweepSize kSweepSizes[] = {
    {1, 10, 10, 4, {}},
    {2, 12, 12, 4, {
        // Lost at the clock trace: the solid side's far end stops short of the corner module.
        "r50",
    }},
    {3, 14, 14, 4, {}},
    {4, 16, 16, 4, {}},
    {5, 18, 18, 4, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r45",
    }},
    {6, 20, 20, 4, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r25",
        // Lost at the clock trace: the solid side's far end stops short of the corner module.
        "r40", "r45", "r50",
    }},
    {7, 22, 22, 4, {}},
    {8, 24, 24, 4, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r45",
    }},
    {9, 26, 26, 4, {}},
    {10, 32, 32, 4, {}},
    {11, 36, 36, 4, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r25", "r65",
    }},
    {12, 40, 40, 4, {}},
    {13, 44, 44, 4, {}},
    {14, 48, 48, 4, {
        // Lost at the clock line: no slope scores, its far end leaves the image across the track.
        "r40", "r50",
    }},
    {15, 52, 52, 4, {
        // Lost at the clock trace: the solid side's far end stops short of the corner module.
        "pblbr",
    }},
    {16, 64, 64, 3, {
        // Lost at the clock line: no slope scores, its far end leaves the image across the track.
        "r40", "r45",
    }},
    {17, 72, 72, 3, {
        // Lost at the clock line: no slope scores, its far end leaves the image across the track.
        "r45",
    }},
    {18, 80, 80, 3, {
        // Lost at the decode: the longer count profile, along the edge's ripples, counts 68 widths for 81.
        "r45",
    }},
    {19, 88, 88, 3, {}},
    {20, 96, 96, 3, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r30", "r60",
    }},
    {21, 104, 104, 3, {}},
    {22, 120, 120, 3, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r30",
    }},
    {23, 132, 132, 3, {
        // Lost at the size: both tracks' counts come out short, 38 and 130 widths for 133.
        "r45",
        // Lost at the clock count: the longer profile, taken over the more regular one, gives no count.
        "r60",
    }},
    {24, 144, 144, 3, {
        // Lost at the clock count: the longer profile, taken over the more regular one, gives no count.
        "r20", "r70",
        // Lost at the clock line: no slope scores, its far end leaves the image across the track.
        "r45",
        // Lost at the clock trace: the solid side's far end stops short of the corner module.
        "r50",
    }},
    {25, 8, 18, 4, {}},
    {26, 8, 32, 4, {}},
    {28, 12, 36, 4, {
        // Lost at the size: the longer count profile, along the edge's ripples, counts too many.
        "r45",
    }},
    {30, 16, 48, 4, {
        // Lost at the clock line: no slope scores, its far end leaves the image across the track.
        "r40",
    }},
};

void PrintTo(const SweepSize& s, std::ostream* os) { *os << s.rows << "x" << s.columns; }

// Corner sets pulled in by a tenth of the side: each corner alone, and the two of each side.
const std::pair<const char*, int> kPulls[] = {
    {"tl", kTopLeft},  {"tr", kTopRight},  {"bl", kBottomLeft},  {"br", kBottomRight},
    {"tltr", kTopLeft | kTopRight}, {"blbr", kBottomLeft | kBottomRight},
    {"tlbl", kTopLeft | kBottomLeft}, {"trbr", kTopRight | kBottomRight},
};

class DmPoseSweep : public DmPose, public ::testing::WithParamInterface<SweepSize> {};

// Every 5 degrees from 0 to 90 and every pull: each pose outside the size's misses reads, and no
// pose reads wrong data.
TEST_P(DmPoseSweep, TurnedAndPulledSymbolsRead) {
    const SweepSize& s = GetParam();
    const std::string data = std::to_string(100 + s.version) + "456";
    const GreyImage upright = Upright("sweep" + std::to_string(s.version),
                                      "--vers=" + std::to_string(s.version) + " --scale=" + std::to_string(s.scale) +
                                          " -d '" + data + "'");
    ASSERT_GT(upright.Width, 0);
    std::vector<std::pair<std::string, GreyImage>> poses;
    for (int degrees = 0; degrees <= 90; degrees += 5) poses.emplace_back("r" + std::to_string(degrees), Turned(upright, degrees));
    for (const auto& [name, corners] : kPulls) poses.emplace_back(std::string("p") + name, PulledIn(upright, corners, 10));
    std::set<std::string> missed;
    for (const auto& [name, image] : poses) {
        const std::string read = Decode(image);
        EXPECT_TRUE(read.empty() || read == data) << name << " misread";
        if (read.empty()) missed.insert(name);
    }
    for (const std::string& name : missed) EXPECT_EQ(s.misses.count(name), 1u) << name << " reads nothing";
}

INSTANTIATE_TEST_SUITE_P(Zint, DmPoseSweep, ::testing::ValuesIn(kSweepSizes),
                         [](const ::testing::TestParamInfo<SweepSize>& info) {
                             return std::to_string(info.param.rows) + "x" + std::to_string(info.param.columns);
                         });

}  // namespace
}  // namespace vistrel
