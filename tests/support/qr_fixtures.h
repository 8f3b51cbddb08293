// Test-side helpers for the QR reader: zint QR symbols turned by ImageMagick, images set side
// by side, an area prepared for direct calls, and where an upright symbol's finders lie.
#pragma once
#include <memory>
#include <string>

#include "engine/context.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel::testing {

// Pixels a module of the zint symbols below (zint --scale=2) and their quiet zone in modules.
constexpr int kQrModulePixels = 4;
constexpr int kQrQuietModules = 4;

// A zint QR Code symbol of the version at level L with quiet zones, `zintExtra` added to
// zint's arguments and `convertArgs` applied by ImageMagick (e.g. "-transpose"). Empty when
// a tool fails.
GreyImage ZintQrImage(const std::string& name, int version, const std::string& data,
                      const std::string& zintExtra = "", const std::string& convertArgs = "");
// a and b on one white image, b `gap` pixels to the right of a, tops aligned.
GreyImage SideBySide(const GreyImage& a, const GreyImage& b, int gap);
// An image of one grey level.
GreyImage Blank(int width, int height, uint8_t grey);

// Area 0 of a fresh context armed with a copy of the image, its geometry and work buffers set
// up (Resolution 200 and the ModSize given) and the image prepared, as the driver leaves it
// before the symbology dispatch.
class PreparedQrArea {
public:
    explicit PreparedQrArea(const GreyImage& image, int modSize = 2);
    ~PreparedQrArea();
    PreparedQrArea(const PreparedQrArea&) = delete;
    PreparedQrArea& operator=(const PreparedQrArea&) = delete;
    EngineContext& Ctx() { return *ctx_; }
    bool Ready() const { return ready_; }

private:
    GreyImage image_;
    std::unique_ptr<EngineContext> ctx_;
    bool ready_ = false;
};

// A point in pixels (continuous: pixel p spans [p, p + 1)).
struct PixelPoint {
    double x = 0, y = 0;
};

// Finder roles of a QR symbol and the corners of a finder, in the symbol's upright frame.
enum QrRole { kRoleTopLeft = 0, kRoleBottomLeft = 1, kRoleTopRight = 2 };

// Where an upright zint symbol of `modules` modules (kQrModulePixels, kQrQuietModules) has
// the centre of the finder in a role, and the centre of its corner module k (0 top-left,
// 1 top-right, 2 bottom-right, 3 bottom-left), offset by (dx, dy) pixels.
PixelPoint QrFinderCentre(int modules, QrRole role, double dx = 0, double dy = 0);
PixelPoint QrFinderCorner(int modules, QrRole role, int k, double dx = 0, double dy = 0);
// The same point after the image of side `side` pixels is turned clockwise by 90 x quarter
// degrees (ImageMagick -rotate, zint --rotate).
PixelPoint Turned(PixelPoint p, int quarters, double side);

// Index of the finder record whose centre lies within `tolerance` pixels of p, or -1.
int RecordNear(const EngineContext& ctx, PixelPoint p, double tolerance = 1.0);

}  // namespace vistrel::testing
