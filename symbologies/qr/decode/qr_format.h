// QR format information read in the image beside the finders: four short sampling lines,
// up to eight 15-bit words (two copies, their mixtures and their mirrored readings), a
// lookup in the masked format tables of both models, a vote among the copies, and the
// model, orientation, error-correction level and mask pattern of the chosen word.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// Bits of QrFormatLineMask naming the sampling lines that may be read.
constexpr int kQrFormatLine0 = 2;  // corner finder, row 8
constexpr int kQrFormatLine1 = 1;  // corner finder, column 8
constexpr int kQrFormatLine2 = 8;  // bottom-left finder, column 8
constexpr int kQrFormatLine3 = 4;  // top-right finder, row 8

// Three-finder candidates: -1 when no format word was found, else 0 when the exact pass
// decided, or the fewest bits corrected by the nearest-word pass. Sets SymbolModel,
// Orientation, EcLevel, MaskPattern and QrFormatWord.
int QrFinderFormatInfo(EngineContext& ctx);
// Reads, looks up and votes with the lines of lineMask; the chosen masked word or -1.
// `out`: presence bits 0x8000 >> slot of the vote slots that held a word, plus the
// correction count of a nearest-pass word in the low four bits; -1 when nothing was chosen.
int QrFinderFormatWords(EngineContext& ctx, int lineMask, int16_t& out);
// Fills one of the four lines of QrFormatSampleLines from QrFinderCornerSets.
void QrFinderFormatPoints(EngineContext& ctx, int line);
// The 15-bit word of reading plan 0..7 (dark = 1 at or below the line owner's threshold).
int QrFinderFormatBits(EngineContext& ctx, int plan, int threshold1, int threshold2);

// Table lookups; bit 15 of a word never counts.
int QrFormatWordIndex(const uint16_t* table, int word);
int QrFinderFormatExact(EngineContext& ctx, int word);
int QrFinderFormatNearest(const uint16_t* table, int word, int limit, int& bits);
int QrFinderFormatNearestWord(EngineContext& ctx, int word, int& bits);
// The word most of the filled QrFormatVoteSlots hold; -1 (and out -1) on a tie or none.
int QrFinderFormatVote(EngineContext& ctx, int16_t& out);

// 0 for a Model 1 word, 1 for a Model 2 word, -1 for neither.
int QrFinderFormatModel(EngineContext& ctx, int word);
// 0 when read in the normal plans (mirror bits 0), 1 in the mirrored ones.
int QrFinderFormatOrientation(EngineContext& ctx);
// Level 0..3 (L, M, Q, H) and mask pattern 0..7 of an unmasked word.
int QrFormatEcLevel(int word);
int QrFormatMask(int word);

// Micro QR: the first unmasked format word within 1 (3) bits of `word`, or -1.
int QrFormatNearest1(int word);
int QrFormatNearest3(int word);

}  // namespace vistrel
