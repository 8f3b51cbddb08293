// Module matrices made at test time by zint's --dump, and grey images drawn from them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::fixtures {

// A symbol's modules, rows top to bottom, true = dark.
using ModuleRows = std::vector<std::vector<bool>>;

// Runs `zint --dump <options>` on `data` (passed through a file, so any bytes go) and
// parses the hex rows it prints, each cut to `width` modules (a square symbol when 0). Empty
// when zint fails or prints nothing.
ModuleRows ZintDump(const std::string& options, const std::string& data, int width = 0);
// The rows as zint prints them, each padded with light modules to whole hex digits (linear
// and stacked symbols, whose rows are not square).
ModuleRows ZintDumpRows(const std::string& options, const std::string& data);

// The modules of a linear symbol (`zint --dump <options>`, first row), true = dark, the
// light padding after the last bar dropped. Empty when zint fails.
std::vector<bool> ZintBarModules(const std::string& options, const std::string& data);

// A scan line's runs across a module row (1/16 sample, 3 samples a module): a leading margin
// of 10 modules, then the row's runs from its first module.
std::vector<int> ModuleRuns(const std::vector<bool>& row);
// The runs of a row from its first dark module to its last, with 10-module margins.
std::vector<int> TrimmedModuleRuns(std::vector<bool> row);

// The transposed matrix (a mirrored symbol).
ModuleRows Transposed(const ModuleRows& m);

// A grey picture of the modules: `scale` pixels a module, `quiet` light modules around,
// dark 0 and light 255.
struct ModuleImage {
    int Width = 0, Height = 0, Scale = 0, Quiet = 0;
    std::vector<uint8_t> Pixels;
    // Centre of module (row, column) in 1/32 pixel.
    int X32(int column) const;
    int Y32(int row) const;
};
ModuleImage DrawModules(const ModuleRows& m, int scale, int quiet);

}  // namespace vistrel::fixtures
