// Constant tables of the MicroPDF417 row address patterns and symbol sizes.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kRapCount = 52;
constexpr int kMicroPdf417VersionCount = 34;
constexpr int kCcaVersionCount = 17;
constexpr uint8_t kNoCentreColumn = 255;

// One symbol size: row address numbers of the first row per column; the last ones run on
// from the first, wrapping after 52.
struct MicroPdf417Version {
    uint8_t columns, rows, total, check;
    uint8_t leftFirst, leftLast, centreFirst, centreLast, rightFirst, rightLast;
    uint8_t offset;  // centre (or right) first - left first, modulo 52
};

// Six 4-bit module widths per pattern, first element in bits 20-23; entry n - 1 holds
// pattern number n.
extern const uint32_t RapPatterns[kRapCount];
extern const uint32_t RapCentrePatterns[kRapCount];
extern const MicroPdf417Version MicroPdf417Versions[kMicroPdf417VersionCount];
extern const MicroPdf417Version CcaVersions[kCcaVersionCount];

}  // namespace vistrel
