// The stacked readers (PDF417, MicroPDF417, GS1 Composite) on a memory image of at most
// 512 x 512 pixels (the header of fuzz::DecodeMemoryImage); the option byte chooses the
// family and the binarisation mode.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DecodeMemoryImage(data, size, [](const CDispatchDriver& d, uint8_t options) {
        static const LONG kKinds[3] = {8, 32, 64};
        d.PutLong("CodeKind", kKinds[options % 3]);
        d.PutLong("DigitizeMode", options / 3 % 3);
    });
    return 0;
}
