// Test-side fixtures for the QR module grid: zint QR symbols of 6 pixels a module, warped by
// ImageMagick with a known projective map, so that every module centre's image position is
// known; the symbol's module matrix as zint dumps it; and finder corner sets built from the
// known geometry.
#pragma once
#include <string>
#include <vector>

#include "engine/context.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel::testing {

constexpr int kGridModulePixels = 6;  // zint --scale=3
constexpr int kGridQuietModules = 4;

enum class Warp { kUpright, kRotated23, kPerspective };

// Projective map of continuous pixel positions (pixel p spans [p, p + 1)).
struct Homography {
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    PixelPoint Map(double x, double y) const;
    // The map that takes the four points src[k] to dst[k].
    static Homography FromPoints(const PixelPoint src[4], const PixelPoint dst[4]);
};

struct GridFixture {
    GreyImage Image;
    int Modules = 0;     // modules per side
    Homography ToImage;  // zint's output pixels to the warped image's pixels
    std::vector<std::string> Matrix;  // rows of '1' (dark) and '0', from zint --dump

    // Image position (pixels) of a point in module units: column u, row v, the centre of
    // module (r, c) at (c + 0.5, r + 0.5).
    PixelPoint At(double u, double v) const;
    // Centre of module (row, column).
    PixelPoint Centre(int row, int column) const { return At(column + 0.5, row + 0.5); }
};

// zint -b QRCODE --vers=V --secure=1 --quietzones --scale=3 -d DATA, on a white border and
// warped. Image empty when a tool fails.
GridFixture MakeGridFixture(const std::string& name, int version, const std::string& data,
                            Warp warp);

// Module positions of the alignment-pattern rows and columns of a Model 2 version (the
// QR Code standard's table; empty for version 1).
std::vector<int> AlignmentPositions(int version);

// Writes QrFinderCornerSets (corner-module centres, side midpoints, thresholds 128) and the
// fourth corner from the fixture's known geometry, in 1/32 px.
void SetTrueCornerSets(EngineContext& ctx, const GridFixture& f);

// Distance in pixels of a 1/32-px engine point from an image position.
double PixelDistance(int x32, int y32, PixelPoint p);

}  // namespace vistrel::testing
