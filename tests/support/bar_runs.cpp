/*
 * Collapses a row of modules into run lengths and wraps such runs in margins, giving width lists
 * that can be read from either end.
 */
#include "tests/support/bar_runs.h"

#include "tests/support/zint_dump.h"

namespace vistrel::fixtures {

std::vector<int> ZintBarRuns(const std::string& options, const std::string& data) {
    const std::vector<bool> m = ZintBarModules(options, data);
    std::vector<int> runs;
    for (size_t i = 0; i < m.size();) {
        size_t j = i;
        while (j < m.size() && m[j] == m[i]) ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    // Erasing a leading space run keeps bars at the even indexes; testing for an empty row first
    // keeps m[0] from being read out of range.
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

}  // namespace vistrel::fixtures
