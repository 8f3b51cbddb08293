/*
 * Answers a container's calls on a control from hooks the derived class supplies, such as the
 * dispatch map, type library, page list and string ids. Size, version and modified flag live here
 * as plain members. Saving, loading and resetting all run through DoPropExchange and differ in the
 * mode of the exchange object, so a derived class describes its state once. Each control holds a
 * module lock from constructor to destructor.
 */
#include "platform/ole_control.h"

#include <cstring>

#include "platform/bstr.h"
#include "platform/codepage.h"

COleControl::COleControl() { AfxOleLockApp(); }

COleControl::~COleControl() {
#ifdef _WIN32
    // Container objects go first, while the module still counts as in use.
    ReleaseContainerObjects();
#endif
    AfxOleUnlockApp();
}

void* COleControl::GetInterface(REFIID riid) {
    // Each interface base has its own pointer value, so the cast must come before the conversion
    // to void*.
    if (riid == IID_IDispatch || (m_piidPrimary && riid == *m_piidPrimary)) return static_cast<IDispatch*>(this);
    if (riid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(this);
#ifdef _WIN32
    if (void* p = GetOleInterface(riid)) return p;
#endif
    return CCmdTarget::GetInterface(riid);
}

#ifdef _WIN32
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents) {
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
}
#else
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID*) { m_piidPrimary = piidPrimary; }
#endif

HRESULT STDMETHODCALLTYPE COleControl::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = GetTypeInfoCount();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo >= GetTypeInfoCount() || !m_piidPrimary) return DISP_E_BADINDEX;
    CTypeLibCache* cache = GetTypeLibCache();
    ITypeLib* ptlib = nullptr;
    // Two threads may both miss and load; the later Cache call replaces the earlier entry, and
    // each thread keeps its own reference.
    if (!cache->Lookup(lcid, &ptlib)) {
        const HRESULT hr = GetTypeLib(lcid, &ptlib);
        if (FAILED(hr)) return hr;
        cache->Cache(lcid, ptlib);
    }
    const HRESULT hr = ptlib->GetTypeInfoOfGuid(*m_piidPrimary, ppTInfo);
    // Balances the reference from Lookup or GetTypeLib; the cache holds another of its own.
    ptlib->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                                      DISPID* rgDispId) {
    return DispatchGetIDsOfNames(*GetDispatchMap(), riid, rgszNames, cNames, rgDispId);
}

HRESULT STDMETHODCALLTYPE COleControl::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                              DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                              UINT* puArgErr) {
    AddRef();  // the member may release the last outside reference
    const HRESULT hr =
        DispatchInvoke(*this, *GetDispatchMap(), dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo,
                       puArgErr);
    // This may destroy the control, so only the local hr is used afterwards.
    Release();
    return hr;
}

const DispatchMap* COleControl::GetDispatchMap() const {
    static constexpr DispatchMap kNone = {nullptr, 0};
    return &kNone;
}

const CLSID* COleControl::GetPropPageIDs(ULONG& cPropPages) {
    cPropPages = 0;
    return nullptr;
}

HRESULT STDMETHODCALLTYPE COleControl::GetPages(CAUUID* pPages) {
    if (!pPages) return E_POINTER;
    ULONG count = 0;
    const CLSID* ids = GetPropPageIDs(count);
    // Cleared before allocating, so a failure leaves an empty array and cElems never counts
    // unfilled entries.
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    if (count == 0 || !ids) return S_OK;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pPages->pElems) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i) pPages->pElems[i] = ids[i];
    pPages->cElems = count;
    return S_OK;
}

BOOL COleControl::GetControlSize(int* pcx, int* pcy) const {
    if (!pcx || !pcy) return FALSE;
    *pcx = m_cx;
    *pcy = m_cy;
    return TRUE;
}

BOOL COleControl::SetControlSize(int cx, int cy) {
    if (cx < 0 || cy < 0) return FALSE;
    m_cx = cx;
    m_cy = cy;
#ifdef _WIN32
    OnSizeChanged();
#endif
    return TRUE;
}

HRESULT STDMETHODCALLTYPE COleControl::GetUserType(DWORD, LPOLESTR* pszUserType) {
    if (!pszUserType) return E_POINTER;
    *pszUserType = nullptr;
    std::string name;
    if (!LoadResourceString(AfxGetResourceHandle(), GetUserTypeNameID(), &name)) return E_FAIL;
#ifdef _WIN32
    BSTR text = AnsiToBstr(name);
    // n leaves out the terminator, so a three-character name allocates and copies four OLECHARs.
    const UINT n = SysStringLen(text);
    *pszUserType = text ? static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR))) : nullptr;
    if (*pszUserType) std::memcpy(*pszUserType, text, (n + 1) * sizeof(OLECHAR));
    SysFreeString(text);
#else
    *pszUserType = AnsiToBstr(name);
#endif
    return *pszUserType ? S_OK : E_OUTOFMEMORY;
}

void COleControl::InvalidateControl() {
    ++m_nInvalidations;
#ifdef _WIN32
    InvalidateView();
#endif
}

HRESULT STDMETHODCALLTYPE COleControl::GetMiscStatus(DWORD, DWORD* pdwStatus) {
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = GetMiscStatus();
    return S_OK;
}

void COleControl::DoPropExchange(CPropExchange* pPX) {
    // Locals let SetControlSize check loaded values: a bag holding only _ExtentX = 200 gives 200
    // by 50, while a negative extent leaves both old sizes in place.
    LONG cx = m_cx, cy = m_cy;
    PX_Long(pPX, "_ExtentX", cx, 100);
    PX_Long(pPX, "_ExtentY", cy, 50);
    if (pPX->IsLoading()) SetControlSize(cx, cy);
}

void COleControl::OnResetState() {
    // Reset counts as loading, so DoPropExchange applies its defaults to the control; the bag can
    // be null because Reset never reads it.
    CPropExchange px(CPropExchange::Mode::Reset, nullptr);
    DoPropExchange(&px);
}

void COleControl::SaveState(CPropertyBag& bag) {
    CPropExchange px(CPropExchange::Mode::Save, &bag);
    DoPropExchange(&px);
    m_bModified = FALSE;
}

void COleControl::LoadState(const CPropertyBag& bag) {
    // The exchange takes a non-const bag, so it works on a copy of the caller's.
    CPropertyBag copy = bag;
    CPropExchange px(CPropExchange::Mode::Load, &copy);
    DoPropExchange(&px);
}

void COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert) {
    // With version 1 loaded and a default of 2, saving writes 2 if bConvert is set, else 1, and
    // m_dwVersionLoaded stays 1. Loading a bag without the entry yields 2, as does a reset.
    LONG version = static_cast<LONG>(pPX->IsLoading() || !bConvert ? m_dwVersionLoaded : dwVersionDefault);
    PX_Long(pPX, "_Version", version, static_cast<LONG>(dwVersionDefault));
    if (pPX->IsLoading()) m_dwVersionLoaded = static_cast<DWORD>(version);
}

void COleControl::SetModifiedFlag(BOOL bModified) {
    m_bModified = bModified;
    // Counts calls that set the flag, even when it is already set; clearing is not counted.
    if (bModified) ++m_nModifications;
}

void COleControl::ThrowError(SCODE sc, LPCTSTR pszDescription) {
    throw COleDispatchException(sc, pszDescription ? pszDescription : "");
}
