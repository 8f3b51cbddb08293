// The control's property interface as a host drives it: the input is read as a sequence of
// up to 40 calls (integer and text property writes with any value, memory images as arrays
// and as addresses of this program's buffers, an address read back from MemAddr and written
// again, small BMP files, Start, reads of every property), so settings of several areas,
// odd rectangles and image sizes that do not fit meet the decode.
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

// The integer properties a host writes.
const char* const kIntegerProperties[] = {
    "CodeKind",    "DcdStrLinPos", "DcdStrColPos", "DcdEndLinPos", "DcdEndColPos", "BarProperty",
    "QRJoinMode",  "MirrorMode",   "SelectRGB",    "ModSize",      "DigiThreshold", "DigitizeMode",
    "RemoveNoise", "ReverseBW",    "MemSizeX",     "MemSizeY",     "AreaNum",       "SelectArea",
    "PageNo",      "Resolution",
};
const char* const kAllProperties[] = {
    "MemAddr",     "LoadTIFFFile", "LoadBMPFile",  "MemAddrV",      "Status",       "ErrorStatus",  "CodeKind",
    "DcdStrLinPos", "DcdStrColPos", "DcdEndLinPos", "DcdEndColPos", "BarProperty",  "MultiBar",     "QRJoinMode",
    "MirrorMode",  "SelectRGB",    "ModSize",      "DigiThreshold", "DigitizeMode", "RemoveNoise",  "ReverseBW",
    "MemSizeX",    "MemSizeY",     "AreaNum",      "Start",         "DecDataV",     "InfDataV",     "DecData",
    "InfData",     "SelectArea",   "PageNo",       "Resolution",
};
constexpr int kMaxCalls = 40;
constexpr int kMaxStarts = 4;
constexpr int kMaxSide = 256;

template <class T, size_t N> constexpr size_t Count(T (&)[N]) { return N; }

LONG Value(fuzz::Bytes& in) {
    switch (in.Byte() % 4) {
        case 0: return in.Byte();                                  // small
        case 1: return static_cast<LONG>(in.Word()) - 1024;         // around the ranges
        case 2: return static_cast<LONG>(in.Long());                // anything
        default: return static_cast<LONG>(in.Byte() % 5) * 2048;    // rectangle limits
    }
}

// An 8-bit grey BMP of width x height with the input's bytes as pixels.
std::vector<uint8_t> GreyBmp(fuzz::Bytes& in, int width, int height) {
    const int stride = (width + 3) & ~3;
    const uint32_t offset = 14 + 40 + 1024, bytes = offset + static_cast<uint32_t>(stride) * height;
    std::vector<uint8_t> f(bytes, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, bytes, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(46, 256, 4);
    for (uint32_t i = 0; i < 256; ++i) put(54 + 4 * i, i * 0x010101u, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f[offset + static_cast<size_t>(y) * stride + x] = in.Left() ? in.Byte() : 255;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    std::vector<SAFEARRAY*> arrays;                // outlive the control, which may hold one
    std::vector<std::unique_ptr<uint8_t[]>> memory;  // images handed over by address
    const std::string bmp = "/tmp/vistrel-fuzz-" + std::to_string(getpid()) + "-control.bmp";
    {
        fuzz::Control control;
        const CDispatchDriver& d = control.Driver();
        int starts = 0;
        // Once an address of this program's buffers was written, sizes stay within them: a
        // failed load or a write back may leave that address the image.
        bool rawImage = false;
        auto fittingSizes = [&] {
            d.PutLong("MemSizeX", 1 + in.Byte() % kMaxSide);
            d.PutLong("MemSizeY", 1 + in.Byte() % kMaxSide);
        };
        for (int call = 0; call < kMaxCalls && in.Left(); ++call) {
            switch (in.Byte() % 9) {
                case 0:
                case 1: {
                    const std::string name = kIntegerProperties[in.Byte() % Count(kIntegerProperties)];
                    const LONG value = Value(in);
                    const bool size = name == "MemSizeX" || name == "MemSizeY";
                    d.PutLong(name, rawImage && size ? 1 + static_cast<LONG>(static_cast<uint32_t>(value) % kMaxSide)
                                                     : value);
                    break;
                }
                case 2: {
                    std::string text;
                    for (int n = in.Byte() % 140; n > 0; --n) text += static_cast<char>(in.Byte());
                    d.PutString("MultiBar", text);
                    break;
                }
                case 3: {
                    const LONG w = 1 + in.Byte() % kMaxSide, h = 1 + in.Byte() % kMaxSide;
                    SAFEARRAY* a = fuzz::GreyArray(in, static_cast<size_t>(w) * h);
                    if (!a) break;
                    arrays.push_back(a);
                    VARIANT v;
                    VariantInit(&v);
                    v.vt = VT_ARRAY | VT_UI1;
                    v.parray = a;
                    d.PutProperty("MemAddrV", v);
                    break;
                }
                case 4: {
                    // The address of a buffer of this program, which stays valid; the sizes
                    // written may not fit it, as a careless host's may not.
                    const size_t bytes = static_cast<size_t>(kMaxSide) * kMaxSide;
                    memory.emplace_back(new uint8_t[bytes]);
                    for (size_t i = 0; i < bytes; ++i) memory.back()[i] = static_cast<uint8_t>(i * 7 + in.Byte());
                    VARIANT v;
                    VariantInit(&v);
                    v.vt = VT_I8;
                    v.llVal = reinterpret_cast<intptr_t>(memory.back().get());
                    d.PutProperty("MemAddr", v);
                    fittingSizes();
                    rawImage = true;
                    break;
                }
                case 5: {
                    // A host that keeps what MemAddr read and writes it back later.
                    VARIANT v;
                    VariantInit(&v);
                    if (SUCCEEDED(d.GetProperty("MemAddr", &v))) d.PutProperty("MemAddr", v);
                    VariantClear(&v);
                    fittingSizes();  // it may be one of this program's buffers again
                    rawImage = true;
                    break;
                }
                case 6: {
                    const int w = 1 + in.Byte() % kMaxSide, h = 1 + in.Byte() % kMaxSide;
                    const std::vector<uint8_t> file = GreyBmp(in, w, h);
                    if (FILE* f = std::fopen(bmp.c_str(), "wb")) {
                        std::fwrite(file.data(), 1, file.size(), f);
                        std::fclose(f);
                    }
                    d.PutString("LoadBMPFile", bmp);
                    break;
                }
                case 7:
                    if (starts++ < kMaxStarts) {
                        d.PutLong("Start", in.Byte() % 4 == 0 ? 1 : 0);
                        control.ReadResults();
                    }
                    break;
                default:
                    for (const char* name : kAllProperties) {
                        if (std::string(name) == "Start") continue;
                        VARIANT v;
                        VariantInit(&v);
                        d.GetProperty(name, &v);
                        VariantClear(&v);
                    }
                    break;
            }
        }
    }
    for (SAFEARRAY* a : arrays) SafeArrayDestroy(a);
    std::remove(bmp.c_str());
    return 0;
}
