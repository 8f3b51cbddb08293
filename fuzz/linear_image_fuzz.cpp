// The linear reading road and its readers (bar-and-space codes, EAN/UPC with add-ons, GS1
// DataBar) on a memory image of at most 512 x 512 pixels (the header of
// fuzz::DecodeMemoryImage); the option byte chooses the check options, add-ons and mirror.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DecodeMemoryImage(data, size, [](const CDispatchDriver& d, uint8_t options) {
        d.PutLong("CodeKind", 16);
        // Bits 0-2: the Code 39, Codabar and ITF check options; bit 3: the add-ons.
        d.PutLong("BarProperty", (options & 7) | (options & 8 ? 0x1000 : 0));
        d.PutLong("DigitizeMode", options / 16 % 3);
    });
    return 0;
}
