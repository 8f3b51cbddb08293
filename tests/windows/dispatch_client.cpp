// A late-bound automation client of the registered control, as a user's program would be:
// it knows the ProgID and the member names only, creates the control with CoCreateInstance
// and calls everything through IDispatch by name.
//   dispatch_client IMAGE.bmp EXPECTED
//   dispatch_client --unregistered
// IMAGE is an 8-bit grey or 1-bit BMP holding one QR Code symbol whose data is the EXPECTED file;
// --unregistered checks that the control can no longer be created.
// Prints one line per failed check and "N passed, N failed"; exits 1 when a check failed.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both counters are changed only by Check; main prints them and turns g_failed into the exit code.
int g_passed = 0;
int g_failed = 0;

// A failed check is counted and printed but does not stop the run, so callers that need the
// checked value must test it again themselves, as Run does for an empty pixel vector.
void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// HRESULT is a signed long, so the cast is needed for %lX. The result is ten characters, for
// example 0x800A017F, and fits the buffer with its terminating 0.
std::string Hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

class Control {
public:
    // Takes over the caller's reference without an AddRef; the destructor gives it back. Functions
    // therefore take a Control by reference, because a copy would release the same pointer twice.
    explicit Control(IDispatch* p) : m_p(p) {}
    ~Control() { m_p->Release(); }
    IDispatch* Get() const { return m_p; }

    // The HRESULT of the call, or the code of the error a member raised.
    HRESULT Invoke(const char* name, WORD flags, VARIANT* arg, VARIANT* result) {
        // GetIDsOfNames takes wide, non-const strings, so the name is widened character by
        // character into a writable buffer. This is enough for the ASCII member names used here.
        std::wstring wide(name, name + std::strlen(name));
        LPOLESTR names[1] = {&wide[0]};
        DISPID id;
        HRESULT hr = m_p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        // A property put must pass its value as a named argument with the DISPID
        // DISPID_PROPERTYPUT. With an argument both counts are 1; without one, as in a property
        // get, both are 0 and the pointers are null.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {arg, arg ? &named : nullptr, arg ? 1u : 0u, arg ? 1u : 0u};
        EXCEPINFO info = {};
        UINT argErr = 0;
        if (result) VariantInit(result);
        hr = m_p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &argErr);
        // DISP_E_EXCEPTION only says that the member raised an error; the code itself is in scode.
        // Returning that lets callers compare directly with values such as CTL_E_SETNOTSUPPORTED.
        if (hr == DISP_E_EXCEPTION) hr = info.scode;
        // The caller of IDispatch::Invoke owns the strings in EXCEPINFO. The structure starts
        // zeroed and SysFreeString accepts null, so no test is needed when no error was raised.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        return hr;
    }

    // The by-value VARIANT is a shallow copy: a BSTR or array in it still belongs to the caller,
    // and Put does not clear it.
    HRESULT Put(const char* name, VARIANT value) { return Invoke(name, DISPATCH_PROPERTYPUT, &value, nullptr); }
    HRESULT PutLong(const char* name, LONG v) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = v;
        return Put(name, value);
    }
    // Turns each byte into one UTF-16 unit without using a code page, then frees its own string
    // after the call.
    HRESULT PutText(const char* name, const std::string& text) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        // The cast keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (size_t i = 0; i < text.size(); ++i) value.bstrVal[i] = static_cast<unsigned char>(text[i]);
        const HRESULT hr = Put(name, value);
        VariantClear(&value);
        return hr;
    }
    // A failed call or a result that is not VT_I4 gives -12345, which makes the callers'
    // comparisons with 0 or 1 fail.
    LONG GetLong(const char* name) {
        VARIANT v;
        if (FAILED(Invoke(name, DISPATCH_PROPERTYGET, nullptr, &v)) || v.vt != VT_I4) {
            VariantClear(&v);
            return -12345;
        }
        return v.lVal;
    }

private:
    IDispatch* m_p;
};

// The elements of a one-dimensional array result of the given element type.
template <class T> bool Elements(const VARIANT& v, VARTYPE vt, std::vector<T>* out) {
    // The type must match exactly, with no conversion, and the element size must equal sizeof(T)
    // because the data is copied below as a plain T array.
    if (v.vt != (VT_ARRAY | vt) || SafeArrayGetDim(v.parray) != 1 || SafeArrayGetElemsize(v.parray) != sizeof(T))
        return false;
    // An upper bound is inclusive, so with a lower bound of 0 there are hi + 1 elements; an empty
    // array has hi = -1 and gives an empty vector.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    void* data = nullptr;
    if (lo != 0 || FAILED(SafeArrayAccessData(v.parray, &data))) return false;
    out->assign(static_cast<T*>(data), static_cast<T*>(data) + (hi + 1));
    // Accessing the data locks the array, and it could not be destroyed by the caller's
    // VariantClear while still locked.
    SafeArrayUnaccessData(v.parray);
    return true;
}

// Copies of one decode's output, independent of the control, so that a later decode can be
// compared with an earlier one. Data includes the closing 0; Info is the records laid end to end.
struct Results {
    std::vector<BYTE> Data;
    std::vector<LONG> Info;
};

Results ReadResults(Control& c) {
    Results r;
    VARIANT v;
    Check(SUCCEEDED(c.Invoke("DecDataV", DISPATCH_PROPERTYGET, nullptr, &v)) && Elements(v, VT_UI1, &r.Data),
          "DecDataV is an array of bytes");
    // Elements has already copied the values, so the array can be freed and v reused for the next
    // property.
    VariantClear(&v);
    Check(SUCCEEDED(c.Invoke("InfDataV", DISPATCH_PROPERTYGET, nullptr, &v)) && Elements(v, VT_I4, &r.Info),
          "InfDataV is an array of 32-bit integers");
    VariantClear(&v);
    return r;
}

// A file that cannot be opened gives an empty vector, which callers detect with empty(). Binary
// mode keeps line ends unchanged, as the bytes are compared exactly.
std::vector<BYTE> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: 3E 00 00 00 gives 62. The caller must make sure that at + 3 is
// inside the vector. The top byte is cast before its shift so that it does not move into the sign
// bit of an int.
uint32_t Le32(const std::vector<BYTE>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The pixels of an uncompressed 8-bit or 1-bit BMP, top row first: the file's bytes for 8
// bits, the palette entries' grey for 1 bit.
std::vector<BYTE> GreyPixels(const std::vector<BYTE>& bmp, int* width, int* height) {
    std::vector<BYTE> pixels;
    // 62 bytes are the 14-byte file header, a 40-byte info header and two 4-byte palette entries,
    // so the fixed offsets read below exist. A nonzero compression field at offset 30 is refused.
    if (bmp.size() < 62 || bmp[0] != 'B' || bmp[1] != 'M' || Le32(bmp, 30) != 0) return pixels;
    const int bits = bmp[28] | bmp[29] << 8;
    const int w = static_cast<int>(Le32(bmp, 18));
    const int h = static_cast<int>(Le32(bmp, 22));
    if ((bits != 8 && bits != 1) || w <= 0 || h <= 0) return pixels;
    // BMP rows are padded to a multiple of 4 bytes. A width of 21 gives (21 + 31) / 32 * 4 = 4
    // bytes at 1 bit and (168 + 31) / 32 * 4 = 24 at 8 bits.
    const size_t offset = Le32(bmp, 10), stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    const size_t palette = 14 + Le32(bmp, 14);
    if (offset + stride * h > bmp.size() || palette + 8 > bmp.size()) return pixels;
    // Rows are stored bottom first, so reading them from the last to the first gives the top row
    // first. Negative heights, which mean the opposite order, were refused above.
    for (int y = h - 1; y >= 0; --y) {
        const BYTE* row = &bmp[offset + stride * y];
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of row[1]. That bit picks a
        // 4-byte palette entry, whose first byte stands for the grey. Row padding is left out, so
        // the result has exactly w * h bytes.
        for (int x = 0; x < w; ++x)
            pixels.push_back(bits == 8 ? row[x] : bmp[palette + 4 * ((row[x / 8] >> (7 - x % 8)) & 1)]);
    }
    *width = w;
    *height = h;
    return pixels;
}

// Record 0 of a decoded symbol: decoded, the data's length, QR's letter; no other record.
void CheckRecords(const std::vector<LONG>& info, size_t length, const std::string& how) {
    Check(info.size() == 16 * 23, how + ": InfDataV has 16 records of 23 integers");
    // The indexes below need the full 368 integers, so a wrong size ends the check here.
    if (info.size() != 16 * 23) return;
    Check(info[0] == 0 && info[1] == static_cast<LONG>(length) && info[2] == 'Q' && info[11] == info[1],
          how + ": record 0 reports a decoded QR symbol of the expected length");
    bool rest = true;
    // Record 1 starts at index 23.
    for (size_t i = 23; i < info.size(); ++i) rest = rest && info[i] == 0;
    Check(rest, how + ": records 1 to 15 stay zero");
}

// Decodes one image three ways, from the file, from MemAddrV and from MemAddr, and holds each
// result against the expected data. The error checks come last because they leave a refused
// CodeKind behind.
void Run(Control& c, const char* imagePath, const char* expectedPath) {
    const std::vector<BYTE> expected = ReadFile(expectedPath);
    Check(!expected.empty(), std::string("the expected file ") + expectedPath + " is read");
    std::vector<BYTE> withZero = expected;
    withZero.push_back(0);

    UINT count = 0;
    Check(SUCCEEDED(c.Get()->GetTypeInfoCount(&count)) && count == 1, "GetTypeInfoCount gives 1");
    ITypeInfo* info = nullptr;
    const HRESULT typeInfo = c.Get()->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info);
    Check(SUCCEEDED(typeInfo), "the registered type library gives the dispatch interface's type (" + Hex(typeInfo) + ")");
    if (info) info->Release();

    // A file image.
    Check(SUCCEEDED(c.PutLong("CodeKind", 1)), "CodeKind = 1");
    Check(SUCCEEDED(c.PutText("LoadBMPFile", imagePath)), "LoadBMPFile");
    // Writing Start runs the decoder; its value is sent as 0 throughout. The results are read
    // directly afterwards, with no waiting.
    Check(SUCCEEDED(c.PutLong("Start", 0)), "Start = 0");
    Check(c.GetLong("Status") == 1 && c.GetLong("ErrorStatus") == 0, "the file image decodes");
    const Results file = ReadResults(c);
    Check(file.Data == withZero, "DecDataV holds the expected bytes and a 0");
    CheckRecords(file.Info, expected.size(), "file image");

    // The address properties are as wide as a pointer, and address the same results.
    VARIANT v;
    const VARTYPE addressType = sizeof(void*) == 8 ? VT_I8 : VT_I4;
    c.Invoke("DecData", DISPATCH_PROPERTYGET, nullptr, &v);
    Check(v.vt == addressType, "DecData is as wide as a pointer");
    if (v.vt == addressType && !file.Data.empty()) {
        // Going through intptr_t keeps all the address bits on both platforms, as the variant's
        // integer is exactly as wide as a pointer there.
        const BYTE* p = reinterpret_cast<const BYTE*>(static_cast<intptr_t>(v.vt == VT_I8 ? v.llVal : v.lVal));
        Check(std::memcmp(p, file.Data.data(), file.Data.size()) == 0, "DecData addresses the decoded bytes");
    }
    c.Invoke("InfData", DISPATCH_PROPERTYGET, nullptr, &v);
    Check(v.vt == addressType, "InfData is as wide as a pointer");
    if (v.vt == addressType && file.Info.size() == 16 * 23) {
        const LONG* p = reinterpret_cast<const LONG*>(static_cast<intptr_t>(v.vt == VT_I8 ? v.llVal : v.lVal));
        Check(std::memcmp(p, file.Info.data(), file.Info.size() * sizeof(LONG)) == 0, "InfData addresses the records");
    }

    // The same image from memory, through MemAddrV and through MemAddr.
    int width = 0, height = 0;
    std::vector<BYTE> pixels = GreyPixels(ReadFile(imagePath), &width, &height);
    Check(!pixels.empty(), "the image's pixels are read");
    // Without pixels the run ends here, so the error checks further down are not made either.
    if (pixels.empty()) return;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(pixels.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, pixels.data(), pixels.size());
    SafeArrayUnaccessData(array);
    // A bare block of pixels carries no dimensions, so both sizes are set before decoding. They
    // also hold for the MemAddr pass below.
    Check(SUCCEEDED(c.PutLong("MemSizeX", width)) && SUCCEEDED(c.PutLong("MemSizeY", height)), "MemSizeX, MemSizeY");
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    // The variant only borrows the array; Run keeps ownership and destroys it itself below.
    v.parray = array;
    Check(SUCCEEDED(c.Put("MemAddrV", v)), "MemAddrV takes an array of bytes");
    Check(SUCCEEDED(c.PutLong("Start", 0)) && c.GetLong("Status") == 1, "the MemAddrV image decodes");
    const Results memory = ReadResults(c);
    Check(memory.Data == withZero, "MemAddrV: DecDataV holds the expected bytes");
    Check(memory.Info == file.Info, "MemAddrV: InfDataV equals the file image's");

    // Resets v without VariantClear on purpose: clearing it would try to destroy the array, which
    // is still needed for the check after MemAddr.
    VariantInit(&v);
    v.vt = addressType;
    if (addressType == VT_I8)
        v.llVal = reinterpret_cast<intptr_t>(pixels.data());
    else
        v.lVal = static_cast<LONG>(reinterpret_cast<intptr_t>(pixels.data()));
    // Only the address is handed over, so pixels must stay alive and unresized through the Start
    // calls that follow, including the last one in this function.
    Check(SUCCEEDED(c.Put("MemAddr", v)), "MemAddr takes the image's address");
    Check(SUCCEEDED(c.PutLong("Start", 0)) && c.GetLong("Status") == 1, "the MemAddr image decodes");
    Check(ReadResults(c).Data == withZero, "MemAddr: DecDataV holds the expected bytes");
    // SafeArrayDestroy fails on a locked array, so its success shows that no lock is left.
    Check(SUCCEEDED(SafeArrayDestroy(array)), "the control unlocks the MemAddrV array once MemAddr replaces it");

    // Errors as automation clients see them.
    Check(c.PutLong("Status", 1) == CTL_E_SETNOTSUPPORTED, "writing Status fails with 0x800A017F");
    Check(c.Invoke("Start", DISPATCH_PROPERTYGET, nullptr, &v) == CTL_E_GETNOTSUPPORTED,
          "reading Start fails with 0x800A018A");
    // This error comes from GetIDsOfNames, before any member is called.
    Check(c.PutLong("NoSuchProperty", 1) == DISP_E_UNKNOWNNAME, "an unknown name is DISP_E_UNKNOWNNAME");
    Check(c.PutText("CodeKind", "many") == DISP_E_TYPEMISMATCH, "text that is no number is a type mismatch");
    Check(c.PutLong("MemAddrV", 5) == E_INVALIDARG, "MemAddrV refuses a value that is no array");
    // The put itself succeeds; the refusal is seen only in the unchanged value 1 and, after the
    // next Start, in bit 0x4 of ErrorStatus.
    Check(SUCCEEDED(c.PutLong("CodeKind", 3)) && c.GetLong("CodeKind") == 1, "CodeKind = 3 is refused quietly");
    Check(SUCCEEDED(c.PutLong("Start", 0)) && (c.GetLong("ErrorStatus") & 0x4) != 0,
          "the refused CodeKind shows in ErrorStatus");
}

// Once the control is unregistered neither its ProgID nor its CLSID creates it.
void CheckUnregistered() {
    CLSID clsid;
    Check(FAILED(CLSIDFromProgID(L"VISTREL.VistrelCtrl.1", &clsid)), "the ProgID names no class");
    IDispatch* dispatch = nullptr;
    // The braced form is parsed from the text, so clsid is valid even though nothing is registered
    // under it.
    const HRESULT hr = CLSIDFromString(L"{23E6676C-8A26-4D37-8511-03047124C8A4}", &clsid);
    // Only REGDB_E_CLASSNOTREG passes. Another failure, such as a registered DLL that does not
    // load, would mean that an entry is still there.
    Check(SUCCEEDED(hr) && CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                            reinterpret_cast<void**>(&dispatch)) == REGDB_E_CLASSNOTREG,
          "the CLSID is not registered");
    if (dispatch) dispatch->Release();
}

}  // namespace

int main(int argc, char** argv) {
    const bool unregistered = argc == 2 && std::strcmp(argv[1], "--unregistered") == 0;
    if (argc != 3 && !unregistered) {
        std::fprintf(stderr, "usage: dispatch_client IMAGE.bmp EXPECTED\n       dispatch_client --unregistered\n");
        return 2;
    }
    // The control is created and used on this one thread, in a single-threaded apartment.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    if (unregistered) {
        CheckUnregistered();
    } else {
        CLSID clsid;
        IDispatch* dispatch = nullptr;
        HRESULT hr = CLSIDFromProgID(L"VISTREL.VistrelCtrl.1", &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&dispatch));
        Check(SUCCEEDED(hr), "the control is created from its ProgID (" + Hex(hr) + ")");
        if (dispatch) {
            // The inner block makes the destructor release the control before CoUninitialize,
            // after which its pointer must not be used.
            Control control(dispatch);
            Run(control, argv[1], argv[2]);
        }
    }
    CoUninitialize();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
