// Constant table of the PDF417-family codeword reader.
#pragma once
#include <cstdint>

namespace vistrel {

// Per cluster (0, 3, 6) and codeword value 0..928: eight 4-bit module widths in reading
// order (bar first), the first element in the top nibble.
extern const uint32_t Pdf417CodewordPatterns[3][929];

}  // namespace vistrel
