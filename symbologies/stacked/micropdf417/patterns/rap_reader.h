// MicroPDF417 row address patterns: the key tables, one pattern from its element widths, and
// the offset class of two pattern numbers read on one line.
#pragma once
#include <cstdint>

#include "symbologies/stacked/micropdf417/patterns/rap_tables.h"
#include "symbologies/stacked/micropdf417/patterns/variant.h"

namespace vistrel {

struct EngineContext;

constexpr int kRapLeftTable = 0, kRapRightTable = 1, kRapCentreTable = 2;
constexpr int kRapCentreBase = 500, kRapRightBase = 900;

// State of the MicroPDF417 and CC-A readers in the stacked work area.
struct MicroPdf417State {
    // Sorted keys: edge-to-edge sums (each 2..9 modules as sum - 2 in 3 bits) from bit 12
    // up, the pattern number in bits 0..11.
    int32_t RapKeys[3][kRapCount] = {};
    int VariantType = -1;  // 2 once a line was identified as a CC-A component
    VariantVote Vote;      // the lines of the current candidate
    VariantVote LineVariant;  // the last line's identification
    // The traced near edge (y1, x1, y2, x2) of the last candidate that failed in this region:
    // a candidate on the same edge is not read again.
    int FailedEdge[4] = {-1, -1, -1, -1};
};

void MicroPdf417InitRapTables(EngineContext& ctx);

// One row address pattern from widths (count >= 7, 1/16 sample each). set 0: a line's first
// pattern, the direction possibly unknown (0); 1 and 3: within a line (3 also allows a centre
// pattern), the direction known. Returns the number 1..52 of a left pattern, 501..552 of a
// centre one, 901..952 of a right one; 0 when the last try's widths did not classify or a
// right pattern lacks its end bar; -1 none. Sets an unknown direction (+1 the widths run from
// the symbol's left side, -1 from its right).
int MicroPdf417DecodeRap(EngineContext& ctx, int set, const int* widths, int count, int& direction);

// The row offset (0, 8, 16, 24, 32) that a difference of two pattern numbers of one line
// shows, or -1. variantType: the identification so far; ccaPossible: CC-A reading is enabled.
int MicroPdf417RapOffsetClass(int difference, int variantType, bool ccaPossible);
// The same with the area's settings.
int MicroPdf417RapOffsetClass(const EngineContext& ctx, int difference);

}  // namespace vistrel
