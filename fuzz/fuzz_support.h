// Helpers of the fuzz targets: reading the fuzzer's bytes as values, a scratch file for the
// file readers, and a control made through the class factory and driven through its dispatch
// interface, as a host drives it.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/vistrel_guids.h"
#include "platform/class_factory.h"
#include "platform/dispatch_driver.h"
#include "platform/module_exports.h"
#include "platform/safearray.h"

namespace fuzz {

// The input read front to back; past its end every value is 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Long() { return Word() | static_cast<uint32_t>(Word()) << 16; }
    size_t Left() const { return m_size - m_pos; }
    const uint8_t* Rest() const { return m_data + m_pos; }
    void Skip(size_t n) { m_pos += n < Left() ? n : Left(); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A file of this process holding the bytes, for the readers that take a path.
inline std::string WriteScratchFile(const char* suffix, const uint8_t* data, size_t size) {
    const std::string path = "/tmp/vistrel-fuzz-" + std::to_string(getpid()) + suffix;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// A new control through the module's class factory; released with the object.
class Control {
public:
    Control() {
        IClassFactory* factory = nullptr;
        if (SUCCEEDED(DllGetClassObject(CLSID_Vistrel, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
            factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
            factory->Release();
        }
        m_driver.Attach(m_dispatch);
    }
    ~Control() {
        if (m_dispatch) m_dispatch->Release();
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const CDispatchDriver& Driver() const { return m_driver; }

    LONG Get(const char* name) const {
        LONG v = 0;
        m_driver.GetLong(name, &v);
        return v;
    }
    // Reads every result a host reads after a decode: status words, records and data.
    void ReadResults() const {
        Get("Status");
        Get("ErrorStatus");
        for (const char* name : {"InfDataV", "DecDataV"}) {
            VARIANT v;
            VariantInit(&v);
            m_driver.GetProperty(name, &v);
            VariantClear(&v);
        }
    }
    // Points area 0 at a grey image held in a byte array (MemAddrV) and gives its size.
    void UseArray(SAFEARRAY* array, LONG width, LONG height) const {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = array;
        m_driver.PutProperty("MemAddrV", v);
        m_driver.PutLong("MemSizeX", width);
        m_driver.PutLong("MemSizeY", height);
    }

private:
    IDispatch* m_dispatch = nullptr;
    CDispatchDriver m_driver;
};

// A byte array of the size filled from the bytes (the rest white); null when none fits.
inline SAFEARRAY* GreyArray(Bytes& in, size_t size) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data))) return array;
    uint8_t* pixels = static_cast<uint8_t*>(data);
    const size_t given = std::min(size, in.Left());
    if (given) std::memcpy(pixels, in.Rest(), given);
    std::memset(pixels + given, 255, size - given);
    in.Skip(given);
    SafeArrayUnaccessData(array);
    return array;
}

// Decodes a memory image read from the input: two little-endian words (width - 1 and
// height - 1, each taken modulo 512), an option byte for the settings, then the grey pixels
// row after row (white past the end of the input). `settings` writes the family and options.
template <class Settings> void DecodeMemoryImage(const uint8_t* data, size_t size, Settings settings) {
    Bytes in(data, size);
    const LONG width = 1 + in.Word() % 512;
    const LONG height = 1 + in.Word() % 512;
    const uint8_t options = in.Byte();
    SAFEARRAY* image = GreyArray(in, static_cast<size_t>(width) * height);
    if (!image) return;
    {
        Control control;  // goes first: it holds the array locked
        control.UseArray(image, width, height);
        settings(control.Driver(), options);
        control.Driver().PutLong("Start", 0);
        control.ReadResults();
    }
    SafeArrayDestroy(image);
}

}  // namespace fuzz
