/*
 * Serves a type library from descriptor tables built into the module and records it in the
 * registry. LoadTypeLib wraps the module's descriptor in a CTypeLib, which hands out CTypeInfo
 * objects for single types. RegisterTypeLib reads a library through those interfaces and writes
 * its TypeLib and Interface keys, and UnRegisterTypeLib finds the interfaces again by the library
 * id and version stored there. LoadRegTypeLib goes from an id and version to a registered path and
 * then through LoadTypeLib. The objects only refer to the descriptors, which must outlive them.
 */
#include "platform/typelib.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/module.h"

namespace {

const char kTypeLibRoot[] = "HKEY_CLASSES_ROOT\\TypeLib\\";
const char kInterfaceRoot[] = "HKEY_CLASSES_ROOT\\Interface";

// Writes lowercase digits without leading zeros, the form used for version and locale key names:
// 1033 becomes "409".
std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// Both parts are hexadecimal, so version 1.10 is named "1.a".
std::string VersionName(WORD major, WORD minor) { return Hex(major) + "." + Hex(minor); }

bool ParseVersion(const std::string& name, unsigned* major, unsigned* minor) {
    const size_t dot = name.find('.');
    // A missing dot, an empty major part or an empty minor part is no version.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
    char* end = nullptr;
    const unsigned long ma = std::strtoul(name.c_str(), &end, 16);
    // The number must end exactly at the dot, which turns away names such as "1x.0".
    if (end != name.c_str() + dot) return false;
    const unsigned long mi = std::strtoul(name.c_str() + dot + 1, &end, 16);
    // The minor part must use up the rest of the name, and both parts must fit a WORD. The outputs
    // are set only after this, so a rejected name leaves them alone.
    if (*end != 0 || ma > 0xFFFF || mi > 0xFFFF) return false;
    *major = static_cast<unsigned>(ma);
    *minor = static_cast<unsigned>(mi);
    return true;
}

// OleTextToAnsi takes a length, so the characters before the terminating zero are counted first.
bool OleToAnsi(LPCOLESTR s, std::string* out) {
    if (!s) return false;
    UINT n = 0;
    while (s[n]) ++n;
    return OleTextToAnsi(s, n, out);
}

// Sets *p to a new BSTR of the text when p is given; false when memory is lacking.
bool GiveText(BSTR* p, const char* text) {
    if (!p) return true;
    *p = text ? AnsiToBstr(text) : nullptr;
    // A null text counts as success with a null string; it fails only when there was text and no
    // string came back.
    return !text || *p;
}

HRESULT GiveDocumentation(const char* name, const char* doc, const char* helpFile, BSTR* pName, BSTR* pDoc,
                          DWORD* pHelpContext, BSTR* pHelpFile) {
    // Each output is optional. Those given are cleared before the first allocation because the
    // chain below stops at the first failure, and the cleanup then frees all three, with
    // SysFreeString ignoring the nulls.
    if (pHelpContext) *pHelpContext = 0;
    if (pName) *pName = nullptr;
    if (pDoc) *pDoc = nullptr;
    if (pHelpFile) *pHelpFile = nullptr;
    if (GiveText(pName, name) && GiveText(pDoc, doc) && GiveText(pHelpFile, helpFile)) return S_OK;
    if (pName) SysFreeString(*pName);
    if (pDoc) SysFreeString(*pDoc);
    if (pHelpFile) SysFreeString(*pHelpFile);
    return E_OUTOFMEMORY;
}

// Presents one type descriptor as an ITypeInfo. The member table mixes methods and properties,
// told apart by whether an entry has a Call; functions and variables are therefore numbered
// separately, each from 0.
class CTypeInfo : public CCmdTarget, public ITypeInfo {
public:
    CTypeInfo(const TypeLibDescriptor& lib, const TypeInfoDescriptor& type) : m_lib(lib), m_type(type) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    // The structure is allocated for the caller, who hands it back to ReleaseTypeAttr; the
    // function and variable descriptions work the same way.
    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override {
        if (!ppTypeAttr) return E_POINTER;
        *ppTypeAttr = new TYPEATTR{*m_type.Guid,
                                   m_lib.Lcid,
                                   m_type.Kind,
                                   static_cast<WORD>(CountMembers(true)),
                                   static_cast<WORD>(CountMembers(false)),
                                   static_cast<WORD>(m_type.InterfaceCount),
                                   m_type.Flags,
                                   m_lib.MajorVersion,
                                   m_lib.MinorVersion};
        return S_OK;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override {
        if (!ppFuncDesc) return E_POINTER;
        const DispatchEntry* e = NthMember(index, true);
        if (!e) return TYPE_E_ELEMENTNOTFOUND;
        *ppFuncDesc = new FUNCDESC{e->Id, FUNC_DISPATCH, INVOKE_FUNC, 0, {{VT_EMPTY}}};
        return S_OK;
    }

    // The index counts only entries without a Call. A property with no Put is reported as
    // read-only.
    HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) override {
        if (!ppVarDesc) return E_POINTER;
        const DispatchEntry* e = NthMember(index, false);
        if (!e) return TYPE_E_ELEMENTNOTFOUND;
        *ppVarDesc = new VARDESC{e->Id, {{e->Type}}, static_cast<WORD>(e->Put ? 0 : VARFLAG_FREADONLY), VAR_DISPATCH};
        return S_OK;
    }

    HRESULT GetDocumentation(MEMBERID memid, BSTR* pName, BSTR* pDoc, DWORD* pHelpContext, BSTR* pHelpFile) override {
        // MEMBERID_NIL asks about the type itself, any other id about one of its members. The help
        // file comes from the library in both cases.
        if (memid == MEMBERID_NIL)
            return GiveDocumentation(m_type.Name, m_type.HelpString, m_lib.HelpFile, pName, pDoc, pHelpContext,
                                     pHelpFile);
        const DispatchEntry* e = m_type.Members ? m_type.Members->Find(memid) : nullptr;
        if (!e) return TYPE_E_ELEMENTNOTFOUND;
        return GiveDocumentation(e->Name, e->Help, m_lib.HelpFile, pName, pDoc, pHelpContext, pHelpFile);
    }

    void ReleaseTypeAttr(TYPEATTR* p) override { delete p; }
    void ReleaseFuncDesc(FUNCDESC* p) override { delete p; }
    void ReleaseVarDesc(VARDESC* p) override { delete p; }

protected:
    void* GetInterface(REFIID riid) override {
        // The cast matters because the result is a void pointer: with two base classes the
        // ITypeInfo part can lie at another address than the object.
        if (riid == IID_ITypeInfo) return static_cast<ITypeInfo*>(this);
        return CCmdTarget::GetInterface(riid);
    }

private:
    size_t CountMembers(bool methods) const {
        size_t n = 0;
        if (m_type.Members)
            for (size_t i = 0; i < m_type.Members->Count; ++i)
                if ((m_type.Members->Entries[i].Call != nullptr) == methods) ++n;
        return n;
    }

    const DispatchEntry* NthMember(UINT index, bool methods) const {
        if (!m_type.Members) return nullptr;
        for (size_t i = 0; i < m_type.Members->Count; ++i) {
            const DispatchEntry& e = m_type.Members->Entries[i];
            // The index is decremented only at entries of the wanted kind, because && skips the
            // decrement for the others. For method, property, method and index 1, the first entry
            // lowers it to 0, the property is passed over and the third is returned.
            if ((e.Call != nullptr) == methods && index-- == 0) return &e;
        }
        return nullptr;
    }

    const TypeLibDescriptor& m_lib;
    const TypeInfoDescriptor& m_type;
};

// Presents a library descriptor as an ITypeLib. Type infos are created anew on each request, not
// cached.
class CTypeLib : public CCmdTarget, public ITypeLib {
public:
    explicit CTypeLib(const TypeLibDescriptor& lib) : m_lib(lib) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    UINT GetTypeInfoCount() override { return static_cast<UINT>(m_lib.TypeCount); }

    HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (index >= m_lib.TypeCount) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = new CTypeInfo(m_lib, m_lib.Types[index]);
        return S_OK;
    }

    HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
        if (!pTKind) return E_POINTER;
        if (index >= m_lib.TypeCount) return TYPE_E_ELEMENTNOTFOUND;
        *pTKind = m_lib.Types[index].Kind;
        return S_OK;
    }

    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
        if (!ppTinfo) return E_POINTER;
        *ppTinfo = nullptr;
        // Takes the first type with the id and lets GetTypeInfo create the object, so both lookups
        // hand out the same kind of reference.
        for (size_t i = 0; i < m_lib.TypeCount; ++i)
            if (*m_lib.Types[i].Guid == guid) return GetTypeInfo(static_cast<UINT>(i), ppTinfo);
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override {
        if (!ppTLibAttr) return E_POINTER;
        *ppTLibAttr = new TLIBATTR{*m_lib.LibId, m_lib.Lcid, SYS_WIN32, m_lib.MajorVersion, m_lib.MinorVersion, 0};
        return S_OK;
    }

    HRESULT GetDocumentation(INT index, BSTR* pName, BSTR* pDoc, DWORD* pHelpContext, BSTR* pHelpFile) override {
        // Index -1 means the library itself and has to be handled before the range check, which
        // rejects negative numbers.
        if (index == -1)
            return GiveDocumentation(m_lib.Name, m_lib.HelpString, m_lib.HelpFile, pName, pDoc, pHelpContext,
                                     pHelpFile);
        if (index < 0 || static_cast<size_t>(index) >= m_lib.TypeCount) return TYPE_E_ELEMENTNOTFOUND;
        const TypeInfoDescriptor& t = m_lib.Types[index];
        return GiveDocumentation(t.Name, t.HelpString, m_lib.HelpFile, pName, pDoc, pHelpContext, pHelpFile);
    }

    void ReleaseTLibAttr(TLIBATTR* p) override { delete p; }

protected:
    void* GetInterface(REFIID riid) override {
        if (riid == IID_ITypeLib) return static_cast<ITypeLib*>(this);
        return CCmdTarget::GetInterface(riid);
    }

private:
    const TypeLibDescriptor& m_lib;
};

// True when a registry change succeeded.
bool Wrote(LONG result) { return result == ERROR_SUCCESS; }

}  // namespace

// Does not open the file: it succeeds only when the path equals the current module's file name,
// character for character, and then uses the descriptor in that module's resources. The caller
// releases the library.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (!pptlib) return E_POINTER;
    *pptlib = nullptr;
    std::string file;
    if (!OleToAnsi(szFile, &file)) return TYPE_E_CANTLOADLIBRARY;
    const ResourceTable* res = AfxGetResourceHandle()->Resources;
    if (!res || !res->TypeLib || file.empty() || file != AfxGetModuleFileName()) return TYPE_E_CANTLOADLIBRARY;
    *pptlib = new CTypeLib(*res->TypeLib);
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib) {
    if (!pptlib) return E_POINTER;
    *pptlib = nullptr;
    const CRegistry& reg = *AfxGetRegistry();
    const std::string libKey = kTypeLibRoot + GuidToString(rguid);
    std::string version;
    unsigned bestMinor = 0;
    for (const std::string& name : reg.SubKeys(libKey)) {
        unsigned major, minor;
        // Looks for the highest minor version with the same major that is not below the one asked
        // for: for 1.2, with 1.1, 1.3, 1.a and 2.0 registered, it takes 1.a. The test for an empty
        // version lets the first match in even when its minor is 0.
        if (ParseVersion(name, &major, &minor) && major == wVerMajor && minor >= wVerMinor &&
            (version.empty() || minor > bestMinor)) {
            version = name;
            bestMinor = minor;
        }
    }
    if (version.empty()) return TYPE_E_LIBNOTREGISTERED;
    // Tries the exact locale, then its primary language in the low 10 bits, then the neutral
    // locale: 0x409 is followed by 0x9 and 0. The version is already fixed here, so a missing
    // locale does not lead to another version.
    const LCID candidates[3] = {lcid, lcid & 0x3FF, 0};
    std::string path;
    bool found = false;
    for (LCID c : candidates)
        if (reg.QueryValue(libKey + "\\" + version + "\\" + Hex(c) + "\\win32", "", &path) == ERROR_SUCCESS) {
            found = true;
            break;
        }
    if (!found) return TYPE_E_LIBNOTREGISTERED;
    BSTR file = AnsiToBstr(path);
    if (!file) return E_OUTOFMEMORY;
    // The registered path has to name the current module, since LoadTypeLib accepts no other file.
    const HRESULT hr = LoadTypeLib(file, pptlib);
    SysFreeString(file);
    return hr;
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib) return E_INVALIDARG;
    std::string path, helpDir;
    if (!OleToAnsi(szFullPath, &path) || path.empty()) return E_INVALIDARG;
    // A null help directory is allowed and just leaves out the HELPDIR key.
    if (szHelpDir && !OleToAnsi(szHelpDir, &helpDir)) return E_INVALIDARG;

    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // The id, version and locale are turned into strings here because attr must not be used after
    // its release.
    const std::string libId = GuidToString(attr->guid);
    const std::string version = VersionName(attr->wMajorVerNum, attr->wMinorVerNum);
    const std::string locale = Hex(attr->lcid);
    ptlib->ReleaseTLibAttr(attr);

    BSTR doc = nullptr;
    hr = ptlib->GetDocumentation(-1, nullptr, &doc, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    std::string docText;
    OleTextToAnsi(doc, SysStringLen(doc), &docText);
    SysFreeString(doc);

    CRegistry& reg = *AfxGetRegistry();
    const std::string base = kTypeLibRoot + libId + "\\" + version;
    // SetValue creates missing parents, so the version, locale and platform keys need no separate
    // step. The path ends up under a key such as "1.0\409\win32", where LoadRegTypeLib looks for
    // it.
    if (!Wrote(reg.SetValue(base, "", docText)) || !Wrote(reg.SetValue(base + "\\" + locale + "\\win32", "", path)) ||
        !Wrote(reg.SetValue(base + "\\FLAGS", "", "0")) ||
        (szHelpDir && !Wrote(reg.SetValue(base + "\\HELPDIR", "", helpDir))))
        return TYPE_E_REGISTRYACCESS;

    for (UINT i = 0; i < ptlib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        // Only dispatch interfaces get an Interface key; other kinds of type are passed over.
        if (FAILED(ptlib->GetTypeInfoType(i, &kind)) || kind != TKIND_DISPATCH) continue;
        ITypeInfo* info = nullptr;
        if (FAILED(hr = ptlib->GetTypeInfo(i, &info))) return hr;
        TYPEATTR* ta = nullptr;
        BSTR name = nullptr;
        hr = info->GetTypeAttr(&ta);
        if (SUCCEEDED(hr)) hr = info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        if (FAILED(hr)) {
            // When GetDocumentation is what failed, ta is already allocated and has to go back
            // before info is released.
            if (ta) info->ReleaseTypeAttr(ta);
            info->Release();
            return hr;
        }
        const std::string key = std::string(kInterfaceRoot) + "\\" + GuidToString(ta->guid);
        info->ReleaseTypeAttr(ta);
        info->Release();
        std::string nameText;
        OleTextToAnsi(name, SysStringLen(name), &nameText);
        SysFreeString(name);
        const std::string proxy = GuidToString(CLSID_PSDispatch);
        // CLSID_PSDispatch names the system's marshaler for dispatch interfaces, so they need no
        // proxy of their own. The library id and version under TypeLib are what UnRegisterTypeLib
        // later matches.
        if (!Wrote(reg.SetValue(key, "", nameText)) || !Wrote(reg.SetValue(key + "\\ProxyStubClsid", "", proxy)) ||
            !Wrote(reg.SetValue(key + "\\ProxyStubClsid32", "", proxy)) ||
            !Wrote(reg.SetValue(key + "\\TypeLib", "", libId)) ||
            !Wrote(reg.SetValue(key + "\\TypeLib", "Version", version)))
            return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
}

// The locale and system kind are not used: the version key is removed with everything below it.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND) {
    CRegistry& reg = *AfxGetRegistry();
    const std::string libId = GuidToString(libID);
    const std::string libKey = kTypeLibRoot + libId;
    const std::string version = VersionName(wVerMajor, wVerMinor);
    // Checked before anything is deleted, so an unknown version changes nothing.
    if (!reg.KeyExists(libKey + "\\" + version)) return TYPE_E_LIBNOTREGISTERED;

    // The library's interfaces are those whose TypeLib entry names this library and version.
    for (const std::string& iid : reg.SubKeys(kInterfaceRoot)) {
        const std::string key = std::string(kInterfaceRoot) + "\\" + iid;
        std::string lib, ver;
        // Both id and version must match, so an interface that version 1.1 has since registered
        // again survives the removal of 1.0.
        if (reg.QueryValue(key + "\\TypeLib", "", &lib) == ERROR_SUCCESS && lib == libId &&
            reg.QueryValue(key + "\\TypeLib", "Version", &ver) == ERROR_SUCCESS && ver == version &&
            !Wrote(reg.DeleteTree(key)))
            return TYPE_E_REGISTRYACCESS;
    }
    // The version key goes after the interfaces: if deleting one of them fails, the key is still
    // there and a repeated call gets past the check at the top.
    if (!Wrote(reg.DeleteTree(libKey + "\\" + version))) return TYPE_E_REGISTRYACCESS;
    // The library key itself goes only with its last version, since other registered versions are
    // subkeys of it.
    if (reg.SubKeys(libKey).empty() && !Wrote(reg.DeleteTree(libKey))) return TYPE_E_REGISTRYACCESS;
    return S_OK;
}
