#include "tests/support/linear_fixtures.h"

#include <algorithm>

#include "tests/support/zint_dump.h"

namespace vistrel::fixtures {

std::vector<int> ZintBarRuns(const std::string& options, const std::string& data) {
    const ModuleRows rows = ZintDumpRows(options, data);
    if (rows.empty()) return {};
    // The first row of a linear symbol holds all its bars; trailing light modules are padding.
    std::vector<bool> m = rows[0];
    while (!m.empty() && !m.back()) m.pop_back();
    std::vector<int> runs;
    for (size_t i = 0; i < m.size();) {
        size_t j = i;
        while (j < m.size() && m[j] == m[i]) ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    if (!m.empty() && !m[0]) runs.erase(runs.begin());  // a symbol starts with a bar
    return runs;
}

std::vector<int32_t> RunList(const std::vector<int>& runs, int unit, int quiet) {
    std::vector<int32_t> list;
    list.push_back(quiet * unit);
    for (int r : runs) list.push_back(r * unit);
    list.push_back(quiet * unit);
    return list;
}

std::vector<int32_t> ReversedList(const std::vector<int32_t>& list) {
    return std::vector<int32_t>(list.rbegin(), list.rend());
}

BarImage DrawBars(const std::vector<int>& runs, int scale, int quiet, int height) {
    BarImage img;
    int modules = 0;
    for (int r : runs) modules += r;
    img.Width = (modules + 2 * quiet) * scale;
    img.Height = height;
    img.Pixels.assign(static_cast<size_t>(img.Width) * img.Height, 255);
    int x = quiet * scale;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int w = runs[i] * scale;
        if (i % 2 == 0)
            for (int y = height / 8; y < height - height / 8; ++y)
                std::fill_n(img.Pixels.begin() + static_cast<size_t>(y) * img.Width + x, w, 0);
        x += w;
    }
    return img;
}

}  // namespace vistrel::fixtures
