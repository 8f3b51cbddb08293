// Micro QR format information: the 15 format modules beside the single finder (row 8 and
// column 8 of the upright symbol), looked up among the 32 masked words or corrected to the
// nearest codeword, giving version, error-correction level, mask and orientation.
#pragma once

namespace vistrel {

struct EngineContext;

// Reads the format word beside the finder box (corner set 0 of QrFinderCornerSets) under
// MirrorBits and sets SymbolVersion, EcLevel, MaskPattern and Orientation (0 normal,
// 1 mirrored); 0, or -1 (Orientation 2) when no word was recognised.
int MicroQrDecodeFormat(EngineContext& ctx);
// The 15-bit word as read, bit 14 first; a module is 1 when darker than FinderThreshold.
int MicroQrReadFormatBits(EngineContext& ctx);
// The word when it is one of MicroQrFormatWords, else -1.
int MicroQrFormatExact(int word);
// The low 15 bits in reverse order.
int MicroQrReverseFormatWord(int word);
// Version and level of an unmasked word's symbol number (bits 14..12); returns 0.
int MicroQrSymbolNumber(int word, int& version, int& level);
// Mask reference 0..3 (bits 11 and 10) of an unmasked word.
int MicroQrFormatMask(int word);

}  // namespace vistrel
