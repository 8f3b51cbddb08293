/*
 * Supplies grey pictures to engine tests and prepares an engine context to work on them. External
 * tools write their results into one temporary directory, and the small BMP and PGM readers bring
 * the files back as GreyImage; a failed tool or an unsupported format gives an empty image instead
 * of an error. For an engine run, ArmMemoryImage comes first, because BeginAreaRun takes the
 * picture size from the settings it stores.
 */
#include "tests/support/prep_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/geometry.h"
#include "symbologies/linear/linear_reader.h"

namespace vistrel::testing {

namespace {

// Reads four bytes without a bounds check, so callers test the size first. The top byte is widened
// to unsigned before the shift, since 0x80 or more shifted by 24 would not fit an int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

GreyImage ReadGreyBmp(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    // 54 header bytes plus 256 palette entries of 4 bytes: past this test, the fixed-offset header
    // reads and every palette lookup stay inside the buffer.
    if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M') return {};
    const uint32_t offset = Le32(b, 10), header = Le32(b, 14);
    const int w = static_cast<int32_t>(Le32(b, 18));
    const int h0 = static_cast<int32_t>(Le32(b, 22));
    const int bpp = b[28] | b[29] << 8;
    if (header != 40 || bpp != 8 || Le32(b, 30) != 0 || w <= 0 || h0 == 0) return {};
    const int h = h0 < 0 ? -h0 : h0;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
    const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
    if (offset + stride * h > b.size()) return {};
    GreyImage image(w, h, 0);
    const size_t palette = 14 + header;
    for (int y = 0; y < h; ++y) {
        // A positive height means bottom-up storage, so with h = 10 picture row 0 is stored row 9;
        // a negative height means top-down.
        const size_t row = offset + stride * (h0 < 0 ? y : h - 1 - y);
        // Palette entries are stored blue, green, red, reserved. The + 1 picks green, which equals
        // the grey level when the palette is grey.
        for (int x = 0; x < w; ++x) image.At(x, y) = b[palette + 4 * b[row + x] + 1];
    }
    return image;
}

GreyImage ReadPgm(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    size_t at = 0;
    // Skips white space and # comments, then reads decimal digits. It gives 0 when no digit
    // follows, which the checks on width, height and maxval reject.
    auto number = [&]() {
        while (at < b.size() && (std::isspace(b[at]) || b[at] == '#')) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n') ++at;
            else
                ++at;
        }
        int v = 0;
        while (at < b.size() && std::isdigit(b[at])) v = v * 10 + (b[at++] - '0');
        return v;
    };
    if (b.size() < 2 || b[0] != 'P' || b[1] != '5') return {};
    at = 2;
    const int w = number(), h = number(), maxval = number();
    // Exactly one white-space byte separates the header from the pixels. Skipping more would
    // swallow leading pixels with values such as 10 or 32.
    ++at;
    if (w <= 0 || h <= 0 || maxval != 255 || at + static_cast<size_t>(w) * h > b.size()) return {};
    GreyImage image(w, h, 0);
    std::copy(b.begin() + at, b.begin() + at + image.Pixels.size(), image.Pixels.begin());
    return image;
}

const std::string& FixtureDir() {
    // Made on first use and removed with everything in it when the test program ends.
    struct Directory {
        std::string path;
        Directory() {
            std::string pattern = ::testing::TempDir() + "vistrel-prep-XXXXXX";
            // mkdtemp replaces the X characters in place. On failure path stays empty, which the
            // destructor tests before removing anything.
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~Directory() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Directory dir;
    return dir.path;
}

GreyImage Converted(const std::string& name, const GreyImage& in, const std::string& args) {
    const std::string src = FixtureDir() + "/" + name + "-in.pgm";
    const std::string dst = FixtureDir() + "/" + name + "-out.pgm";
    FILE* f = std::fopen(src.c_str(), "wb");
    if (f == nullptr) return {};
    std::fprintf(f, "P5\n%d %d\n255\n", in.Width, in.Height);
    std::fwrite(in.Pixels.data(), 1, in.Pixels.size(), f);
    // Closing flushes the picture to disk before convert reads it.
    std::fclose(f);
    const std::string cmd = "convert '" + src + "' " + args + " -colorspace Gray -depth 8 '" + dst + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadPgm(dst);
}

GreyImage MakeSymbolImage(const std::string& name, const std::string& zintArgs, int canvasW, int canvasH,
                          int rotateDegrees) {
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string pgm = FixtureDir() + "/" + name + ".pgm";
    const std::string zint = "zint " + zintArgs + " -o '" + png + "' >/dev/null 2>&1";
    // Rotation comes before the extent, so the turned symbol is centred on the canvas and the
    // result is canvasW x canvasH at any angle. Whatever sticks out of the canvas is cut off.
    const std::string convert = "convert '" + png + "' -background white -rotate " +
                                std::to_string(rotateDegrees) + " -gravity center -extent " +
                                std::to_string(canvasW) + "x" + std::to_string(canvasH) +
                                " -colorspace Gray -depth 8 '" + pgm + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    return ReadPgm(pgm);
}

PixelBox DarkBox(const GreyImage& image, int grey) {
    // Starts inside out, so the first dark pixel sets all four sides. Without one, Right and
    // Bottom stay -1, which tells callers the box is empty. The sides are inclusive.
    PixelBox box{image.Width, image.Height, -1, -1};
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.At(x, y) <= grey) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

void ArmMemoryImage(EngineContext& ctx, const GreyImage& image, int codeKind) {
    // The context keeps a pointer into image.Pixels, not a copy, so the image must outlive the run
    // and its pixel vector must not be resized meanwhile.
    ctx.Source.Image = ctx.Source.AreaImage = image.Pixels.data();
    ctx.Source.ImageBytes = image.Pixels.size();
    ctx.Settings.MemSizeX[0] = image.Width;
    ctx.Settings.MemSizeY[0] = image.Height;
    ctx.Status.SourceWord[0] = kSrcComplete;
    ctx.Settings.CodeKind[0] = codeKind;
}

bool BeginAreaRun(EngineContext& ctx, int resolution, int modSize) {
    ctx.Settings.Resolution = resolution;
    ctx.Run.RunModSize = modSize;
    ctx.Run.CurrentArea = 0;
    ctx.Geometry.ImageWidth = ctx.Settings.MemSizeX[0];
    ctx.Geometry.ImageHeight = ctx.Settings.MemSizeY[0];
    SetupDecodeGeometry(ctx);
    // A failed allocation returns before LinearEngineInit, so callers must not go on decoding
    // after false.
    if (!AllocateWorkBuffers(ctx)) return false;
    LinearEngineInit(ctx);
    return true;
}

}  // namespace vistrel::testing
