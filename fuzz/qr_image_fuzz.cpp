// The QR Code and Micro QR readers on a memory image of at most 512 x 512 pixels; the option
// byte chooses the family and the mirror and join settings.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DecodeMemoryImage(data, size, [](const CDispatchDriver& d, uint8_t options) {
        d.PutLong("CodeKind", options & 1 ? 2 : 1);
        d.PutLong("MirrorMode", options >> 1 & 1);
        d.PutLong("QRJoinMode", options >> 2 & 1);
    });
    return 0;
}
