/*
 * Gets module matrices from zint's hex dump and turns them into scan-line runs or grey pictures.
 * ZintDumpRows does the work of running zint and parsing; ZintDump trims its rows to the symbol's
 * width and ZintBarModules keeps the first row without its padding. The run lists and DrawModules
 * work on such rows without calling zint again.
 */
#include "tests/support/zint_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vistrel::fixtures {

ModuleRows ZintDumpRows(const std::string& options, const std::string& data) {
    char path[] = "/tmp/vistrel-zint-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    // mkstemp is used for a unique name; the stream opens the file again by its path. The inner
    // block closes that stream so the data is on disk before zint starts.
    close(fd);
    {
        std::ofstream f(path, std::ios::binary);
        f << data;
    }
    const std::string command = "zint --dump " + options + " -i " + path + " 2>/dev/null";
    ModuleRows rows;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::string line;
        // At end of input the loop goes round once more while line still holds text, so a last row
        // without a newline is parsed too.
        for (int ch; (ch = std::fgetc(p)) != EOF || !line.empty();) {
            if (ch != EOF && ch != '\n') {
                line += static_cast<char>(ch);
                continue;
            }
            std::vector<bool> row;
            for (const char* c = line.c_str(); *c; ++c) {
                if (*c == ' ' || *c == '\n') continue;
                const int v = std::strtol(std::string(1, *c).c_str(), nullptr, 16);
                for (int b = 3; b >= 0; --b) row.push_back((v >> b) & 1);
            }
            if (!row.empty()) rows.push_back(row);
            line.clear();
            if (ch == EOF) break;
        }
        // Rows printed before zint failed are dropped, so a caller cannot take a partial matrix
        // for a symbol.
        if (pclose(p) != 0) rows.clear();
    }
    std::remove(path);
    return rows;
}

ModuleRows ZintDump(const std::string& options, const std::string& data, int width) {
    ModuleRows rows = ZintDumpRows(options, data);
    // Each row is padded to whole hex digits: keep the symbol's width (as many modules as
    // there are rows unless given).
    for (auto& row : rows) row.resize(width > 0 ? width : rows.size());
    return rows;
}

std::vector<bool> ZintBarModules(const std::string& options, const std::string& data) {
    ModuleRows rows = ZintDumpRows(options, data);
    if (rows.empty()) return {};
    std::vector<bool> bars = rows.front();
    while (!bars.empty() && !bars.back()) bars.pop_back();
    return bars;
}

std::vector<int> ModuleRuns(const std::vector<bool>& row) {
    // A row that starts light gets its light run as a separate entry after the margin. Bars and
    // spaces alternate from the margin on only when the row starts dark.
    std::vector<int> runs = {10 * 48};
    for (size_t i = 0; i < row.size();) {
        size_t j = i;
        while (j < row.size() && row[j] == row[i]) ++j;
        runs.push_back(static_cast<int>(j - i) * 48);
        i = j;
    }
    return runs;
}

std::vector<int> TrimmedModuleRuns(std::vector<bool> row) {
    while (!row.empty() && !row.back()) row.pop_back();
    // Cutting up to the first dark module keeps that alternation. A row without dark modules
    // becomes empty and yields just the two margins.
    row.erase(row.begin(), std::find(row.begin(), row.end(), true));
    std::vector<int> runs = ModuleRuns(row);
    runs.push_back(10 * 48);
    return runs;
}

ModuleRows Transposed(const ModuleRows& m) {
    // The matrix must be square, since the row count also serves as the column count.
    ModuleRows t(m.size(), std::vector<bool>(m.size()));
    for (size_t r = 0; r < m.size(); ++r)
        for (size_t c = 0; c < m.size(); ++c) t[c][r] = m[r][c];
    return t;
}

// With scale 4 and quiet 2, column 0 has its middle at pixel 10, giving 10 * 32 + 15 = 335, about
// the middle of that pixel's 32 steps.
int ModuleImage::X32(int column) const { return ((Quiet + column) * Scale + Scale / 2) * 32 + 15; }
int ModuleImage::Y32(int row) const { return ((Quiet + row) * Scale + Scale / 2) * 32 + 15; }

ModuleImage DrawModules(const ModuleRows& m, int scale, int quiet) {
    ModuleImage img;
    const int n = static_cast<int>(m.size());
    img.Scale = scale;
    img.Quiet = quiet;
    img.Width = img.Height = (n + 2 * quiet) * scale;
    img.Pixels.assign(static_cast<size_t>(img.Width) * img.Height, 255);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (!m[r][c]) continue;
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x)
                    img.Pixels[static_cast<size_t>((quiet + r) * scale + y) * img.Width +
                               (quiet + c) * scale + x] = 0;
        }
    return img;
}

}  // namespace vistrel::fixtures
