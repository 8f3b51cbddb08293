/*
 * Answers automation calls on a control from its table of entries. DispatchGetIDsOfNames turns a
 * name into a DISPID; DispatchInvoke finds the entry for that DISPID and runs its method, put or
 * get. Accessors report errors by return code or by throwing, and DispatchInvoke turns what is
 * thrown into an HRESULT before it reaches the caller.
 */
#include "platform/dispatch_map.h"

#include <new>

namespace {

// Folds ASCII letters only, so matching doesn't depend on the locale.
char16_t FoldCase(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; }

bool SameName(const char* entry, const OLECHAR* name) {
    size_t i = 0;
    for (; entry[i] && name[i]; ++i)
        if (FoldCase(static_cast<unsigned char>(entry[i])) != FoldCase(name[i])) return false;
    // Both must end together: "Value" against "Values" stops at index 5, where one has ended and
    // the other has not.
    return entry[i] == 0 && name[i] == 0;
}

// Ownership of the description string passes to the caller through the record. With a null record
// only DISP_E_EXCEPTION is left to report.
HRESULT RaiseException(const COleDispatchException& e, EXCEPINFO* pExcepInfo) {
    if (pExcepInfo) {
        *pExcepInfo = EXCEPINFO{};
        pExcepInfo->scode = e.m_scError;
        if (!e.m_strDescription.empty()) pExcepInfo->bstrDescription = AnsiToBstr(e.m_strDescription);
    }
    return DISP_E_EXCEPTION;
}

HRESULT InvokeGet(COleControl& target, const DispatchEntry& e, const DISPPARAMS& params, VARIANT* pVarResult) {
    if (params.cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (!e.Get) throw COleDispatchException(CTL_E_GETNOTSUPPORTED, "Get not supported");
    VARIANT result;
    VariantInit(&result);
    // The getter fills a local, so *pVarResult is written only on success. It is overwritten
    // without being cleared, so the caller must not pass in a value that still owns something.
    const HRESULT hr = e.Get(target, &result);
    if (FAILED(hr)) return hr;
    if (pVarResult)
        *pVarResult = result;
    else
        VariantClear(&result);
    return S_OK;
}

HRESULT InvokePut(COleControl& target, const DispatchEntry& e, const DISPPARAMS& params, UINT* puArgErr) {
    if (params.cArgs != 1 || !params.rgvarg) return DISP_E_BADPARAMCOUNT;
    // A put may leave its argument unnamed, but a single name must be DISPID_PROPERTYPUT.
    if (params.cNamedArgs > 1 || (params.cNamedArgs == 1 && (!params.rgdispidNamedArgs ||
                                                             params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_PARAMNOTFOUND;
    if (!e.Put) throw COleDispatchException(CTL_E_SETNOTSUPPORTED, "Set not supported");
    if (e.Type == VT_VARIANT) return e.Put(target, params.rgvarg[0]);
    VARIANT value;
    VariantInit(&value);
    // Converts into a local, leaving the caller's argument as it was; the put function can then
    // rely on the member that matches e.Type.
    HRESULT hr = VariantChangeType(&value, &params.rgvarg[0], 0, e.Type);
    if (FAILED(hr)) {
        if (puArgErr) *puArgErr = 0;
        return hr;
    }
    hr = e.Put(target, value);
    VariantClear(&value);
    // The put itself can also report a mismatch after a good conversion, for example for text that
    // the ANSI code page can't hold.
    if (hr == DISP_E_TYPEMISMATCH && puArgErr) *puArgErr = 0;
    return hr;
}

}  // namespace

const DispatchEntry* DispatchMap::Find(DISPID id) const {
    for (size_t i = 0; i < Count; ++i)
        if (Entries[i].Id == id) return &Entries[i];
    return nullptr;
}

const DispatchEntry* DispatchMap::FindName(const OLECHAR* name) const {
    if (!name) return nullptr;
    for (size_t i = 0; i < Count; ++i)
        if (SameName(Entries[i].Name, name)) return &Entries[i];
    return nullptr;
}

HRESULT DispatchGetIDsOfNames(const DispatchMap& map, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                              DISPID* rgDispId) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!rgszNames || !rgDispId || cNames == 0) return E_INVALIDARG;
    // Members have no named arguments, so every name after the first is unknown.
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
    const DispatchEntry* e = map.FindName(rgszNames[0]);
    if (!e) return DISP_E_UNKNOWNNAME;
    rgDispId[0] = e->Id;
    // With two names, the first still gets its DISPID although the call as a whole fails.
    return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchInvoke(COleControl& target, const DispatchMap& map, DISPID dispIdMember, REFIID riid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!pDispParams) return E_INVALIDARG;
    const DispatchEntry* e = map.Find(dispIdMember);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    try {
        if (e->Call) {
            if (!(wFlags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            return e->Call(target);
        }
        // Put is tested before get, so a call with both flags set is a put. A get combined with
        // DISPATCH_METHOD still works as a get.
        if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return InvokePut(target, *e, *pDispParams, puArgErr);
        if (wFlags & DISPATCH_PROPERTYGET) return InvokeGet(target, *e, *pDispParams, pVarResult);
        return DISP_E_MEMBERNOTFOUND;
    } catch (const COleDispatchException& ex) {
        return RaiseException(ex, pExcepInfo);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;  // nothing may leave a COM call as an exception
    }
}
