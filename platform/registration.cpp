#include "platform/registration.h"

#include <cstdio>
#include <vector>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/module.h"
#include "platform/typelib.h"

namespace {

const std::string kClassesRoot = "HKEY_CLASSES_ROOT\\";

std::string ClassKey(REFCLSID clsid) { return kClassesRoot + "CLSID\\" + GuidToString(clsid); }

#ifdef _WIN32
constexpr char kPathSeparators[] = "\\/";
constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
#else
constexpr char kPathSeparators[] = "/";
constexpr SYSKIND kSysKind = SYS_WIN32;
#endif
// The names of the registry keys a library's file is registered under for this bitness and
// for the other.
constexpr const char* kSysKindKey = kSysKind == SYS_WIN64 ? "win64" : "win32";
constexpr const char* kOtherSysKindKey = kSysKind == SYS_WIN64 ? "win32" : "win64";

std::string Directory(const std::string& file) {
    const size_t slash = file.find_last_of(kPathSeparators);
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
}

// The locales a library version is registered under for this bitness: the subkeys of its
// version key that are hexadecimal locale numbers with a file for the bitness.
std::vector<std::string> RegisteredLocales(const std::string& versionKey) {
    std::vector<std::string> locales;
    CRegistry& reg = *AfxGetRegistry();
    for (const std::string& name : reg.SubKeys(versionKey)) {
        if (name.empty() || name.size() > 8 || name.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            continue;
        if (reg.KeyExists(versionKey + "\\" + name + "\\" + kSysKindKey)) locales.push_back(name);
    }
    return locales;
}

// A value (or, with a null name, just a key) under a base key.
struct Entry {
    const char* SubKey;  // "" for the base key itself
    const char* Name;
    std::string Data;
};

// Writes the entries in order; false at the first failure.
template <size_t N> bool WriteAll(const std::string& base, const Entry (&entries)[N]) {
    CRegistry& reg = *AfxGetRegistry();
    for (const Entry& e : entries) {
        const std::string key = *e.SubKey ? base + "\\" + e.SubKey : base;
        if ((e.Name ? reg.SetValue(key, e.Name, e.Data) : reg.CreateKey(key)) != ERROR_SUCCESS) return false;
    }
    return true;
}

bool DeleteIfPresent(const std::string& key) {
    const LONG r = AfxGetRegistry()->DeleteTree(key);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

}  // namespace

BOOL AfxOleRegisterTypeLib(HINSTANCE, REFGUID tlid, LPCTSTR pszFileName, LPCTSTR pszHelpDir) {
    const std::string file = pszFileName ? std::string(pszFileName) : AfxGetModuleFileName();
    if (file.empty()) return FALSE;
    const std::string helpDir = pszHelpDir ? std::string(pszHelpDir) : Directory(file);
    BSTR path = AnsiToBstr(file);
    BSTR dir = AnsiToBstr(helpDir);
    ITypeLib* ptlib = nullptr;
    HRESULT hr = (path && dir) ? LoadTypeLib(path, &ptlib) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        TLIBATTR* attr = nullptr;
        hr = ptlib->GetLibAttr(&attr);
        if (SUCCEEDED(hr)) {
            if (attr->guid != tlid) hr = TYPE_E_LIBNOTREGISTERED;
            ptlib->ReleaseTLibAttr(attr);
        }
        if (SUCCEEDED(hr)) hr = RegisterTypeLib(ptlib, path, dir);
        ptlib->Release();
    }
    SysFreeString(path);
    SysFreeString(dir);
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

// Locale 0 removes the version in every locale it is registered under for this bitness (a
// library names its own locale, which the caller need not know); FALSE when it is registered
// under none. Where the other bitness registers the library too, only this bitness's file
// goes: the library and its interfaces stay registered for the other.
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
    char version[16], locale[16];
    std::snprintf(version, sizeof version, "%x.%x", wVerMajor, wVerMinor);
    std::snprintf(locale, sizeof locale, "%x", static_cast<unsigned>(lcid));
    const std::string versionKey = kClassesRoot + "TypeLib\\" + GuidToString(tlid) + "\\" + version;
    const std::vector<std::string> locales =
        lcid == 0 ? RegisteredLocales(versionKey) : std::vector<std::string>{locale};
    if (locales.empty()) return FALSE;
    CRegistry& reg = *AfxGetRegistry();
    for (const std::string& name : locales) {
        const std::string localeKey = versionKey + "\\" + name;
        const LCID id = static_cast<LCID>(std::stoul(name, nullptr, 16));
        if (reg.KeyExists(localeKey + "\\" + kOtherSysKindKey)) {
            if (reg.DeleteTree(localeKey + "\\" + kSysKindKey) != ERROR_SUCCESS) return FALSE;
        } else if (FAILED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, id, kSysKind))) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor) {
    const std::string file = AfxGetModuleFileName();
    std::string typeName;
    if (file.empty() || !pszProgID || !LoadResourceString(hInstance, idTypeName, &typeName)) return FALSE;
    const std::string base = ClassKey(clsid);
    const Entry classEntries[] = {
        {"", "", typeName},
        {"InprocServer32", "", file},
        {"ProgID", "", pszProgID},
        {"ToolboxBitmap32", "", file + ", " + std::to_string(idBitmap)},
        {"MiscStatus", "", "0"},
        {"MiscStatus\\1", "", std::to_string(dwMiscStatus)},
        {"Control", nullptr, ""},
        {"TypeLib", "", GuidToString(tlid)},
        {"Version", "", std::to_string(wVerMajor) + "." + std::to_string(wVerMinor)},
    };
    const Entry threading[] = {{"InprocServer32", "ThreadingModel", "Apartment"}};
    const Entry progIdEntries[] = {{"", "", typeName}, {"CLSID", "", GuidToString(clsid)}};
    if (!WriteAll(base, classEntries)) return FALSE;
    if ((nRegFlags & afxRegApartmentThreading) && !WriteAll(base, threading)) return FALSE;
    return WriteAll(kClassesRoot + pszProgID, progIdEntries) ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName, LPCTSTR pszProgID) {
    const std::string file = AfxGetModuleFileName();
    std::string typeName;
    if (file.empty() || !LoadResourceString(hInstance, idTypeName, &typeName)) return FALSE;
    const Entry classEntries[] = {{"", "", typeName}, {"InprocServer32", "", file}};
    if (!WriteAll(ClassKey(clsid), classEntries)) return FALSE;
    if (!pszProgID) return TRUE;
    const Entry progId[] = {{"ProgID", "", pszProgID}};
    const Entry progIdEntries[] = {{"", "", typeName}, {"CLSID", "", GuidToString(clsid)}};
    return WriteAll(ClassKey(clsid), progId) && WriteAll(kClassesRoot + pszProgID, progIdEntries) ? TRUE : FALSE;
}

// A ProgID key is shared by the registry views of both bitnesses: it stays while the class
// is still registered for the other one.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID) {
    if (!DeleteIfPresent(ClassKey(clsid))) return FALSE;
    if (!pszProgID || AfxGetRegistry()->KeyExistsInOtherView(ClassKey(clsid))) return TRUE;
    return DeleteIfPresent(kClassesRoot + pszProgID) ? TRUE : FALSE;
}

#ifndef _WIN32
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    UINT n = 0;
    while (lpszProgID[n]) ++n;
    std::string progId, text;
    if (!OleTextToAnsi(lpszProgID, n, &progId) || progId.empty() ||
        AfxGetRegistry()->QueryValue(kClassesRoot + progId + "\\CLSID", "", &text) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    return GuidFromString(text, lpclsid) ? S_OK : CO_E_CLASSSTRING;
}
#endif

HRESULT GetInprocServerFile(REFCLSID clsid, std::string* file) {
    return AfxGetRegistry()->QueryValue(ClassKey(clsid) + "\\InprocServer32", "", file) == ERROR_SUCCESS
               ? S_OK
               : REGDB_E_CLASSNOTREG;
}
