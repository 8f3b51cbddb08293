#include "tests/support/linear_fixtures.h"

#include <cstdlib>

#include "tests/support/image_fixtures.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel::fixtures {

std::string ZintLinearBmp(const std::string& name, const std::string& zintArgs, const std::string& data,
                          const std::string& convertArgs, int border) {
    const std::string dir = testing::FixtureDir();
    const std::string png = dir + "/" + name + ".png", bmp = dir + "/" + name + ".bmp";
    const std::string input = dir + "/" + name + ".txt";
    WriteFile(input, std::vector<uint8_t>(data.begin(), data.end()));
    const std::string zint = "zint " + zintArgs + " -i '" + input + "' -o '" + png + "' >/dev/null 2>&1";
    const std::string convert = "convert '" + png + "' -background white -bordercolor white -border " +
                                std::to_string(border) + " " + convertArgs +
                                " -colorspace Gray -type Grayscale BMP3:'" + bmp + "' >/dev/null 2>&1";
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return "";
    return bmp;
}

std::string LinearThroughControl::Decode(const std::string& bmp) { return DecodeBmp(bmp, 16, records_); }

}  // namespace vistrel::fixtures
