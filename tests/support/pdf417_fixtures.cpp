/*
 * Gets a symbol's modules from zint's hex dump and turns a single module row into run widths with
 * margins. The rows of ZintPdf417Rows have the form RowRuns takes, so a test can go from data to
 * scan-line widths without drawing a picture.
 */
#include "tests/support/pdf417_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace vistrel::fixtures {

std::vector<std::vector<bool>> ZintPdf417Rows(const std::string& options, const std::string& data) {
    char path[] = "/tmp/vistrel-pdf417-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    {
        // The inner block closes the stream, so the data is on disk before zint opens the file.
        std::ofstream f(path, std::ios::binary);
        f << data;
    }
    const std::string command = "zint --dump " + options + " -i " + path + " 2>/dev/null";
    std::vector<std::vector<bool>> rows;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, p)) {
            std::vector<bool> row;
            for (const char* c = line; *c; ++c) {
                if (*c == ' ' || *c == '\n') continue;
                // A hex digit holds four modules, highest bit first: A is 1010, so dark, light,
                // dark, light.
                const int v = static_cast<int>(std::strtol(std::string(1, *c).c_str(), nullptr, 16));
                for (int b = 3; b >= 0; --b) row.push_back((v >> b) & 1);
            }
            if (!row.empty()) rows.push_back(row);
        }
        if (pclose(p) != 0) rows.clear();
    }
    std::remove(path);
    if (rows.empty()) return rows;
    // The rows are padded to whole hex digits; widths 17 c + 69 differ by more than a digit.
    const size_t padded = rows[0].size();
    for (int c = 1; c <= 30; ++c) {
        const size_t width = 17 * c + 69;
        // A first row of 104 bits fits c = 2: 103 rounds up to 104, and the resize drops the one
        // padding bit.
        if ((width + 3) / 4 * 4 != padded) continue;
        for (auto& r : rows) r.resize(width);
        break;
    }
    return rows;
}

std::vector<int> RowRuns(const std::vector<bool>& modules, int module, bool reversed, int jitter,
                         unsigned seed) {
    std::vector<bool> m = modules;
    if (reversed) m.assign(modules.rbegin(), modules.rend());
    std::mt19937 rng(seed);
    const int unit = 16 * module;
    std::vector<int> runs{10 * unit};
    // With module = 2 a unit is 32, so modules 1 1 0 give 320, 64, 32, 320.
    for (size_t i = 0; i < m.size();) {
        size_t j = i;
        while (j < m.size() && m[j] == m[i]) ++j;
        int w = static_cast<int>(j - i) * unit;
        // A jitter of 3 takes the remainder by 7, giving -3 to 3. Keep jitter below one unit, or a
        // one-module run can shrink to zero or less.
        if (jitter) w += static_cast<int>(rng() % (2 * jitter + 1)) - jitter;
        runs.push_back(w);
        i = j;
    }
    runs.push_back(10 * unit);
    return runs;
}

}  // namespace vistrel::fixtures
