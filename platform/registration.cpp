#include "platform/registration.h"

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/module.h"
#include "platform/typelib.h"

namespace {

const std::string kClassesRoot = "HKEY_CLASSES_ROOT\\";

std::string ClassKey(REFCLSID clsid) { return kClassesRoot + "CLSID\\" + GuidToString(clsid); }

std::string Directory(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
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

bool TypeName(HINSTANCE hInstance, UINT id, std::string* name) {
    const char* text = FindStringResource(hInstance, id);
    if (!text) return false;
    *name = text;
    return true;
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

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN32)) ? TRUE : FALSE;
}

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor) {
    const std::string file = AfxGetModuleFileName();
    std::string typeName;
    if (file.empty() || !pszProgID || !TypeName(hInstance, idTypeName, &typeName)) return FALSE;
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
    if (file.empty() || !TypeName(hInstance, idTypeName, &typeName)) return FALSE;
    const Entry classEntries[] = {{"", "", typeName}, {"InprocServer32", "", file}};
    if (!WriteAll(ClassKey(clsid), classEntries)) return FALSE;
    if (!pszProgID) return TRUE;
    const Entry progId[] = {{"ProgID", "", pszProgID}};
    const Entry progIdEntries[] = {{"", "", typeName}, {"CLSID", "", GuidToString(clsid)}};
    return WriteAll(ClassKey(clsid), progId) && WriteAll(kClassesRoot + pszProgID, progIdEntries) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID) {
    if (pszProgID && !DeleteIfPresent(kClassesRoot + pszProgID)) return FALSE;
    return DeleteIfPresent(ClassKey(clsid)) ? TRUE : FALSE;
}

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

HRESULT GetInprocServerFile(REFCLSID clsid, std::string* file) {
    return AfxGetRegistry()->QueryValue(ClassKey(clsid) + "\\InprocServer32", "", file) == ERROR_SUCCESS
               ? S_OK
               : REGDB_E_CLASSNOTREG;
}
