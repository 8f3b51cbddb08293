// The contrast of a start or stop pattern measured on a line's grey profile.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "symbologies/stacked/pdf417/pdf417_reader.h"

namespace vistrel {
namespace {

// A profile of elements (modules at 4 samples a module, one grey each) and its runs in
// 1/16 sample, the light margin first.
struct Line {
    std::vector<uint8_t> greys;
    std::vector<int> runs;
    void Add(int modules, uint8_t grey) {
        greys.insert(greys.end(), static_cast<size_t>(4 * modules), grey);
        runs.push_back(64 * modules);
    }
};

TEST(Pdf417PatternContrast, LeastNeighbourContrastOfTheUsedElements) {
    Line l;
    l.Add(10, 220);  // margin
    const int start[8] = {8, 1, 1, 1, 1, 1, 1, 3};
    for (int k = 0; k < 8; ++k) l.Add(start[k], k % 2 ? 220 : 30);
    l.Add(1, 30);
    const int n = static_cast<int>(l.greys.size()), count = static_cast<int>(l.runs.size());
    EXPECT_EQ(Pdf417PatternContrast(0, l.greys.data(), n, l.runs.data(), count, 1), (220 - 30) * 6 / 10);
    // A grey narrow space sets the least contrast.
    for (int i = 0; i < 4; ++i) l.greys[4 * (10 + 8 + 1 + 1) + i] = 150;  // the second space
    EXPECT_EQ(Pdf417PatternContrast(0, l.greys.data(), n, l.runs.data(), count, 1), (150 - 30) * 6 / 10);
    // Elements beyond the runs cannot be measured.
    EXPECT_EQ(Pdf417PatternContrast(1, l.greys.data(), n, l.runs.data(), count, count - 3), 256);
}

}  // namespace
}  // namespace vistrel
