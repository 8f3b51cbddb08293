// The host's text output for people: each area's status in words and each result record
// labelled (symbology, size, level, codewords, position in a set, rotation, corners).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr int kRecordFields = 23;

struct AreaResult {
    int Area = 0;
    int32_t Status = 0;
    int32_t ErrorStatus = 0;
    int32_t CodeKind = 0;  // the area's setting when it was decoded
    std::string Data;
    std::vector<std::vector<int32_t>> Records;  // record 0 up to the last one not all zero
};

// "read", "nothing found", or the error bits by name, each with its value.
std::string StatusText(int32_t status, int32_t errorStatus);
// The lines that describe one result record, each indented by the given prefix.
std::string RecordText(const std::vector<int32_t>& record, const std::string& indent);
// The data as text when every byte is printable (ASCII or UTF-8, with tabs and line
// breaks), otherwise as hex.
std::string DataText(const std::string& bytes, const std::string& indent);
// The block of one area; with raw the 23 fields of every record follow. An area that found
// nothing under the default CodeKind says that only QR Code was looked for.
std::string AreaText(const AreaResult& area, bool raw);

}  // namespace host
