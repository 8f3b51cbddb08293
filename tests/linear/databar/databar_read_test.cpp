// GS1 DataBar symbols made by zint, turned and blurred by ImageMagick, read through the
// control under CodeKind 16.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/linear_fixtures.h"

namespace vistrel {
namespace {

using fixtures::LinearThroughControl;
using fixtures::ZintLinearBmp;

struct ReadCase {
    const char* name;
    const char* zint;
    const char* data;
    const char* convert;
    std::string expected;
};

class DataBarReads : public LinearThroughControl, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DataBarReads, ElementStringAndLetter) {
    const ReadCase& c = GetParam();
    const std::string bmp = ZintLinearBmp(c.name, c.zint, c.data, c.convert);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), c.expected);
    EXPECT_EQ(Field(0, 2), 'R');
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Zint, DataBarReads,
    ::testing::Values(
        ReadCase{"expanded", "-b DBAR_EXP --scale=2", "[01]98898765432106[3202]012345[15]991231", "",
                 "0198898765432106320201234515991231"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
