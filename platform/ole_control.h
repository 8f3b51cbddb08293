// COleControl: the base of an ActiveX control. It answers IDispatch from the control's
// dispatch map and its type library, lists the control's property pages, keeps the
// control's size, invalidation and modified flag, persists the framework's own state, and
// routes a container's paint to OnDraw.
#pragma once
#include "platform/dispatch.h"
#include "platform/dispatch_map.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/prop_exchange.h"
#include "platform/typelib.h"

#ifndef _WIN32
inline constexpr IID IID_ISpecifyPropertyPages = {
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// A counted array of GUIDs; the caller frees pElems with CoTaskMemFree.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD USERCLASSTYPE_FULL = 1;
#endif

class COleControl : public CCmdTarget, public IDispatch, public ISpecifyPropertyPages {
public:
    COleControl();
    ~COleControl() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return InternalRelease(); }

    // IDispatch.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;

    // ISpecifyPropertyPages: the pages GetPropPageIDs names.
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) override;

    // What a container uses.
    BOOL GetControlSize(int* pcx, int* pcy) const;
    BOOL SetControlSize(int cx, int cy);
    // A paint of the whole control into the bounds.
    void Draw(CDC* pdc, const CRect& rcBounds) { OnDraw(pdc, rcBounds, rcBounds); }
    // The type name (string GetUserTypeNameID) as a new BSTR.
    HRESULT GetUserType(DWORD dwFormOfType, BSTR* pszUserType);
    HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus);
    virtual HRESULT STDMETHODCALLTYPE GetClassID(LPCLSID pClsid) = 0;
    // Persistence: a new control (OnResetState), and saved state written and read back.
    void InitNew() { OnResetState(); }
    void SaveState(CPropertyBag& bag);
    void LoadState(const CPropertyBag& bag);
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }

    // The invalidation and modified-flag bookkeeping.
    void InvalidateControl() { ++m_nInvalidations; }
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    int GetInvalidationCount() const { return m_nInvalidations; }
    int GetModificationCount() const { return m_nModifications; }

    virtual const DispatchMap* GetDispatchMap() const;

protected:
    // The framework virtuals a control overrides.
    virtual UINT GetTypeInfoCount() { return 0; }
    virtual CTypeLibCache* GetTypeLibCache() { return &AfxGetModuleState()->m_typeLibCache; }
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) = 0;
    // The base exchanges the control's extent.
    virtual void DoPropExchange(CPropExchange* pPX);
    // Runs the property exchange with every value at its default.
    virtual void OnResetState();
    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) = 0;
    virtual UINT GetUserTypeNameID() = 0;
    virtual DWORD GetMiscStatus() = 0;
    // The control's property pages; the base names none.
    virtual const CLSID* GetPropPageIDs(ULONG& cPropPages);

    void* GetInterface(REFIID riid) override;
    // The dispatch interface the control answers to by IID. The events interface is named
    // for symmetry; no connection point is offered for it.
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // Exchanges "_Version": loading keeps the saved version (GetVersionLoaded); saving
    // writes dwVersionDefault when bConvert, else the version loaded.
    void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    // Fails the current automation call with the error.
    [[noreturn]] void ThrowError(SCODE sc, LPCTSTR pszDescription = nullptr);

private:
    const IID* m_piidPrimary = nullptr;
    int m_cx = 100;  // the framework's initial size, in pixels
    int m_cy = 50;
    DWORD m_dwVersionLoaded = 0;
    BOOL m_bModified = FALSE;
    int m_nInvalidations = 0;
    int m_nModifications = 0;
};
