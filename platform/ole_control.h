// COleControl: the base of an ActiveX control. It answers IDispatch from the control's
// dispatch map and its type library, lists the control's property pages, keeps the
// control's size, invalidation and modified flag, persists the framework's own state, and
// routes a container's paint to OnDraw. On Windows it is also the OLE object a container
// sites: in-place activation in a window of its own, drawing into the container's device
// context, persistence in streams and property bags, class information and the connection
// point of its event interface.
#pragma once
#include "platform/dispatch.h"
#include "platform/dispatch_map.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/prop_exchange.h"
#include "platform/typelib.h"

#include <vector>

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

#ifdef _WIN32
// A verb of a control's message map: the number DoVerb takes and the text a container's
// menu shows for it.
struct OleVerbEntry {
    LONG Verb;
    const wchar_t* Text;
};
// The framework's properties verb, routed to its properties handler (DoVerb).
inline constexpr OleVerbEntry kOleVerbProperties{OLEIVERB_PROPERTIES, L"&Properties..."};

// The window class of controls active in place; the module unregisters it when it unloads,
// so that a reloaded module registers its own window procedure.
void AfxUnregisterControlWindowClass();
#endif

class COleControl : public CCmdTarget,
                    public IDispatch,
                    public ISpecifyPropertyPages
#ifdef _WIN32
    ,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IOleControl,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IPersistPropertyBag,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer
#endif
{
public:
    COleControl();
    ~COleControl() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return InternalQueryInterface(riid, ppv);
    }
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
    // The type name (string GetUserTypeNameID): a new BSTR in the stand-in; on Windows, as
    // IOleObject gives it, a string the caller frees with CoTaskMemFree.
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType);
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus);
    virtual HRESULT STDMETHODCALLTYPE GetClassID(LPCLSID pClsid) = 0;
    // Persistence: a new control (OnResetState), and saved state written and read back.
    HRESULT STDMETHODCALLTYPE InitNew() {
        OnResetState();
        return S_OK;
    }
    void SaveState(CPropertyBag& bag);
    void LoadState(const CPropertyBag& bag);
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }

    // The invalidation and modified-flag bookkeeping.
    void InvalidateControl();
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    int GetInvalidationCount() const { return m_nInvalidations; }
    int GetModificationCount() const { return m_nModifications; }

    virtual const DispatchMap* GetDispatchMap() const;

#ifdef _WIN32
    // IOleObject.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                                     HWND hwndParent, LPCRECT lprcPosRect) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                           BOOL fFrameWindow) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) override;

    // IOleControl.
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) override;
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) override;
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) override;

    // IViewObject2.
    HRESULT STDMETHODCALLTYPE Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                   HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                                   BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue),
                                   ULONG_PTR dwContinue) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                          HDC hicTargetDev, LOGPALETTE** ppColorSet) override;
    HRESULT STDMETHODCALLTYPE Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD dwFreeze) override;
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                        LPSIZEL lpsizel) override;

    // IPersistStreamInit and IPersistPropertyBag: the state DoPropExchange exchanges.
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM pStm) override;
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM pStm, BOOL fClearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;

    // IProvideClassInfo2.
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** ppTI) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // IConnectionPointContainer: the event interface's connection point.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // The control's window while it is active in place (null otherwise).
    HWND GetSafeHwnd() const { return m_hWnd; }
#endif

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
#ifdef _WIN32
    // The verbs of the control's message map; EnumVerbs lists them, or the verbs registered
    // for the class when the map has none. The base has none.
    virtual const OleVerbEntry* GetVerbMap(ULONG& count);
#endif

    void* GetInterface(REFIID riid) override;
    // The dispatch interface the control answers to by IID, and its event interface (on
    // Windows offered through a connection point; the control fires no events).
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // Exchanges "_Version": loading keeps the saved version (GetVersionLoaded); saving
    // writes dwVersionDefault when bConvert, else the version loaded.
    void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    // Fails the current automation call with the error.
    [[noreturn]] void ThrowError(SCODE sc, LPCTSTR pszDescription = nullptr);

private:
#ifdef _WIN32
    class XEventConnectionPoint : public IConnectionPoint {
    public:
        explicit XEventConnectionPoint(COleControl& control) : m_control(control) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return m_control.InternalAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_control.InternalRelease(); }
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override;
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override;
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) override;
        void ReleaseSinks();

    private:
        COleControl& m_control;
        std::vector<IUnknown*> m_sinks;  // by cookie - 1; null once unadvised
    };

    void* GetOleInterface(REFIID riid);
    HRESULT InPlaceActivate(IOleClientSite* pSite, bool uiActivate);
    // Repaints the window and tells the view's advise sink.
    void InvalidateView();
    // Tells the in-place site the new size and resizes the window.
    void OnSizeChanged();
    void DestroyWindowIfAny();
    // Lets go of the site, the sinks and the window.
    void ReleaseContainerObjects();
    // The state as DoPropExchange saves it, for the persistence interfaces.
    void SaveStateTo(CPropertyBag& bag, BOOL fClearDirty);
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    const IID* m_piidEvents = nullptr;
    XEventConnectionPoint m_xEventConnectionPoint{*this};
    IOleClientSite* m_pClientSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleAdviseHolder* m_pOleAdviseHolder = nullptr;
    IAdviseSink* m_pViewAdviseSink = nullptr;
    DWORD m_viewAdviseFlags = 0;
    HWND m_hWnd = nullptr;
    RECT m_rcPos = {0, 0, 0, 0};
    bool m_bUIActive = false;
#endif
    const IID* m_piidPrimary = nullptr;
    int m_cx = 100;  // the framework's initial size, in pixels
    int m_cy = 50;
    DWORD m_dwVersionLoaded = 0;
    BOOL m_bModified = FALSE;
    int m_nInvalidations = 0;
    int m_nModifications = 0;
};
