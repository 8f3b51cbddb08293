// The sample images of samples/ (one symbol of each family, made by scripts/make-samples.sh),
// read through the control with the property writes samples/manifest.tsv gives each: every
// one decodes to the bytes of its .expected file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/control_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

// Ends in a slash, so manifest file names are appended to it directly.
const std::string kSamples = std::string(VISTREL_SOURCE_DIR) + "/samples/";

struct Sample {
    std::string Image;
    std::vector<std::pair<std::string, LONG>> Writes;
    std::string Expected;  // file name
};

std::vector<Sample> Manifest() {
    std::vector<Sample> samples;
    // A manifest that cannot be opened gives an empty list, which the SampleManifest test then
    // reports as missing images.
    std::ifstream in(kSamples + "manifest.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        Sample s;
        std::string settings;
        std::getline(row, s.Image, '\t');
        std::getline(row, settings, '\t');
        std::getline(row, s.Expected, '\t');
        std::istringstream writes(settings);
        // Settings are name=value tokens parted by spaces, and a lone "-" stands for none:
        // "CodeKind=4" becomes {"CodeKind", 4}. A value that does not start with a number makes
        // std::stol throw.
        for (std::string w; writes >> w;)
            if (w != "-") s.Writes.emplace_back(w.substr(0, w.find('=')), std::stol(w.substr(w.find('=') + 1)));
        samples.push_back(s);
    }
    return samples;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Samples : public fixtures::ControlTest, public ::testing::WithParamInterface<Sample> {};

TEST_P(Samples, DecodeToTheirExpectedBytes) {
    const Sample& s = GetParam();
    // The settings must be in place before Start, which decodes under them.
    for (const auto& [name, value] : s.Writes) ASSERT_EQ(Put(name, value), S_OK) << name;
    const bool tiff = s.Image.size() > 4 && s.Image.compare(s.Image.size() - 4, 4, ".tif") == 0;
    ASSERT_EQ(PutText(tiff ? "LoadTIFFFile" : "LoadBMPFile", kSamples + s.Image), S_OK);
    ASSERT_EQ(Put("Start", 0), S_OK);
    EXPECT_EQ(Get("Status"), 1);
    EXPECT_EQ(Get("ErrorStatus"), 0);
    const std::vector<LONG> records = GetLongs("InfDataV");
    ASSERT_GE(records.size(), 2u);
    const std::vector<uint8_t> bytes = GetBytes("DecDataV");
    // records[1] is the data length and bounds the iterators below. A negative length fails here
    // too, since the cast turns it into a huge size.
    ASSERT_LE(static_cast<size_t>(records[1]), bytes.size());
    const std::string expected = Slurp(kSamples + s.Expected);
    // Without this check a missing .expected file would match a decode of zero bytes.
    ASSERT_FALSE(expected.empty()) << s.Expected;
    // The data buffer may be longer than the decoded data, so just its first records[1] bytes are
    // compared.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + records[1]), expected);
}

INSTANTIATE_TEST_SUITE_P(Committed, Samples, ::testing::ValuesIn(Manifest()), [](const auto& info) {
    // The test is named by the part before the first dot, which must differ between samples
    // because gtest rejects duplicate names.
    return fixtures::TestName(info.param.Expected.substr(0, info.param.Expected.find('.')));
});

// Every family the reader knows has its sample, and a TIFF of two pages is among them.
TEST(SampleManifest, NamesOneImageOfEachFamily) {
    std::string images;
    for (const Sample& s : Manifest()) images += s.Image + " ";
    for (const char* image : {"qr.bmp", "microqr.bmp", "datamatrix.bmp", "pdf417.bmp", "micropdf417.bmp",
                              "composite.bmp", "code128.bmp", "ean13-addon.bmp", "databar-expanded-stacked.bmp",
                              "two-pages.tif"})
        EXPECT_NE(images.find(std::string(image) + " "), std::string::npos) << image;
}

}  // namespace
}  // namespace vistrel
