// MicroPDF417 and CC-A symbol variants: which size a scanned line shows, the vote of the lines
// of one symbol, and the matrix row of a row address pattern.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct Pdf417LineCodeword;

// Variant codes: -1 none, 0..33 a MicroPDF417 size, 40 + r its size only (not confirmed),
// 81..84 only its columns (code - 80), 90..94 only the row offset class ((code - 90) x 8),
// 99 nothing usable, 100 + r a CC-A size, 120 + r its size only, 142..144 only its columns.
constexpr int kVariantNone = -1, kVariantUnknown = 99, kVariantCcaBase = 100;
constexpr int kVariantSupportCount = 34;

// A variant and how far the lines support each size (positive supports, negative excludes).
struct VariantVote {
    int code = kVariantNone;
    int confidence = 0;
    int8_t support[kVariantSupportCount] = {};
};

// Identifies the variant from one line's records (left, centre and right patterns coded
// 2000, 2500 and 2900 + number; codewords 0..928). Writes the code, confidence and support
// into line; returns the code or -1. May set the state's VariantType to 2 (a CC-A line) and
// clear the right-pattern bit of the line's pattern flags when it drops a right number.
int MicroPdf417IdentifyVariant(EngineContext& ctx, const Pdf417LineCodeword* records, int count,
                               VariantVote& line);

// Merges a line's identification into the vote: 1 accepted or kept, 0 a conflict.
int MicroPdf417VoteVariant(int code, int confidence, const int8_t* support, VariantVote& vote);

// The matrix row (0..51) of a pattern record code (2001..2952) in a symbol of `columns`
// columns under the vote's code; -1 when the vote does not tell the row.
int MicroPdf417RapRow(int recordCode, int columns, int voteCode);

}  // namespace vistrel
