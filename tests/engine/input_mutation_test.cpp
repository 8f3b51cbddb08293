// Damaged image files: random byte changes in the headers and the first pixels of valid BMP
// and TIFF files must give a clean load or a refused one, never a fault, and a decode after a
// load must run on whatever was stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/image_fixtures.h"

namespace vistrel {
namespace {

using namespace fixtures;

// Changes 1 to 6 bytes, each within the first `span` bytes, to random values.
std::vector<uint8_t> Mutated(const std::vector<uint8_t>& file, size_t span, std::mt19937& rng) {
    std::vector<uint8_t> out = file;
    const size_t limit = std::min(span, out.size());
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < changes; ++i) out[rng() % limit] = static_cast<uint8_t>(rng());
    return out;
}

// Loads every mutation of the file; an accepted load must be decodable. Returns how many were
// accepted, so the test can tell the loop did reach the readers.
int LoadMutations(const std::string& original, bool tiff, int rounds, uint32_t seed) {
    TempDir dir;
    const std::vector<uint8_t> file = ReadFile(original);
    EXPECT_FALSE(file.empty());
    std::mt19937 rng(seed);
    int accepted = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string path = dir.Path(tiff ? "m.tif" : "m.bmp");
        WriteFile(path, Mutated(file, tiff ? 256 : 128, rng));
        auto ctx = std::make_unique<EngineContext>();
        ctx->Settings.CodeKind[0] = round % 2 ? 1 : 4;
        const int loaded = tiff ? LoadTiff(*ctx, path) : LoadBmp(*ctx, path);
        if (!loaded) {
            EXPECT_TRUE(ctx->Status.AreaErrorWord[0] & kErrImageFile) << "round " << round;
            EXPECT_NE(ctx->Status.SourceWord[0] & kSrcComplete, kSrcComplete);
            continue;
        }
        ++accepted;
        SetStart(*ctx, 0);
        EXPECT_EQ(ctx->Status.ErrorStatusWord[0] & kErrImageFile, 0u);
    }
    return accepted;
}

TEST(DamagedFiles, BmpHeadersNeverFault) {
    TempDir dir;
    for (int bits : {1, 4, 8, 24, 32}) {
        const std::string path = dir.Path("b" + std::to_string(bits) + ".bmp");
        const Picture p = bits == 1 ? BilevelPicture(37, 23) : bits == 4 ? GreyPicture(37, 23) : GreyPicture(37, 23, 64);
        BmpOptions o;
        o.Bits = bits;
        WriteBmp(path, p, o);
        EXPECT_GT(LoadMutations(path, false, 300, 17u + bits), 0) << bits << " bits";
    }
}

TEST(DamagedFiles, TiffHeadersNeverFault) {
    TempDir dir;
    const Picture p = GreyPicture(41, 29, 64);
    WritePnm(dir.Path("p.pgm"), p, true);
    for (const char* compression : {"none", "LZW", "Group4"}) {
        const std::string path = dir.Path(std::string("t-") + compression + ".tif");
        const std::string extra = std::string(compression) == "Group4" ? " -threshold 50% -type bilevel" : "";
        ASSERT_TRUE(RunTool("convert '" + dir.Path("p.pgm") + "'" + extra + " -compress " + compression + " '" +
                            path + "'"));
        EXPECT_GT(LoadMutations(path, true, 300, 5u), 0) << compression;
    }
}

}  // namespace
}  // namespace vistrel
