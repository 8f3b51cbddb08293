// The command-line host: creates the control through its class factory and drives it
// through its dispatch interface only.
//
//   vistrel [--json] [--records] [--registry REGFILE] ARG...
//   vistrel --register REGFILE
//   vistrel --unregister REGFILE
//   vistrel --help
//
// Arguments run left to right: Name=Value writes a property (a decimal integer as an
// integer, anything else as text); any other argument is an image (*.bmp, *.tif, *.tiff, or
// a binary 8-bit *.pgm handed over in memory), after which Start is written with 0 and the
// results of every area are printed: labelled text for people (--records adds the raw
// fields of every result record), or one JSON line per image with --json; --help lists the
// writable properties from the control's type library. --registry creates the control from
// its ProgID as registered in REGFILE; --register and --unregister run the module's
// self-registration against REGFILE (options of the stand-in build only: on Windows the
// control is registered with regsvr32, and vistrel.exe holds its own copy of it). Exit
// status: 0 when every dispatch call succeeded, 1 when one failed, 2 on a usage error.
// Messages go to standard error.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/vistrel_guids.h"
#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/codepage.h"
#include "platform/dispatch_driver.h"
#include "platform/module.h"
#include "platform/module_exports.h"
#include "platform/registration.h"
#include "platform/safearray.h"
#include "platform/typelib.h"
#include "tools/host_text.h"

namespace {

using host::AreaResult;
using host::kRecordFields;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kMaxWidth = 8192;
constexpr int kMaxHeight = 10240;

// The usage lines, under the name the host was called by.
std::string UsageText(const std::string& name) {
    std::string text = "usage: " + name + " [--json] [--records]";
#ifndef _WIN32
    text += " [--registry REGFILE]";
#endif
    text += " ARG...\n";
#ifndef _WIN32
    text += "       " + name + " --register REGFILE\n";
    text += "       " + name + " --unregister REGFILE\n";
#endif
    return text + "       " + name + " --help\n" +
           "ARG is Name=Value (a property write) or an image: *.bmp, *.tif, *.tiff, or binary 8-bit *.pgm\n";
}

const char kOptions[] =
    "\n"
    "Each image is decoded after the property writes before it; settings carry over to the next image.\n"
    "Property names are matched without regard to case (codekind=16 is CodeKind=16).\n"
    "\n"
    "Options:\n"
    "  --json               one JSON line per image, for scripts\n"
    "  --records            also print the 23 fields of every result record\n"
#ifndef _WIN32
    "  --registry REGFILE   create the control from its ProgID as registered in REGFILE\n"
    "  --register REGFILE   register the control in REGFILE (--unregister removes it)\n"
#endif
    "  --help               this text\n";

const char kExitCodes[] =
    "Exit status:\n"
    "  0  every property write and decode call succeeded; an image that could not be read or a\n"
    "     value the control rejected shows in the area's error bits (and a message), not here\n"
    "  1  a call failed: an unknown or read-only property, a value of the wrong type, a PGM that\n"
    "     cannot be read, or the control could not be created\n"
    "  2  usage error: an unknown option, or an argument that is neither Name=Value nor an image\n";

// One example: the command, then what it does in a column of its own (on the next line when
// the command reaches it).
std::string Example(const std::string& command, const std::string& what) {
    constexpr size_t kColumn = 45;
    const std::string line = "  " + command;
    return line + (line.size() + 1 < kColumn ? std::string(kColumn - line.size(), ' ')
                                             : "\n" + std::string(kColumn, ' ')) +
           what + "\n";
}

// The examples under the name the host was called by.
std::string ExamplesText(const std::string& name) {
    return "The host itself writes LoadBMPFile, LoadTIFFFile, MemSizeX, MemSizeY, MemAddr and Start for each image.\n"
           "\n"
           "Examples:\n" +
           Example(name + " photo.bmp", "read a QR Code and print what was found") +
           Example(name + " CodeKind=16 label.bmp", "read linear symbols (Code 128, EAN, ...)") +
           Example(name + " --json AreaNum=2 SelectArea=1 CodeKind=16 scan.tif",
                   "QR Code in area 0, linear symbols in area 1, one JSON line");
}

void Message(const std::string& text) { std::fprintf(stderr, "vistrel: %s\n", text.c_str()); }

std::string HresultText(HRESULT hr) {
    const char* what = nullptr;
    switch (hr) {
        case DISP_E_UNKNOWNNAME: what = "no such property"; break;
        case DISP_E_MEMBERNOTFOUND: what = "not a property"; break;
        case DISP_E_TYPEMISMATCH: what = "wrong type for the property"; break;
        case DISP_E_OVERFLOW: what = "value out of the property's range"; break;
        case CTL_E_SETNOTSUPPORTED: what = "read-only property"; break;
        case CTL_E_GETNOTSUPPORTED: what = "write-only property"; break;
        case E_INVALIDARG: what = "invalid argument"; break;
        case E_OUTOFMEMORY: what = "out of memory"; break;
        case SELFREG_E_TYPELIB: what = "type library registration failed"; break;
        case SELFREG_E_CLASS: what = "class registration failed"; break;
        case REGDB_E_CLASSNOTREG: what = "class not registered"; break;
        case CLASS_E_CLASSNOTAVAILABLE: what = "class not available"; break;
        default: what = "failed"; break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return std::string(what) + " (" + code + ")";
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

enum class ImageKind { None, Bmp, Tiff, Pgm };

ImageKind KindOf(const std::string& path) {
    if (EndsWithNoCase(path, ".bmp")) return ImageKind::Bmp;
    if (EndsWithNoCase(path, ".tif") || EndsWithNoCase(path, ".tiff")) return ImageKind::Tiff;
    if (EndsWithNoCase(path, ".pgm")) return ImageKind::Pgm;
    return ImageKind::None;
}

// A property write is NAME=VALUE with NAME an identifier; anything else is an image path.
bool SplitWrite(const std::string& arg, std::string* name, std::string* value) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    for (size_t i = 0; i < eq; ++i) {
        const char c = arg[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    *name = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
}

// The value as the property write sends it: a decimal integer in its plain form (so that
// text survives the conversion back) as VT_I4 or VT_I8, anything else as text.
bool MakeValue(const std::string& text, VARIANT* v) {
    VariantInit(v);
    errno = 0;
    char* end = nullptr;
    const long long n = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    if (!text.empty() && errno == 0 && *end == 0 && std::to_string(n) == text) {
        if (n >= INT32_MIN && n <= INT32_MAX) {
            v->vt = VT_I4;
            v->lVal = static_cast<LONG>(n);
        } else {
            v->vt = VT_I8;
            v->llVal = n;
        }
        return true;
    }
    v->vt = VT_BSTR;
    v->bstrVal = AnsiToBstr(text);
    return v->bstrVal != nullptr;
}

struct GreyImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// A binary (P5) PGM of at most 255 grey levels, scaled to 0..255.
bool ReadPgm(const std::string& path, GreyImage* image, std::string* error) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = errno ? std::strerror(errno) : "cannot open";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
    };
    auto readNumber = [&](long* value) {
        skipSpace();
        long v = 0;
        const size_t start = pos;
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && v <= 1000000)
            v = v * 10 + (bytes[pos++] - '0');
        *value = v;
        return pos > start && v <= 1000000;
    };
    long width = 0, height = 0, maxval = 0;
    bool header = bytes.compare(0, 2, "P5") == 0;
    pos = 2;
    header = header && readNumber(&width) && readNumber(&height) && readNumber(&maxval);
    // One white-space byte ends the header; the samples follow.
    if (!header || pos >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        *error = "not a binary PGM";
        return false;
    }
    ++pos;
    if (width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight) {
        *error = "image size outside 1..8192 x 1..10240";
        return false;
    }
    if (maxval < 1 || maxval > 255) {
        *error = "not an 8-bit PGM";
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bytes.size() - pos < count) {
        *error = "truncated";
        return false;
    }
    image->Width = static_cast<int>(width);
    image->Height = static_cast<int>(height);
    image->Pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const long v = static_cast<unsigned char>(bytes[pos + i]);
        image->Pixels[i] = static_cast<uint8_t>(v >= maxval ? 255 : v * 255 / maxval);
    }
    return true;
}

void AppendJsonString(std::string* out, const std::string& bytes) {
    *out += '"';
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            *out += buf;
        } else {
            *out += static_cast<char>(c);
        }
    }
    *out += '"';
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The elements of a one-dimensional array result; false when it is none.
template <class T> bool ArrayElements(const VARIANT& v, VARTYPE vt, std::vector<T>* out) {
    if (v.vt != (VT_ARRAY | vt) || !v.parray || SafeArrayGetDim(v.parray) != 1 ||
        SafeArrayGetElemsize(v.parray) != sizeof(T))
        return false;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(v.parray, &data))) return false;
    const T* p = static_cast<const T*>(data);
    out->assign(p, p + (hi >= lo ? hi - lo + 1 : 0));
    SafeArrayUnaccessData(v.parray);
    return true;
}

// Why a file cannot be read, as the system says it ("No such file or directory", ...);
// empty when it can.
std::string UnreadableReason(const std::string& path) {
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    int error = f ? 0 : errno;
    if (f) {
        if (std::fgetc(f) == EOF && std::ferror(f)) error = errno;  // a directory, say
        std::fclose(f);
    }
    return error ? std::strerror(error) : (f ? "" : "cannot open");
}

class Host {
public:
    Host(bool json, bool records, const CDispatchDriver& control)
        : m_json(json), m_records(records), m_control(control) {}

    bool Failed() const { return m_failed; }

    void Run(const std::string& arg) {
        std::string name, value;
        if (SplitWrite(arg, &name, &value)) {
            Write(arg, name, value);
            return;
        }
        if (LoadImage(arg)) Decode(arg);
    }

private:
    void Check(HRESULT hr, const std::string& what) {
        if (SUCCEEDED(hr)) return;
        Message(what + ": " + HresultText(hr));
        m_failed = true;
    }

    void Write(const std::string& arg, const std::string& name, const std::string& text) {
        VARIANT v;
        if (!MakeValue(text, &v)) {
            Check(E_OUTOFMEMORY, arg);
            return;
        }
        Check(m_control.PutProperty(name, v), arg);
        VariantClear(&v);
    }

    // A file the control is to read and cannot open is named with the system's reason; the
    // control still gets the path, and the area's error bits say what it made of it.
    bool LoadImage(const std::string& path) {
        const ImageKind kind = KindOf(path);
        if (kind == ImageKind::Bmp || kind == ImageKind::Tiff) {
            const std::string reason = UnreadableReason(path);
            if (!reason.empty()) Message(path + ": " + reason);
        }
        switch (kind) {
            case ImageKind::Bmp: Check(m_control.PutString("LoadBMPFile", path), path); return true;
            case ImageKind::Tiff: Check(m_control.PutString("LoadTIFFFile", path), path); return true;
            case ImageKind::Pgm: return LoadPgm(path);
            case ImageKind::None: break;
        }
        return false;
    }

    // The control uses the memory without copying it, so the image stays here until the
    // next one has been handed over.
    bool LoadPgm(const std::string& path) {
        GreyImage image;
        std::string error;
        if (!ReadPgm(path, &image, &error)) {
            Message(path + ": " + error);
            m_failed = true;
            return false;
        }
        Check(m_control.PutLong("MemSizeX", image.Width), path + ": MemSizeX");
        Check(m_control.PutLong("MemSizeY", image.Height), path + ": MemSizeY");
        // MemAddr is as wide as a pointer.
        VARIANT address;
        VariantInit(&address);
        const intptr_t pixels = reinterpret_cast<intptr_t>(image.Pixels.data());
        if (sizeof pixels == 8) {
            address.vt = VT_I8;
            address.llVal = pixels;
        } else {
            address.vt = VT_I4;
            address.lVal = static_cast<LONG>(pixels);
        }
        Check(m_control.PutProperty("MemAddr", address), path + ": MemAddr");
        m_image = std::move(image);  // the vector's buffer moves with it
        return true;
    }

    void Decode(const std::string& file) {
        const auto start = std::chrono::steady_clock::now();
        Check(m_control.PutLong("Start", 0), file + ": Start");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        LONG areas = 1, selected = 0;
        Check(m_control.GetLong("AreaNum", &areas), file + ": AreaNum");
        Check(m_control.GetLong("SelectArea", &selected), file + ": SelectArea");
        std::vector<AreaResult> results;
        LONG current = selected;
        for (LONG a = 0; a < areas; ++a) {
            if (a != current) {
                Check(m_control.PutLong("SelectArea", a), file + ": SelectArea");
                current = a;
            }
            results.push_back(ReadArea(file, a));
        }
        if (current != selected) Check(m_control.PutLong("SelectArea", selected), file + ": SelectArea");
        Print(file, ms, results);
    }

    AreaResult ReadArea(const std::string& file, LONG a) {
        AreaResult r;
        r.Area = a;
        LONG status = 0, errorStatus = 0;
        Check(m_control.GetLong("Status", &status), file + ": Status");
        Check(m_control.GetLong("ErrorStatus", &errorStatus), file + ": ErrorStatus");
        r.Status = status;
        r.ErrorStatus = errorStatus;
        LONG codeKind = 0;
        Check(m_control.GetLong("CodeKind", &codeKind), file + ": CodeKind");
        r.CodeKind = codeKind;

        VARIANT v;
        std::vector<LONG> fields;
        Check(m_control.GetProperty("InfDataV", &v), file + ": InfDataV");
        ArrayElements(v, VT_I4, &fields);
        VariantClear(&v);
        size_t records = fields.size() / kRecordFields;
        while (records > 0) {
            bool zero = true;
            for (int f = 0; f < kRecordFields; ++f) zero = zero && fields[(records - 1) * kRecordFields + f] == 0;
            if (!zero) break;
            --records;
        }
        for (size_t i = 0; i < records; ++i)
            r.Records.emplace_back(fields.begin() + i * kRecordFields, fields.begin() + (i + 1) * kRecordFields);

        std::vector<uint8_t> bytes;
        Check(m_control.GetProperty("DecDataV", &v), file + ": DecDataV");
        ArrayElements(v, VT_UI1, &bytes);
        VariantClear(&v);
        if (r.Status == 1 && !fields.empty() && fields[1] > 0) {
            const size_t n = std::min(static_cast<size_t>(fields[1]), bytes.size());
            r.Data.assign(bytes.begin(), bytes.begin() + n);
        }
        return r;
    }

    void Print(const std::string& file, double ms, const std::vector<AreaResult>& results) const {
        char msText[32];
        std::snprintf(msText, sizeof msText, "%.3f", ms);
        std::string out;
        if (m_json) {
            out = "{\"file\":";
            AppendJsonString(&out, file);
            out += std::string(",\"ms\":") + msText + ",\"areas\":[";
            for (size_t i = 0; i < results.size(); ++i) {
                const AreaResult& r = results[i];
                if (i) out += ',';
                out += "{\"area\":" + std::to_string(r.Area) + ",\"status\":" + std::to_string(r.Status) +
                       ",\"error_status\":" + std::to_string(static_cast<uint32_t>(r.ErrorStatus)) + ",\"data\":";
                AppendJsonString(&out, r.Data);
                out += ",\"data_hex\":\"" + Hex(r.Data) + "\",\"records\":[";
                for (size_t k = 0; k < r.Records.size(); ++k) {
                    out += k ? ",[" : "[";
                    for (size_t f = 0; f < r.Records[k].size(); ++f)
                        out += (f ? "," : "") + std::to_string(r.Records[k][f]);
                    out += ']';
                }
                out += "]}";
            }
            out += "]}\n";
        } else {
            out = file + "  (" + msText + " ms)\n";
            for (const AreaResult& r : results) out += host::AreaText(r, m_records);
        }
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
    }

    bool m_json;
    bool m_records;  // the raw record fields after the labelled text
    const CDispatchDriver& m_control;
    GreyImage m_image;  // the memory image the control points at
    bool m_failed = false;
};

#ifndef _WIN32
// Self-registration against a registry file; 0 on success.
int RunRegistration(const std::string& file, bool reg) {
    CFileRegistry registry(file);
    if (registry.Load() != ERROR_SUCCESS) {
        Message(file + ": not a registry file");
        return kExitFailed;
    }
    AfxSetRegistry(&registry);
    const HRESULT hr = reg ? DllRegisterServer() : DllUnregisterServer();
    AfxSetRegistry(nullptr);
    if (FAILED(hr)) {
        Message(file + ": " + (reg ? "registration: " : "unregistration: ") + HresultText(hr));
        return kExitFailed;
    }
    return kExitOk;
}

// The CLSID to create: the built-in one, or the one the ProgID names in a registry whose
// in-process server is this program.
HRESULT FindControlClass(CFileRegistry* registry, const std::string& file, CLSID* clsid) {
    *clsid = CLSID_Vistrel;
    if (!registry) return S_OK;
    if (registry->Load() != ERROR_SUCCESS) {
        Message(file + ": not a registry file");
        return E_FAIL;
    }
    AfxSetRegistry(registry);
    BSTR progId = AnsiToBstr(kVistrelCtrlProgID);
    HRESULT hr = progId ? CLSIDFromProgID(progId, clsid) : E_OUTOFMEMORY;
    SysFreeString(progId);
    std::string server;
    if (SUCCEEDED(hr)) hr = GetInprocServerFile(*clsid, &server);
    if (FAILED(hr)) {
        Message(file + ": " + kVistrelCtrlProgID + ": " + HresultText(hr));
        return hr;
    }
    if (server != AfxGetModuleFileName()) {
        Message(file + ": " + kVistrelCtrlProgID + " is served by " + server + ", not by this program");
        return REGDB_E_CLASSNOTREG;
    }
    return S_OK;
}
#endif

IDispatch* CreateControl(REFCLSID clsid) {
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    IDispatch* control = nullptr;
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&control));
        factory->Release();
    }
    if (FAILED(hr)) Message("cannot create the control: " + HresultText(hr));
    return control;
}

// A property's current value as --help shows it: a number, a quoted text, or "-".
std::string ValueText(const CDispatchDriver& control, DISPID id) {
    VARIANT v;
    VariantInit(&v);
    std::string text = "-";
    if (SUCCEEDED(control.GetProperty(id, &v))) {
        std::string ansi;
        if (v.vt == VT_I4)
            text = std::to_string(v.lVal);
        else if (v.vt == VT_I8)
            text = std::to_string(v.llVal);
        else if (v.vt == VT_BSTR && OleTextToAnsi(v.bstrVal, SysStringLen(v.bstrVal), &ansi))
            text = "\"" + ansi + "\"";
    }
    VariantClear(&v);
    return text;
}

// The text broken at spaces into lines of at most width characters, every line after the
// first indented by indent spaces.
std::string Wrap(const std::string& text, size_t indent, size_t width) {
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

std::string TakeText(BSTR s) {
    std::string text;
    if (s && !OleTextToAnsi(s, SysStringLen(s), &text)) text.clear();
    SysFreeString(s);
    return text;
}

// The writable properties of the control's dispatch interface as its type library lists
// them, each with the value a new control holds and the member's help string.
bool PropertyTable(IDispatch* control, std::string* out) {
    ITypeInfo* info = nullptr;
    constexpr LCID kEnglishUs = 0x409;  // the locale the type library is registered for
    if (FAILED(control->GetTypeInfo(0, kEnglishUs, &info)) || !info) return false;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) {
        info->Release();
        return false;
    }
    const CDispatchDriver driver(control);
    char line[64];
    constexpr size_t kTextColumn = 27, kTextWidth = 72;
    std::snprintf(line, sizeof line, "  %-14s %-9s %s\n", "NAME", "DEFAULT", "VALUES AND MEANING");
    *out += line;
    for (UINT i = 0; i < attr->cVars; ++i) {
        VARDESC* var = nullptr;
        if (FAILED(info->GetVarDesc(i, &var))) continue;
        BSTR name = nullptr, doc = nullptr;
        if (!(var->wVarFlags & VARFLAG_FREADONLY) &&
            SUCCEEDED(info->GetDocumentation(var->memid, &name, &doc, nullptr, nullptr))) {
            const std::string nameText = TakeText(name);
            std::snprintf(line, sizeof line, "  %-14s %-9s ", nameText.c_str(),
                          ValueText(driver, var->memid).c_str());
            *out += line + Wrap(TakeText(doc), kTextColumn, kTextWidth) + "\n";
        }
        info->ReleaseVarDesc(var);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
    return true;
}

IDispatch* CreateControl(REFCLSID clsid);

// --help: the usage, the options, the writable properties from the control's own type
// library, the exit status and examples. The stand-in registers the module in a scratch
// registry first, as an installer would; on Windows the registered DLL's type library serves.
int Help(const std::string& name) {
#ifndef _WIN32
    CRegistry scratch;
    AfxSetRegistry(&scratch);
    IDispatch* control = SUCCEEDED(DllRegisterServer()) ? CreateControl(CLSID_Vistrel) : nullptr;
#else
    IDispatch* control = CreateControl(CLSID_Vistrel);
#endif
    std::string table;
    const bool listed = control && PropertyTable(control, &table);
    if (control) control->Release();
    AfxSetRegistry(nullptr);
    if (!listed) {
        Message("cannot read the control's type library");
        return kExitFailed;
    }
    const std::string out = UsageText(name) + kOptions + "\nProperties (Name=Value):\n" + table + "\n" + kExitCodes +
                            "\n" + ExamplesText(name);
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

int Usage(const std::string& name, const std::string& problem) {
    if (!problem.empty()) Message(problem);
    std::fputs(UsageText(name).c_str(), stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = argc > 0 && argv[0][0] ? argv[0] : "vistrel";
#ifndef _WIN32
    if (!args.empty() && (args[0] == "--register" || args[0] == "--unregister")) {
        if (args.size() != 2) return Usage(program, args[0] + " takes one registry file");
        return RunRegistration(args[1], args[0] == "--register");
    }
#endif

    bool json = false, records = false;
#ifndef _WIN32
    std::string registryFile;
#endif
    size_t i = 0;
    for (; i < args.size() && args[i].compare(0, 2, "--") == 0; ++i) {
        if (args[i] == "--help") {
            return Help(program);
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--records") {
            records = true;
#ifndef _WIN32
        } else if (args[i] == "--registry" && i + 1 < args.size()) {
            registryFile = args[++i];
#endif
        } else {
            return Usage(program, "unknown option " + args[i]);
        }
    }
    if (i == args.size()) return Usage(program, "");
    for (size_t k = i; k < args.size(); ++k) {
        std::string name, value;
        if (!SplitWrite(args[k], &name, &value) && KindOf(args[k]) == ImageKind::None)
            return Usage(program, args[k] + ": neither Name=Value nor a .bmp, .tif, .tiff or .pgm image");
    }

#ifdef _WIN32
    IDispatch* control = CreateControl(CLSID_Vistrel);
#else
    CFileRegistry registry(registryFile);
    CLSID clsid;
    IDispatch* control = nullptr;
    if (SUCCEEDED(FindControlClass(registryFile.empty() ? nullptr : &registry, registryFile, &clsid)))
        control = CreateControl(clsid);
#endif
    if (!control) {
        AfxSetRegistry(nullptr);
        return kExitFailed;
    }

    CDispatchDriver driver(control);
    bool failed = false;
    {
        Host host(json, records, driver);
        for (size_t k = i; k < args.size(); ++k) host.Run(args[k]);
        failed = host.Failed();
        control->Release();  // the control goes before the memory image it may point at
    }
    AfxSetRegistry(nullptr);
    return failed ? kExitFailed : kExitOk;
}
