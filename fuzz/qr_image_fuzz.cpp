// The QR Code and Micro QR readers on a memory image: the first bytes give the image's width
// and height (1 to 512 each), the symbol family and the mirror and join settings; the rest are
// the grey pixels row after row (white past the end of the input).
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const LONG width = 1 + in.Word() % 512;
    const LONG height = 1 + in.Word() % 512;
    const uint8_t options = in.Byte();
    SAFEARRAY* image = fuzz::GreyArray(in, static_cast<size_t>(width) * height);
    if (!image) return 0;
    {
        fuzz::Control control;  // goes first: it holds the array locked
        control.UseArray(image, width, height);
        control.Driver().PutLong("CodeKind", options & 1 ? 2 : 1);
        control.Driver().PutLong("MirrorMode", options >> 1 & 1);
        control.Driver().PutLong("QRJoinMode", options >> 2 & 1);
        control.Driver().PutLong("Start", 0);
        control.ReadResults();
    }
    SafeArrayDestroy(image);
    return 0;
}
