// The shared real-image corpus under CodeKind 16: the Code 128 images read as expected or not
// at all, never wrongly, and the images without a symbol report nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/image_fixtures.h"
#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

class LinearCorpus : public fixtures::LinearThroughControl {};

TEST_F(LinearCorpus, Code128ReadsAreRightAndPicturesWithoutASymbolGiveNothing) {
    const std::filesystem::path corpus = std::filesystem::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    std::ifstream manifest(corpus / "manifest.tsv");
    if (!manifest) GTEST_SKIP() << "no corpus at " << corpus;
    std::string line;
    std::getline(manifest, line);  // header
    int code128 = 0, read = 0, empty = 0;
    while (std::getline(manifest, line)) {
        std::istringstream row(line);
        std::string folder, stem, symbology, expected;
        std::getline(row, folder, '\t');
        std::getline(row, stem, '\t');
        std::getline(row, symbology, '\t');
        std::getline(row, expected, '\t');
        const bool isCode128 = symbology == "code128";
        if (!isCode128 && folder.rfind("falsepositives-", 0) != 0) continue;
        const std::string data = Decode((corpus / folder / (stem + ".bmp")).string());
        if (isCode128) {
            ++code128;
            const std::vector<uint8_t> want = fixtures::ReadFile((corpus / folder / expected).string());
            if (!data.empty()) {
                ++read;
                EXPECT_EQ(data, std::string(want.begin(), want.end())) << folder << "/" << stem;
            }
        } else {
            ++empty;
            EXPECT_EQ(data, "") << folder << "/" << stem;
        }
    }
    EXPECT_GT(empty, 0);
    // Most of the Code 128 pictures read.
    EXPECT_GE(read * 4, code128 * 3) << read << " of " << code128;
}

}  // namespace
}  // namespace vistrel
