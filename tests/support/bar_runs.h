// Bar-and-space fixtures for the linear decoders: zint's bar patterns as run lists of
// element widths (1/16 sample, first entry the leading margin).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::fixtures {

// Module counts of the alternating bars and spaces of a linear symbol made by
// `zint --dump <options>`, starting with a bar; empty when zint fails.
std::vector<int> ZintBarRuns(const std::string& options, const std::string& data);

// A run list: a leading margin of `quiet` modules, every run of `runs` at `unit` (1/16
// sample per module), and a trailing margin of `quiet` modules.
std::vector<int32_t> RunList(const std::vector<int>& runs, int unit, int quiet);

// The same list read from its other end.
std::vector<int32_t> ReversedList(const std::vector<int32_t>& list);

}  // namespace vistrel::fixtures
