// Files whose headers claim what their data does not hold: each is refused with the file error
// before the engine (or libtiff under it) allocates or decodes what the header claims, and the
// same pages with sane values still read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/image_fixtures.h"

namespace vistrel {
namespace {

using namespace fixtures;

// The fuzz finding's page size: its 65,025 samples made libtiff ask for 2 GB.
constexpr int kSide = 180;
// What a refusal may cost a process, well below any page the headers claim.
constexpr long kRefusalPeakKb = 48 * 1024;

const Picture& Grey() {
    static const Picture p = GreyPicture(kSide, kSide);
    return p;
}

// An LZW page of picture p (or its palette form), its one strip compressed by tiffcp.
TiffPage LzwPage(const TempDir& dir, const Picture& p, bool palette = false) {
    TiffPage plain;
    plain.Width = p.Width;
    plain.Height = p.Height;
    plain.Photometric = palette ? 3 : 1;
    plain.Rows = palette ? PaletteRows(p, plain.ColorMap) : GreyRows(p);
    WriteTiff(dir.Path("plain.tif"), {plain});
    EXPECT_TRUE(RunTool("tiffcp -c lzw -r 65535 " + dir.Path("plain.tif") + " " + dir.Path("lzw.tif")));
    TiffPage pg = plain;
    pg.Compression = 5;
    pg.Rows = CompressedStrip(dir.Path("lzw.tif"));
    EXPECT_FALSE(pg.Rows.empty());
    return pg;
}

std::string Written(const TempDir& dir, const TiffPage& pg) {
    WriteTiff(dir.Path("hostile.tif"), {pg});
    return dir.Path("hostile.tif");
}

std::string LzwWith(const TempDir& dir, const std::function<void(TiffPage&)>& change) {
    TiffPage pg = LzwPage(dir, Grey());
    change(pg);
    return Written(dir, pg);
}

// Sets the count field of the first directory's entry for tag.
void PatchEntryCount(const std::string& path, uint16_t tag, uint32_t count) {
    const std::vector<uint8_t> b = ReadFile(path);
    const uint32_t dir = FirstDirectory(path);
    const int n = b[dir] | b[dir + 1] << 8;
    for (int i = 0; i < n; ++i) {
        const size_t at = dir + 2 + 12 * static_cast<size_t>(i);
        if ((b[at] | b[at + 1] << 8) == tag) PatchLe(path, static_cast<long>(at + 4), count, 4);
    }
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

enum Outcome { kRefusedWithFileError = 0, kRead = 1, kOtherwise = 2 };

// Loads the file in a child process, so that the child's peak memory shows what the load took.
struct ChildLoad {
    int outcome = kOtherwise;
    long peakGrowthKb = 0;
};
ChildLoad LoadInChild(const std::string& path, bool tiff) {
    const long before = ResidentKb();  // the child starts with the parent's pages
    const pid_t pid = fork();
    if (pid == 0) {
        auto ctx = std::make_unique<EngineContext>();
        if ((tiff ? LoadTiff(*ctx, path) : LoadBmp(*ctx, path)) != 0) _exit(kRead);
        SetStart(*ctx, 0);
        _exit(ctx->Status.ErrorStatusWord[0] == kErrImageFile ? kRefusedWithFileError : kOtherwise);
    }
    ChildLoad r;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return r;
    r.outcome = WEXITSTATUS(status);
    r.peakGrowthKb = usage.ru_maxrss - before;
    return r;
}

struct Hostile {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    bool tiff = true;
};

class HostileHeaders : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileHeaders, AreRefusedWithTheFileErrorWithoutTheirClaimedMemory) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    const ChildLoad load = LoadInChild(path, GetParam().tiff);
    EXPECT_EQ(load.outcome, kRefusedWithFileError);
    EXPECT_LT(load.peakGrowthKb, kRefusalPeakKb);
}

Hostile Samples(const char* name, uint32_t n) {
    return {name, [n](auto& d) { return LzwWith(d, [n](TiffPage& p) { p.Override = {{277, n}}; }); }};
}
Hostile Bits(const char* name, uint32_t n) {
    return {name, [n](auto& d) { return LzwWith(d, [n](TiffPage& p) { p.Override = {{258, n}}; }); }};
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileHeaders,
    ::testing::Values(
        // Sample counts no layout has.
        Samples("Samples0", 0), Samples("Samples2", 2), Samples("Samples5", 5), Samples("Samples255", 255),
        Samples("Samples65025", 65025),
        // Bit depths no layout has; 16 bits is a grey or RGB depth but no palette's.
        Bits("Bits0", 0), Bits("Bits3", 3), Bits("Bits64", 64),
        Hostile{"PaletteBits16",
                [](auto& d) {
                    TiffPage pg = LzwPage(d, Grey(), true);
                    pg.Override = {{258, 16}};
                    return Written(d, pg);
                }},
        // 2^31 strip offsets: more than the file holds.
        Hostile{"StripCount2To31",
                [](auto& d) {
                    const std::string path = Written(d, LzwPage(d, Grey()));
                    PatchEntryCount(path, 273, 0x80000000u);
                    return path;
                }},
        // Tiles of 4096 x 4096 on a 180 x 180 page, the strip's bytes as the one tile.
        Hostile{"TileLargerThanThePage",
                [](auto& d) {
                    return LzwWith(d, [](TiffPage& p) {
                        p.Extra = {{322, 4, 1, 4096},
                                   {323, 4, 1, 4096},
                                   {324, 4, 1, 8},
                                   {325, 4, 1, static_cast<uint32_t>(p.Rows.size())}};
                    });
                }},
        // The strip of a page ten times as high under this page's header.
        Hostile{"LzwStripExpandsPastThePage",
                [](auto& d) {
                    TiffPage pg = LzwPage(d, Grey());
                    pg.Rows = LzwPage(d, GreyPicture(kSide, 10 * kSide)).Rows;
                    return Written(d, pg);
                }},
        // The largest page, 8192 x 10240, from 3 bytes of LZW strip.
        Hostile{"LzwLargestPageFromThreeBytes",
                [](auto& d) {
                    return LzwWith(d, [](TiffPage& p) {
                        p.Width = kMaxImageWidth;
                        p.Height = kMaxImageHeight;
                        p.Rows.resize(3);
                    });
                }},
        // The largest page from 100 bytes, uncompressed: the strips must lie in the file.
        Hostile{"UncompressedLargestPageOf100Bytes",
                [](auto& d) {
                    TiffPage pg;
                    pg.Width = kMaxImageWidth;
                    pg.Height = kMaxImageHeight;
                    pg.Rows.assign(100, 0x80);
                    return Written(d, pg);
                }},
        Hostile{"BmpLargestPictureOf100Bytes",
                [](auto& d) {
                    const std::string path = d.Path("hostile.bmp");
                    WriteBmp(path, GreyPicture(4, 4));
                    PatchLe(path, 18, kMaxImageWidth, 4);
                    PatchLe(path, 22, kMaxImageHeight, 4);
                    Truncate(path, 100);
                    return path;
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// The pages the table starts from, and tiled forms of them, read as their pictures.
struct Sane {
    const char* name;
    std::function<TiffPage(const TempDir&)> page;
    std::string tiffcp;  // empty: the page as written, else tiffcp's copy of it with these options
};

class SaneHeaders : public ::testing::TestWithParam<Sane> {};

TEST_P(SaneHeaders, StillRead) {
    TempDir dir;
    WriteTiff(dir.Path("sane.tif"), {GetParam().page(dir)});
    std::string path = dir.Path("sane.tif");
    if (!GetParam().tiffcp.empty()) {
        ASSERT_TRUE(RunTool("tiffcp " + GetParam().tiffcp + " " + path + " " + dir.Path("copy.tif")));
        path = dir.Path("copy.tif");
    }
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_EQ(LoadTiff(*ctx, path), 1);
    EXPECT_EQ(AreaPixels(*ctx, 0), Grey().Channel(0));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SaneHeaders,
    ::testing::Values(Sane{"LzwGrey", [](auto& d) { return LzwPage(d, Grey()); }, ""},
                      Sane{"LzwPalette", [](auto& d) { return LzwPage(d, Grey(), true); }, ""},
                      Sane{"LzwRowsPerStripOne", [](auto& d) { return LzwPage(d, Grey()); }, "-c lzw -r 1"},
                      Sane{"LzwTiles16", [](auto& d) { return LzwPage(d, Grey()); }, "-c lzw -t -w 16 -l 16"},
                      // libtiff's writer makes 256 x 256 tiles whatever the page's size.
                      Sane{"LzwTiles256OnASmallerPage", [](auto& d) { return LzwPage(d, Grey()); },
                           "-c lzw -t -w 256 -l 256"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
