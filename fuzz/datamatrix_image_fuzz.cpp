// The Data Matrix search and reading on a memory image of at most 512 x 512 pixels (the
// header of fuzz::DecodeMemoryImage); the option byte chooses the module size and the
// binarisation mode.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DecodeMemoryImage(data, size, [](const CDispatchDriver& d, uint8_t options) {
        d.PutLong("CodeKind", 4);
        d.PutLong("ModSize", options % 5);
        d.PutLong("DigitizeMode", options / 5 % 3);
    });
    return 0;
}
