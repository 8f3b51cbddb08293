/*
 * Makes QR test images by running zint and ImageMagick through the shell, prepares an engine
 * context on such an image, and computes where the finders of an upright symbol must lie. A symbol
 * passes from a PNG to a PGM in the fixture directory and is read back from there. The expected
 * positions are in pixels while the engine's finder records are in 1/32 pixel, so RecordNear
 * scales the records before it compares them.
 */
#include <cmath>
#include "tests/support/qr_fixtures.h"

#include <algorithm>
#include <cstdlib>

#include "engine/geometry.h"
#include "engine/image_prep.h"

namespace vistrel::testing {

GreyImage ZintQrImage(const std::string& name, int version, const std::string& data,
                      const std::string& zintExtra, const std::string& convertArgs) {
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string pgm = FixtureDir() + "/" + name + ".pgm";
    const std::string zint = "zint -b QRCODE --vers=" + std::to_string(version) +
                             " --secure=1 --quietzones --scale=2 " + zintExtra + " -d '" + data +
                             "' -o '" + png + "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' " + convertArgs +
                                " -colorspace Gray -depth 8 '" + pgm + "' >/dev/null 2>&1";
    // convert reads the PNG that zint writes, so the order matters, and a failing zint skips
    // convert. Both commands wrap their text in single quotes, so name and data must hold none.
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    return ReadPgm(pgm);
}

GreyImage SideBySide(const GreyImage& a, const GreyImage& b, int gap) {
    GreyImage out(a.Width + gap + b.Width, std::max(a.Height, b.Height), 255);
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) out.At(x, y) = a.At(x, y);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) out.At(a.Width + gap + x, y) = b.At(x, y);
    return out;
}

GreyImage Blank(int width, int height, uint8_t grey) { return GreyImage(width, height, grey); }

PreparedQrArea::PreparedQrArea(const GreyImage& image, int modSize)
    : image_(image), ctx_(std::make_unique<EngineContext>()) {
    EngineContext& ctx = *ctx_;
    // Armed with the member copy, because the context keeps pointing at the pixels after the
    // constructor returns and the argument may be gone by then.
    ArmMemoryImage(ctx, image_, 1);
    ctx.Run.SymbologyMask = 0xC001;
    ctx.Source.DataOut = ctx.DecData[0];
    ctx.Source.WorkRecord = &ctx.WorkRecords[0][0];
    ctx.Source.InfoRecords = ctx.InfData[0];
    ready_ = BeginAreaRun(ctx, 200, modSize);
    if (ready_) PrepareImage(ctx);
}

PreparedQrArea::~PreparedQrArea() { FreeWorkBuffers(*ctx_); }

namespace {

// Module column or row of a finder's near edge in the upright symbol.
int FinderStart(int modules, bool far) { return far ? modules - 7 : 0; }

PixelPoint ModuleCentre(double column, double row, double dx, double dy) {
    return {(kQrQuietModules + column + 0.5) * kQrModulePixels + dx,
            (kQrQuietModules + row + 0.5) * kQrModulePixels + dy};
}

}  // namespace

// With 21 modules the top-right finder starts at column 14, so its centre module is 17 and x is (4
// + 17 + 0.5) * 4 = 86.
PixelPoint QrFinderCentre(int modules, QrRole role, double dx, double dy) {
    const int c = FinderStart(modules, role == kRoleTopRight);
    const int r = FinderStart(modules, role == kRoleBottomLeft);
    return ModuleCentre(c + 3, r + 3, dx, dy);
}

PixelPoint QrFinderCorner(int modules, QrRole role, int k, double dx, double dy) {
    const int c = FinderStart(modules, role == kRoleTopRight);
    const int r = FinderStart(modules, role == kRoleBottomLeft);
    const bool right = k == 1 || k == 2, bottom = k == 2 || k == 3;
    return ModuleCentre(c + (right ? 6 : 0), r + (bottom ? 6 : 0), dx, dy);
}

PixelPoint Turned(PixelPoint p, int quarters, double side) {
    // The double modulo also brings negative turns into 0 to 3, so -1 means three clockwise
    // quarters. With side 100, one quarter takes (10, 20) to (80, 10).
    for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) p = {side - p.y, p.x};
    return p;
}

int RecordNear(const EngineContext& ctx, PixelPoint p, double tolerance) {
    for (int i = 0; i < ctx.Qr.QrFinderCount; ++i) {
        const QrFinderRecord& r = ctx.Qr.QrFinderRecords[i];
        if (std::fabs(r.X / 32.0 - p.x) <= tolerance && std::fabs(r.Y / 32.0 - p.y) <= tolerance)
            return i;
    }
    return -1;
}

}  // namespace vistrel::testing
