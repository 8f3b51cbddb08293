// Test-side helpers for image preparation and the area search: grey images in memory,
// fixtures made with zint and ImageMagick, and contexts armed with a memory image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/context.h"

namespace vistrel::testing {

struct GreyImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    GreyImage() = default;
    GreyImage(int w, int h, uint8_t fill) : Width(w), Height(h), Pixels(static_cast<size_t>(w) * h, fill) {}
    uint8_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Pixel box in pixels, right and bottom inclusive; empty when Right < Left.
struct PixelBox {
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
};

// An uncompressed 8-bit BMP with a 40-byte header (palette applied). Empty on any fault.
GreyImage ReadGreyBmp(const std::string& path);
// A binary 8-bit PGM (P5). Empty on any fault.
GreyImage ReadPgm(const std::string& path);
// A directory for this test program's fixtures, made on first use, removed at exit.
const std::string& FixtureDir();
// A zint symbol (arguments after "zint"), rotated by the given degrees and centred on a white
// canvas of the given size. Empty when a tool fails.
GreyImage MakeSymbolImage(const std::string& name, const std::string& zintArgs, int canvasW, int canvasH,
                          int rotateDegrees);
// The image through ImageMagick's convert with `args`, back as 8-bit grey (files named after
// `name` in the fixture directory). Empty when the tool fails.
GreyImage Converted(const std::string& name, const GreyImage& in, const std::string& args);
// Bounding box of the pixels at or below the grey level.
PixelBox DarkBox(const GreyImage& image, int grey);

// Points area 0 of the context at the image (not copied), as a memory image does.
void ArmMemoryImage(EngineContext& ctx, const GreyImage& image, int codeKind);
// Geometry and work buffers of area 0, as the driver sets them up before an area run. The
// image must be armed first. Returns false when the buffers were not allocated.
bool BeginAreaRun(EngineContext& ctx, int resolution = 200, int modSize = 2);

}  // namespace vistrel::testing
