// Constant table of the PDF417-family codeword reader.
#pragma once
#include <cstdint>

namespace vistrel {

// Per cluster (0, 3, 6) and codeword value 0..928: eight 4-bit module widths in reading
// order (bar first), the first element in the top nibble.
extern const uint32_t Pdf417CodewordPatterns[3][929];

// The patterns' keys and module widths, per cluster.
struct Pdf417CodewordKeyTables {
    // Ascending: a pattern's six edge sums from bit 27 down, three bits each (module counts
    // 2..9 as 0..7), over its value in bits 0..11.
    int32_t Keys[3][929];
    uint8_t Widths[3][929][8];  // the module widths in reading order
};
extern const Pdf417CodewordKeyTables Pdf417CodewordKeys;

}  // namespace vistrel
