// PDF417 fixtures made at test time: zint's module rows of a symbol, and the element widths
// of one row as a scan line would give them.
#pragma once
#include <string>
#include <vector>

namespace vistrel::fixtures {

// The module rows of `zint --dump <options>` for a PDF417 symbol (true = dark), each cut to
// the symbol's width (17 x columns + 69); empty when zint fails.
std::vector<std::vector<bool>> ZintPdf417Rows(const std::string& options, const std::string& data);

// Element widths in 1/16 sample of a row drawn `module` samples a module: the leading margin,
// the runs, the trailing margin (10 modules each); reversed reads the row from its end.
// Each run is moved by up to +-jitter (1/16 sample), the same for the same seed.
std::vector<int> RowRuns(const std::vector<bool>& modules, int module, bool reversed, int jitter,
                         unsigned seed);

}  // namespace vistrel::fixtures
