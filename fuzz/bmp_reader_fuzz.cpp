// The BMP reader: the input is the file. A file that loads is decoded as well when its image
// is at most 512 x 512 pixels (larger ones only load, to keep each run short).
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile(".bmp", data, size);
    fuzz::Control control;
    control.Driver().PutString("LoadBMPFile", path);
    if (control.Get("MemSizeX") <= 512 && control.Get("MemSizeY") <= 512) {
        control.Driver().PutLong("Start", 0);
        control.ReadResults();
    }
    std::remove(path.c_str());
    return 0;
}
