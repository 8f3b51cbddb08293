// The TIFF reader and libtiff under it: the input is the file, read as page 1 and, with
// PageNo 0, as a scan of its pages. Images of at most 512 x 512 pixels are decoded as well.
#include <tiffio.h>

#include "fuzz/fuzz_support.h"

// libtiff's messages about damaged files would fill the log and slow every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile(".tif", data, size);
    fuzz::Control control;
    for (LONG page : {1, 0}) {
        control.Driver().PutLong("PageNo", page);
        control.Driver().PutString("LoadTIFFFile", path);
        if (control.Get("MemSizeX") <= 512 && control.Get("MemSizeY") <= 512) {
            control.Driver().PutLong("Start", 0);
            control.ReadResults();
        }
    }
    std::remove(path.c_str());
    return 0;
}
