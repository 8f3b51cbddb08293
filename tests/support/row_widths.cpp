/*
 * Turns a module row into the widths a scan line would measure, beginning and ending with a light
 * margin.
 */
#include "tests/support/row_widths.h"

#include <algorithm>

namespace vistrel::fixtures {

std::vector<int> ElementWidths(const std::vector<bool>& modules, int unit, int quiet, int spread) {
    std::vector<int> w;
    int run = quiet;
    bool dark = false;
    for (bool m : modules) {
        if (m != dark) {
            // With unit 48, quiet 10 and spread 6, a leading bar closes the margin at 474, and the
            // correction below restores 480.
            w.push_back(run * unit + (dark ? spread : -spread));
            run = 0;
            dark = m;
        }
        ++run;
    }
    if (dark) {
        w.push_back(run * unit + spread);
        run = 0;
    }
    w.push_back((run + quiet) * unit - spread);
    w.front() += spread;  // the margin has no neighbour on its outer side
    w.back() += spread;
    return w;
}

std::vector<int> Reversed(std::vector<int> widths) {
    std::reverse(widths.begin(), widths.end());
    return widths;
}

}  // namespace vistrel::fixtures
