// Every BMP of the shared real-image corpus loads whole with the default settings, one control
// instance for all of them as the host runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/image_fixtures.h"

namespace vistrel {
namespace {

TEST(BmpCorpus, EveryImageLoadsWithoutFileOrRectangleError) {
    const std::filesystem::path corpus =
        std::filesystem::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    std::ifstream manifest(corpus / "manifest.tsv");
    if (!manifest) GTEST_SKIP() << "no corpus at " << corpus;

    auto ctx = std::make_unique<EngineContext>();
    std::string line;
    std::getline(manifest, line);  // header
    int images = 0;
    while (std::getline(manifest, line)) {
        std::istringstream row(line);
        std::string folder, stem, symbology, expected, width, height;
        std::getline(row, folder, '\t');
        std::getline(row, stem, '\t');
        std::getline(row, symbology, '\t');
        std::getline(row, expected, '\t');
        std::getline(row, width, '\t');
        std::getline(row, height, '\t');
        const std::string name = folder + "/" + stem + ".bmp";
        ++images;

        ASSERT_EQ(fixtures::LoadBmp(*ctx, (corpus / name).string()), 1) << name;
        EXPECT_EQ(ctx->Settings.MemSizeX[0], std::stoi(width)) << name;
        EXPECT_EQ(ctx->Settings.MemSizeY[0], std::stoi(height)) << name;
        SetStart(*ctx, 0);
        EXPECT_EQ(ctx->Status.ErrorStatusWord[0] & (kErrImageFile | kErrRectangle), 0u) << name;
        // The area ran: a symbol, or nothing found and no other error.
        EXPECT_TRUE(ctx->Status.StatusWord[0] == 1 || ctx->Status.ErrorStatusWord[0] == kErrNothingFound)
            << name << " error word " << std::hex << ctx->Status.ErrorStatusWord[0];
    }
    EXPECT_GT(images, 0);
}

}  // namespace
}  // namespace vistrel
