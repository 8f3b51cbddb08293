/*
 * Builds QR symbols whose module centres are known in the image even after a rotation or a
 * perspective warp. MakeGridFixture runs zint once for the picture and once for the module matrix,
 * lets ImageMagick warp the picture by four point pairs, and solves the same four pairs for the
 * projective map. GridFixture::At then takes module units to image pixels through that map, and
 * SetTrueCornerSets uses it to write exact finder corners into a context, so later grid steps can
 * be tested without the finder search.
 */
#include "tests/support/qr_grid_fixtures.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace vistrel::testing {

namespace {

// Solves the n x n system a x = b in place (partial pivoting); false when singular.
bool Solve(double a[8][8], double b[8], int n) {
    // Gauss-Jordan elimination: column c is cleared above the pivot as well as below it, so the
    // matrix ends up diagonal and the final loop needs just one division per unknown.
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // Pivots below 1e-12 count as zero, which happens when the point pairs do not fix a map,
        // for instance with three source points on one line.
        if (std::fabs(a[pivot][c]) < 1e-12) return false;
        for (int k = 0; k < n; ++k) std::swap(a[c][k], a[pivot][k]);
        std::swap(b[c], b[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = 0; c < n; ++c) b[c] /= a[c][c];
    return true;
}

std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
    return out;
}

// zint --dump: one hex row per module row, most significant bit first.
std::vector<std::string> ParseDump(const std::string& text, int modules) {
    std::vector<std::string> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string bits;
        for (char ch : line) {
            if (ch == ' ') continue;
            const int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::toupper(ch) - 'A' + 10;
            // Four characters per hex digit, high bit first, so 'A' gives 1010.
            for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        // zint pads a row to whole hex digits: 21 modules take 6 digits or 24 bits, and the last 3
        // are cut here. Lines too short for a row, such as blank ones, are dropped.
        if (static_cast<int>(bits.size()) >= modules) rows.push_back(bits.substr(0, modules));
    }
    return rows;
}

std::string PointPair(PixelPoint s, PixelPoint d) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f,%.3f %.3f,%.3f ", s.x, s.y, d.x, d.y);
    return text;
}

}  // namespace

PixelPoint Homography::Map(double x, double y) const {
    const double w = h[6] * x + h[7] * y + h[8];
    return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

Homography Homography::FromPoints(const PixelPoint src[4], const PixelPoint dst[4]) {
    double a[8][8] = {}, b[8] = {};
    for (int k = 0; k < 4; ++k) {
        const double x = src[k].x, y = src[k].y, u = dst[k].x, v = dst[k].y;
        // With h[8] fixed at 1, u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1) is multiplied out into
        // an equation linear in the eight unknowns. The second row does the same for v, so four
        // pairs give the eight equations needed.
        const double r0[8] = {x, y, 1, 0, 0, 0, -u * x, -u * y};
        const double r1[8] = {0, 0, 0, x, y, 1, -v * x, -v * y};
        for (int c = 0; c < 8; ++c) {
            a[2 * k][c] = r0[c];
            a[2 * k + 1][c] = r1[c];
        }
        b[2 * k] = u;
        b[2 * k + 1] = v;
    }
    Homography m;
    // A singular system returns the default map, which is the identity.
    if (!Solve(a, b, 8)) return m;
    for (int i = 0; i < 8; ++i) m.h[i] = b[i];
    m.h[8] = 1;
    return m;
}

PixelPoint GridFixture::At(double u, double v) const {
    return ToImage.Map((kGridQuietModules + u) * kGridModulePixels,
                       (kGridQuietModules + v) * kGridModulePixels);
}

GridFixture MakeGridFixture(const std::string& name, int version, const std::string& data,
                            Warp warp) {
    GridFixture f;
    f.Modules = 4 * version + 17;
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string pgm = FixtureDir() + "/" + name + ".pgm";
    const std::string symbol = "zint -b QRCODE --vers=" + std::to_string(version) +
                               " --secure=1 --quietzones --scale=3 -d '" + data + "'";
    // On failure the fixture goes back with Modules set but the image empty, so callers test the
    // image and not the module count.
    if (std::system((symbol + " -o '" + png + "' >/dev/null 2>&1").c_str()) != 0) return f;
    f.Matrix = ParseDump(Run(symbol + " --dump 2>/dev/null"), f.Modules);

    // A white border wide enough for the warped symbol, then the warp by four point pairs.
    const int side = (f.Modules + 2 * kGridQuietModules) * kGridModulePixels;
    // For version 1 the side is 29 * 6 = 174, the border 43 + 12 = 55 and the canvas 284. Turned
    // by 23 degrees, the symbol's half side of 87 reaches about 114 from the centre, inside the
    // canvas half of 142.
    const int border = side / 4 + 12;
    const double W = side + 2 * border;
    const PixelPoint canvas[4] = {{0, 0}, {W, 0}, {W, W}, {0, W}};
    PixelPoint dst[4] = {canvas[0], canvas[1], canvas[2], canvas[3]};
    if (warp == Warp::kRotated23) {
        const double a = 23 * 3.14159265358979 / 180, c = W / 2;
        for (int k = 0; k < 4; ++k) {
            const double x = canvas[k].x - c, y = canvas[k].y - c;
            // Image y grows downwards, so this positive angle turns the corners clockwise about
            // the canvas centre.
            dst[k] = {c + x * std::cos(a) - y * std::sin(a), c + x * std::sin(a) + y * std::cos(a)};
        }
    } else if (warp == Warp::kPerspective) {
        dst[0] = {0.04 * W, 0.02 * W};
        dst[1] = {0.96 * W, 0.08 * W};
        dst[2] = {0.93 * W, 0.92 * W};
        dst[3] = {0.02 * W, 0.98 * W};
    }
    std::string distort;
    if (warp != Warp::kUpright) {
        distort = "-distort Perspective '";
        for (int k = 0; k < 4; ++k) distort += PointPair(canvas[k], dst[k]);
        distort += "' ";
    }
    const std::string convert = "convert '" + png + "' -bordercolor white -border " +
                                std::to_string(border) + " -virtual-pixel white -background white " +
                                distort + "-colorspace Gray -depth 8 '" + pgm + "' >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) return f;
    // For an upright symbol both point lists are equal and the map comes out as the identity,
    // leaving the border shift alone.
    const Homography warpMap = Homography::FromPoints(canvas, dst);
    const Homography shift{{1, 0, double(border), 0, 1, double(border), 0, 0, 1}};
    // zint pixels -> bordered canvas -> warped image.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            // The shift is the right-hand factor because it applies first: zint's pixels know
            // nothing of the border. Swapping the factors would move the symbol after the warp
            // instead.
            for (int k = 0; k < 3; ++k) s += warpMap.h[3 * r + k] * shift.h[3 * k + c];
            f.ToImage.h[3 * r + c] = s;
        }
    f.Image = ReadPgm(pgm);
    return f;
}

std::vector<int> AlignmentPositions(int version) {
    static const std::vector<int> table[41] = {
        {}, {}, {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34}, {6, 22, 38}, {6, 24, 42},
        {6, 26, 46}, {6, 28, 50}, {6, 30, 54}, {6, 32, 58}, {6, 34, 62}, {6, 26, 46, 66},
        {6, 26, 48, 70}, {6, 26, 50, 74}, {6, 30, 54, 78}, {6, 30, 56, 82}, {6, 30, 58, 86},
        {6, 34, 62, 90}, {6, 28, 50, 72, 94}, {6, 26, 50, 74, 98}, {6, 30, 54, 78, 102},
        {6, 28, 54, 80, 106}, {6, 32, 58, 84, 110}, {6, 30, 58, 86, 114}, {6, 34, 62, 90, 118},
        {6, 26, 50, 74, 98, 122}, {6, 30, 54, 78, 102, 126}, {6, 26, 52, 78, 104, 130},
        {6, 30, 56, 82, 108, 134}, {6, 34, 60, 86, 112, 138}, {6, 30, 58, 86, 114, 142},
        {6, 34, 62, 90, 118, 146}, {6, 30, 54, 78, 102, 126, 150}, {6, 24, 50, 76, 102, 128, 154},
        {6, 28, 54, 80, 106, 132, 158}, {6, 32, 58, 84, 110, 136, 162},
        {6, 26, 54, 82, 110, 138, 166}, {6, 30, 58, 86, 114, 142, 170},
    };
    return version >= 1 && version <= 40 ? table[version] : std::vector<int>{};
}

void SetTrueCornerSets(EngineContext& ctx, const GridFixture& f) {
    const int n = f.Modules;
    auto engine = [&](int row, int column) {
        const PixelPoint p = f.Centre(row, column);
        // Engine points are whole 1/32 pixels, so rounding moves a coordinate by at most 1/64
        // pixel.
        return ImagePoint{static_cast<int>(std::lround(p.x * 32)), static_cast<int>(std::lround(p.y * 32))};
    };
    // Top-left module of each finder: corner finder, bottom-left, top-right.
    const int origin[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    QrFinderCornerSetList& sets = ctx.Qr.QrFinderCornerSets;
    for (int s = 0; s < 3; ++s) {
        const int r = origin[s][0], c = origin[s][1];
        QrFinderCornerSet& set = sets.Sets[s];
        // Corners run clockwise from the top-left in the symbol's upright frame, whatever the
        // warp. Midpoint k therefore lies on the top, right, bottom and left side for k = 0 to 3,
        // with k = 3 wrapping back to corner 0.
        set.Corners[0] = engine(r, c);
        set.Corners[1] = engine(r, c + 6);
        set.Corners[2] = engine(r + 6, c + 6);
        set.Corners[3] = engine(r + 6, c);
        for (int k = 0; k < 4; ++k) {
            const ImagePoint a = set.Corners[k], b = set.Corners[(k + 1) % 4];
            set.Midpoints[k] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        }
        set.Threshold = 128;
    }
    // No finder sits at this corner, so the centre of the symbol's last module stands for it.
    sets.FourthCorner = engine(n - 1, n - 1);
}

double PixelDistance(int x32, int y32, PixelPoint p) {
    return std::hypot(x32 / 32.0 - p.x, y32 / 32.0 - p.y);
}

}  // namespace vistrel::testing
