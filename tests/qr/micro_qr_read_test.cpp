// Micro QR symbols read through the decode driver: zint symbols of every version and level,
// turned and mirrored, and the real images of the shared corpus.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;

constexpr int kCodeKindMicroQr = 2;

// A zint Micro QR symbol (8 pixels a module, 2 quiet modules) turned by `degrees` on a white
// canvas.
GreyImage MicroQrImage(const std::string& name, int version, int secure, const std::string& data,
                       int degrees = 0, const std::string& zintExtra = "") {
    const std::string args = "-b MICROQR --vers=" + std::to_string(version) + " --secure=" +
                             std::to_string(secure) + " --quietzones --scale=4 " + zintExtra +
                             " -d '" + data + "'";
    return testing::MakeSymbolImage(name, args, 320, 320, degrees);
}

struct Decode {
    bool Ok = false;
    std::string Data;
    SymbolInfo Record{};
};

// Start on the image as area 0 of a fresh context with CodeKind 2.
Decode DecodeImage(const GreyImage& image, int mirrorMode = 0) {
    auto ctx = std::make_unique<EngineContext>();
    testing::ArmMemoryImage(*ctx, image, kCodeKindMicroQr);
    ctx->Settings.MirrorMode[0] = mirrorMode;
    SetStart(*ctx, 0);
    Decode d;
    d.Record = ctx->InfData[0][0];
    d.Ok = ctx->Status.StatusWord[0] == 1;
    if (d.Ok) d.Data.assign(reinterpret_cast<const char*>(ctx->DecData[0]), d.Record[1]);
    return d;
}

// Degrees between two angles, 0..180.
int AngleBetween(int a, int b) {
    const int d = ((a - b) % 360 + 360) % 360;
    return d > 180 ? 360 - d : d;
}

// The rotation follows the top edge C0-C1; C1, measured on a fan line that lies up to half a
// module outside the timing row, tilts it by up to three degrees.
constexpr int kRotationTolerance = 3;

struct Symbol {
    int version, secure;
    const char* data;
    int level;  // EcLevel the record reports
};

// Every version with each of its levels (M1 has error detection only).
constexpr Symbol kSymbols[] = {
    {1, 1, "12345", 0},        {2, 1, "AB12CD", 0},     {2, 2, "MQR-2", 1},
    {3, 1, "micro qr!", 0},    {3, 2, "Vistrel", 1},    {4, 1, "Micro QR, M4-L", 0},
    {4, 2, "ABCDEFGHIJKLMNOPQR", 1}, {4, 3, "Q level 4", 2},
};

TEST(MicroQrRead, EveryVersionAndLevel) {
    for (const Symbol& s : kSymbols) {
        const std::string name = "m" + std::to_string(s.version) + "s" + std::to_string(s.secure);
        const GreyImage image = MicroQrImage(name, s.version, s.secure, s.data);
        ASSERT_GT(image.Width, 0) << name;
        const Decode d = DecodeImage(image);
        EXPECT_EQ(d.Data, s.data) << name;
        const int n = 2 * s.version + 9;
        EXPECT_EQ(d.Record[0], 0) << name;
        EXPECT_EQ(d.Record[2], 'Q') << name;
        EXPECT_EQ(d.Record[3], 2) << name;
        EXPECT_EQ(d.Record[4], s.version) << name;
        EXPECT_EQ(d.Record[5], n) << name;
        EXPECT_EQ(d.Record[6], s.level) << name;
        EXPECT_LE(AngleBetween(d.Record[12], 0), kRotationTolerance) << name << " rotation " << d.Record[12];
        // Top-left corner: the centre of module (0, 0), 2 quiet modules of 8 pixels in, on a
        // canvas that centres the symbol.
        const int side = (n + 4) * 8, offset = (320 - side) / 2;
        EXPECT_NEAR(d.Record[14], offset + 2 * 8 + 4, 2) << name;
        EXPECT_NEAR(d.Record[15], offset + 2 * 8 + 4, 2) << name;
    }
}

TEST(MicroQrRead, TurnedSymbols) {
    for (int version = 1; version <= 4; ++version) {
        const Symbol& s = kSymbols[version == 1 ? 0 : 2 * version - 3];
        for (int degrees : {90, 180, 270, 20, 340}) {
            const std::string name = "turned" + std::to_string(version) + "_" + std::to_string(degrees);
            const GreyImage image = MicroQrImage(name, s.version, s.secure, s.data, degrees);
            ASSERT_GT(image.Width, 0) << name;
            const Decode d = DecodeImage(image);
            EXPECT_EQ(d.Data, s.data) << name;
            // ImageMagick turns clockwise; the record's rotation is the top edge's angle.
            EXPECT_LE(AngleBetween(d.Record[12], degrees), kRotationTolerance) << name << " rotation " << d.Record[12];
        }
    }
}

TEST(MicroQrRead, MirroredSymbolNeedsMirrorMode) {
    const GreyImage image = MicroQrImage("mirrored", 3, 1, "MIRROR", 0, "");
    ASSERT_GT(image.Width, 0);
    GreyImage flipped(image.Width, image.Height, 255);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) flipped.At(y, x) = image.At(x, y);
    EXPECT_EQ(DecodeImage(flipped, 1).Data, "MIRROR");
    EXPECT_EQ(DecodeImage(image, 1).Data, "") << "MirrorMode 1 reads the format reversed";
}

// A finder-like square above the symbol is the run's first finder record and no Micro QR
// symbol; the symbol's own finder, a later record, is tried after it and read.
TEST(MicroQrRead, SymbolBehindAStrayFinderIsRead) {
    GreyImage image = MicroQrImage("stray", 3, 1, "micro qr!");
    ASSERT_GT(image.Width, 0);
    constexpr int kCorner = 8, kModulePixels = 8;
    for (int y = 0; y < 7 * kModulePixels; ++y)
        for (int x = 0; x < 7 * kModulePixels; ++x) {
            const int ring = std::min(std::min(x, y), std::min(7 * kModulePixels - 1 - x, 7 * kModulePixels - 1 - y)) /
                             kModulePixels;
            image.At(kCorner + x, kCorner + y) = ring == 1 ? 255 : 0;
        }
    testing::PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    ASSERT_GE(QrResetAndFindFinders(area.Ctx()), 2);
    EXPECT_LT(area.Ctx().Qr.QrFinderRecords[0].Y, (kCorner + 7 * kModulePixels) * 32) << "the stray square comes first";
    EXPECT_EQ(DecodeImage(image).Data, "micro qr!");
}

// The decoded bytes as the corpus writes them: unchanged, or converted to UTF-8 from
// Shift_JIS (Kanji mode) or from Latin-1 (byte mode).
bool SameText(const std::string& decoded, const std::string& expected) {
    if (decoded == expected) return true;
    for (const char* from : {"SHIFT_JIS", "ISO-8859-1"}) {
        iconv_t cd = iconv_open("UTF-8", from);
        if (cd == reinterpret_cast<iconv_t>(-1)) continue;
        std::string in = decoded, out(4 * decoded.size() + 4, '\0');
        char* ip = in.data();
        char* op = out.data();
        size_t il = in.size(), ol = out.size();
        const bool converted = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
        iconv_close(cd);
        out.resize(out.size() - ol);
        if (converted && out == expected) return true;
    }
    return false;
}

TEST(MicroQrRead, CorpusImages) {
    const std::filesystem::path dir =
        std::filesystem::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "microqrcode-1";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int images = 0, read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".bmp") continue;
        ++images;
        const GreyImage image = testing::ReadGreyBmp(entry.path().string());
        ASSERT_GT(image.Width, 0) << entry.path();
        std::ifstream f(std::filesystem::path(entry.path()).replace_extension(".expected"),
                        std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const Decode d = DecodeImage(image);
        const bool same = d.Ok && SameText(d.Data, expected);
        EXPECT_TRUE(!d.Ok || same) << entry.path().filename() << " misread as " << d.Data;
        read += same;
        std::printf("  %-28s %s\n", entry.path().filename().c_str(), same ? "read" : "-");
    }
    std::printf("  microqrcode-1: %d of %d read\n", read, images);
    EXPECT_EQ(images, 8);
    EXPECT_GE(read, 3);
}

}  // namespace
}  // namespace vistrel
