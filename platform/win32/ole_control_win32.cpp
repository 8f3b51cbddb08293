// The OLE object side of COleControl on Windows: what a container uses to site the control,
// activate it in place in a window of its own, draw it, save and load its state, read its
// class information and connect to its event interface.
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/codepage.h"
#include "platform/ole_control.h"

namespace {

// Registration, window creation and AfxUnregisterControlWindowClass must all use this one name.
constexpr char kWindowClass[] = "VistrelOleControl";
// The stream form of the saved state: this tag, the number of entries, then per entry the
// name's length in bytes, the name and the 32-bit value, all little-endian.
constexpr DWORD kStreamTag = 0x4C545356;  // "VSTL"
// Load refuses a header with a larger count before it reads any entry.
constexpr DWORD kMaxStreamEntries = 256;

// Index is LOGPIXELSX or LOGPIXELSY. The fallback of 96 also keeps zero out of the division in
// HimetricToPixels.
int PixelsPerInch(int index) {
    HDC dc = GetDC(nullptr);
    const int n = dc ? GetDeviceCaps(dc, index) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return n > 0 ? n : 96;
}

// Extents are HIMETRIC (0.01 mm) at the container, pixels in the control.
LONG PixelsToHimetric(int px, int index) { return MulDiv(px, 2540, PixelsPerInch(index)); }
// MulDiv rounds to nearest, so sizes survive the round trip: at 96 per inch 100 pixels become 2646
// HIMETRIC, and 2646 gives 100 pixels again.
int HimetricToPixels(LONG hm, int index) { return MulDiv(hm, PixelsPerInch(index), 2540); }

// A short write counts as a failure even when the stream reports success.
bool WriteAll(IStream* s, const void* data, ULONG bytes) {
    ULONG written = 0;
    return SUCCEEDED(s->Write(data, bytes, &written)) && written == bytes;
}

// A stream may report success at its end with fewer bytes than asked for, so the count has to be
// compared as well.
bool ReadAll(IStream* s, void* data, ULONG bytes) {
    ULONG read = 0;
    return SUCCEEDED(s->Read(data, bytes, &read)) && read == bytes;
}

// The common part of the enumerators handed out here: a counted object answering the one
// enumerator interface I (IID iid), with its position.
template <class I, const IID& iid> class CEnum : public CCmdTarget, public I {
public:
    explicit CEnum(ULONG position) : m_position(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return InternalQueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return InternalRelease(); }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }

protected:
    // Adds no reference, as InternalQueryInterface does that. IUnknown is left to the base, so it
    // gives the same pointer whichever interface is asked.
    void* GetInterface(REFIID riid) override {
        if (riid == iid) return static_cast<I*>(this);
        return CCmdTarget::GetInterface(riid);
    }

    // Index of the next element to hand out; a clone starts from its current value.
    ULONG m_position;
};

// The connection points of a control: its event interface's only.
class CEnumConnectionPoints : public CEnum<IEnumConnectionPoints, IID_IEnumConnectionPoints> {
public:
    // The enumerator holds a reference on the point for its whole life. A null point makes an
    // empty enumeration.
    explicit CEnumConnectionPoints(IConnectionPoint* point, ULONG position = 0) : CEnum(position), m_point(point) {
        if (m_point) m_point->AddRef();
    }
    ~CEnumConnectionPoints() override {
        if (m_point) m_point->Release();
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) override {
        // The caller may leave out the fetched count only when asking for exactly one element,
        // since the return code then tells the whole result.
        if (!ppCP || (cConnections != 1 && !pcFetched)) return E_POINTER;
        ULONG fetched = 0;
        // There is at most one element, so the position is 0 or 1: Next(2) on a fresh enumerator
        // gives one point, a count of 1 and S_FALSE.
        if (cConnections > 0 && m_point && m_position == 0) {
            ppCP[0] = m_point;
            // The caller receives a reference of its own, apart from the enumerator's.
            m_point->AddRef();
            fetched = 1;
            m_position = 1;
        }
        if (pcFetched) *pcFetched = fetched;
        return fetched == cConnections ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG cConnections) override {
        // Skipping more than is left moves to the end and returns S_FALSE; Skip(0) moves nothing
        // and succeeds.
        const ULONG left = m_point && m_position == 0 ? 1 : 0;
        m_position = cConnections > 0 ? 1 : m_position;
        return cConnections <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = new (std::nothrow) CEnumConnectionPoints(m_point, m_position);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

private:
    IConnectionPoint* m_point;
};

// The verbs of a message map; each verb handed out carries its own copy of the text, which
// the caller frees with CoTaskMemFree.
class CEnumOleVerbs : public CEnum<IEnumOLEVERB, IID_IEnumOLEVERB> {
public:
    CEnumOleVerbs(const OleVerbEntry* verbs, ULONG count, ULONG position = 0)
        : CEnum(position), m_verbs(verbs), m_count(count) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, LPOLEVERB rgelt, ULONG* pceltFetched) override {
        if (!rgelt || (celt != 1 && !pceltFetched)) return E_POINTER;
        ULONG fetched = 0;
        for (; fetched < celt && m_position < m_count; ++fetched, ++m_position) {
            const OleVerbEntry& v = m_verbs[m_position];
            const size_t bytes = (std::wcslen(v.Text) + 1) * sizeof(wchar_t);
            LPOLESTR text = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!text) {
                // All or nothing: the texts already handed out in this call are freed and the
                // position goes back by the same number, so the caller owns nothing and can ask
                // again.
                for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(rgelt[i].lpszVerbName);
                if (pceltFetched) *pceltFetched = 0;
                m_position -= fetched;
                return E_OUTOFMEMORY;
            }
            std::memcpy(text, v.Text, bytes);
            rgelt[fetched] = {v.Verb, text, MF_STRING | MF_ENABLED, OLEVERBATTRIB_ONCONTAINERMENU};
        }
        if (pceltFetched) *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
        // The position stops at the end: with 3 verbs and position 1, Skip(5) has 2 left, moves to
        // 3 and returns S_FALSE. Next relies on the position not passing m_count.
        const ULONG left = m_count - m_position;
        m_position += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumOLEVERB** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = new (std::nothrow) CEnumOleVerbs(m_verbs, m_count, m_position);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Not owned: the table must outlive the enumerator and its clones, which share it.
    const OleVerbEntry* m_verbs;
    ULONG m_count;
};

}  // namespace

// Windows refuses to unregister a class while a window of it exists, so the controls' windows must
// be gone first.
void AfxUnregisterControlWindowClass() { UnregisterClassA(kWindowClass, AfxGetInstanceHandle()); }

// Returns a pointer without adding a reference, or null for an interface not handled here. Each
// cast picks the base whose method table the caller expects; returning plain this would give the
// wrong table for most of them. IOleWindow goes through IOleInPlaceObject because
// IOleInPlaceActiveObject derives from it too and a direct cast would be ambiguous.
void* COleControl::GetOleInterface(REFIID riid) {
    if (riid == IID_IOleObject) return static_cast<IOleObject*>(this);
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
    if (riid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
    if (riid == IID_IOleControl) return static_cast<IOleControl*>(this);
    if (riid == IID_IViewObject || riid == IID_IViewObject2) return static_cast<IViewObject2*>(this);
    // IPersistStream is IPersistStreamInit without InitNew at its end.
    if (riid == IID_IPersist || riid == IID_IPersistStreamInit || riid == IID_IPersistStream)
        return static_cast<IPersistStreamInit*>(this);
    if (riid == IID_IPersistPropertyBag) return static_cast<IPersistPropertyBag*>(this);
    if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) return static_cast<IProvideClassInfo2*>(this);
    if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
    return nullptr;
}

// Drops every reference held on the container's objects, without the OnInPlaceDeactivate notice
// that InPlaceDeactivate sends. The window goes first, and each pointer is nulled after its
// release, so a second call finds nothing to do.
void COleControl::ReleaseContainerObjects() {
    DestroyWindowIfAny();
    m_xEventConnectionPoint.ReleaseSinks();
    for (IUnknown** p : {reinterpret_cast<IUnknown**>(&m_pInPlaceSite), reinterpret_cast<IUnknown**>(&m_pClientSite),
                         reinterpret_cast<IUnknown**>(&m_pOleAdviseHolder),
                         reinterpret_cast<IUnknown**>(&m_pViewAdviseSink)})
        if (*p) {
            (*p)->Release();
            *p = nullptr;
        }
}

// IOleObject.

HRESULT STDMETHODCALLTYPE COleControl::SetClientSite(IOleClientSite* pClientSite) {
    // The new site is referenced before the old one is released: when both are the same object,
    // the other order could free it in between.
    if (pClientSite) pClientSite->AddRef();
    if (m_pClientSite) m_pClientSite->Release();
    m_pClientSite = pClientSite;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite) return E_POINTER;
    *ppClientSite = m_pClientSite;
    // The reference belongs to the caller. With no site set the call still succeeds and gives
    // null.
    if (m_pClientSite) m_pClientSite->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::Close(DWORD dwSaveOption) {
    // The control leaves its window and the in-place site before it asks to be saved, and the
    // close notice goes out last. Any save option except OLECLOSE_NOSAVE saves a modified control
    // without asking the user.
    InPlaceDeactivate();
    if (dwSaveOption != OLECLOSE_NOSAVE && m_bModified && m_pClientSite) m_pClientSite->SaveObject();
    if (m_pOleAdviseHolder) m_pOleAdviseHolder->SendOnClose();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE COleControl::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE COleControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE COleControl::GetClipboardData(DWORD, IDataObject** ppDataObject) {
    if (ppDataObject) *ppDataObject = nullptr;
    return E_NOTIMPL;
}

// The primary verb, Show and UI-activate activate the control in place with its user
// interface, InPlaceActivate without; Hide deactivates it; Properties shows the control's
// property pages, which are none.
HRESULT STDMETHODCALLTYPE COleControl::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND,
                                              LPCRECT) {
    // The caller's site goes before the stored one. InPlaceActivate uses it only when the control
    // is not yet active in place.
    IOleClientSite* site = pActiveSite ? pActiveSite : m_pClientSite;
    switch (iVerb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE: return InPlaceActivate(site, true);
        case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate(site, false);
        case OLEIVERB_HIDE:
            // Hiding gives up the user interface but keeps the window and the in-place site, so
            // the control stays active in place.
            UIDeactivate();
            if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
            return S_OK;
        case OLEIVERB_PROPERTIES: {
            ULONG count = 0;
            const CLSID* pages = GetPropPageIDs(count);
            if (count == 0 || !pages) return S_OK;
            // The control has several IUnknown bases, so one has to be chosen to convert to
            // IUnknown; the property frame takes an array of objects, here with this one element.
            IUnknown* self = static_cast<IOleObject*>(this);
            return OleCreatePropertyFrame(m_hWnd, 0, 0, nullptr, 1, &self, count, const_cast<CLSID*>(pages), 0, 0,
                                          nullptr);
        }
        default:
            // Unknown negative verbs are refused. An unknown positive verb acts like the primary
            // one, and the success code OLEOBJ_S_INVALIDVERB tells the caller that it was not
            // recognized.
            if (iVerb < 0) return E_NOTIMPL;
            const HRESULT hr = InPlaceActivate(site, true);
            return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
    }
}

// This default names no verbs, which sends EnumVerbs to the registry; an override sets count to
// the length of the table it returns.
const OleVerbEntry* COleControl::GetVerbMap(ULONG& count) {
    count = 0;
    return nullptr;
}

// The message map's verbs; without any, those the registry holds for the class.
HRESULT STDMETHODCALLTYPE COleControl::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
    if (!ppEnumOleVerb) return E_POINTER;
    *ppEnumOleVerb = nullptr;
    ULONG count = 0;
    const OleVerbEntry* verbs = GetVerbMap(count);
    if (verbs && count > 0) {
        *ppEnumOleVerb = new (std::nothrow) CEnumOleVerbs(verbs, count);
        return *ppEnumOleVerb ? S_OK : E_OUTOFMEMORY;
    }
    CLSID clsid;
    const HRESULT hr = GetClassID(&clsid);
    return FAILED(hr) ? hr : OleRegEnumVerbs(clsid, ppEnumOleVerb);
}

HRESULT STDMETHODCALLTYPE COleControl::Update() { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::IsUpToDate() { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::GetUserClassID(CLSID* pClsid) { return GetClassID(pClsid); }

// Takes the size in HIMETRIC and stores it in pixels. Negative extents are refused before
// conversion, while zero is accepted.
HRESULT STDMETHODCALLTYPE COleControl::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!psizel) return E_POINTER;
    if (psizel->cx < 0 || psizel->cy < 0) return E_INVALIDARG;
    SetControlSize(HimetricToPixels(psizel->cx, LOGPIXELSX), HimetricToPixels(psizel->cy, LOGPIXELSY));
    SetModifiedFlag();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!psizel) return E_POINTER;
    // Converted from the pixel size, so the result can differ slightly from what SetExtent was
    // given: at 96 per inch 2650 HIMETRIC is stored as 100 pixels and read back as 2646.
    psizel->cx = PixelsToHimetric(m_cx, LOGPIXELSX);
    psizel->cy = PixelsToHimetric(m_cy, LOGPIXELSY);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) {
    // The holder is created with the first connection and kept until ReleaseContainerObjects. The
    // places that use it test for null, because a container may never connect.
    if (!m_pOleAdviseHolder) {
        const HRESULT hr = CreateOleAdviseHolder(&m_pOleAdviseHolder);
        if (FAILED(hr)) return hr;
    }
    return m_pOleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

HRESULT STDMETHODCALLTYPE COleControl::Unadvise(DWORD dwConnection) {
    return m_pOleAdviseHolder ? m_pOleAdviseHolder->Unadvise(dwConnection) : OLE_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE COleControl::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (!ppenumAdvise) return E_POINTER;
    *ppenumAdvise = nullptr;
    // Without a holder there are no connections: the call succeeds with a null enumerator.
    return m_pOleAdviseHolder ? m_pOleAdviseHolder->EnumAdvise(ppenumAdvise) : S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject.

HRESULT STDMETHODCALLTYPE COleControl::GetWindow(HWND* phwnd) {
    if (!phwnd) return E_POINTER;
    *phwnd = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE COleControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// Activates in up to two stages. Without an in-place site it gets one from pSite, announces itself
// and creates the window; then, when uiActivate is set, it takes over the frame's user interface
// and the focus. A control already active skips the first stage and needs no pSite, so a later
// call can add the user interface alone.
HRESULT COleControl::InPlaceActivate(IOleClientSite* pSite, bool uiActivate) {
    if (!m_pInPlaceSite) {
        if (!pSite) return E_UNEXPECTED;
        IOleInPlaceSite* site = nullptr;
        if (FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) return E_NOINTERFACE;
        // A refusal comes as S_FALSE, which is a success code, so the test is against S_OK. The
        // control has announced nothing yet and just drops the site.
        if (site->CanInPlaceActivate() != S_OK) {
            site->Release();
            return E_FAIL;
        }
        site->OnInPlaceActivate();
        // The member takes over the reference from QueryInterface. It is set before anything below
        // can fail, because InPlaceDeactivate does nothing without it.
        m_pInPlaceSite = site;
        HWND parent = nullptr;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT pos = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof info;
        const bool placed = SUCCEEDED(site->GetWindow(&parent)) &&
                            SUCCEEDED(site->GetWindowContext(&frame, &document, &pos, &clip, &info));
        // Only the rectangles are needed at this stage, but the frame and document come with
        // references that have to be returned, also when the call failed after setting one.
        if (frame) frame->Release();
        if (document) document->Release();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &COleControl::WindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        // The class is registered at each activation. From the second time on registration fails
        // because the class exists, which is as good as success here.
        if (placed && (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)) {
            m_rcPos = pos;
            m_cx = pos.right - pos.left;
            m_cy = pos.bottom - pos.top;
            // The last argument reaches WindowProc in WM_NCCREATE and ties the window to this
            // control. m_hWnd is still null while the creation messages are handled.
            m_hWnd = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left, pos.top,
                                     m_cx, m_cy, parent, nullptr, AfxGetInstanceHandle(), this);
        }
        if (!m_hWnd) {
            // Balances the OnInPlaceActivate sent above with OnInPlaceDeactivate and releases the
            // site, leaving the control inactive so that activation can be tried again.
            InPlaceDeactivate();
            return E_FAIL;
        }
    }
    if (uiActivate && !m_bUIActive) {
        // Set before the calls to the container, so a nested activation does not run this stage
        // again.
        m_bUIActive = true;
        m_pInPlaceSite->OnUIActivate();
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT pos, clip;
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof info;
        if (SUCCEEDED(m_pInPlaceSite->GetWindowContext(&frame, &document, &pos, &clip, &info)) && frame)
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        // Released outside the test, since either pointer may have been set whatever the result
        // was.
        if (frame) frame->Release();
        if (document) document->Release();
        SetFocus(m_hWnd);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::InPlaceDeactivate() {
    if (!m_pInPlaceSite) return S_OK;
    // The user interface goes before the window, because UIDeactivate still needs m_pInPlaceSite
    // to reach the frame.
    UIDeactivate();
    DestroyWindowIfAny();
    IOleInPlaceSite* site = m_pInPlaceSite;
    // Cleared before the site is told, so a nested InPlaceDeactivate returns at the first test;
    // the local pointer keeps the reference until the notice is sent.
    m_pInPlaceSite = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
    return S_OK;
}

// Undoes the second stage of InPlaceActivate: the frame loses its active object and the site is
// told. The window and the in-place site stay. Calling it while not UI-active does nothing.
HRESULT STDMETHODCALLTYPE COleControl::UIDeactivate() {
    if (!m_bUIActive || !m_pInPlaceSite) return S_OK;
    m_bUIActive = false;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT pos, clip;
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof info;
    if (SUCCEEDED(m_pInPlaceSite->GetWindowContext(&frame, &document, &pos, &clip, &info)) && frame)
        frame->SetActiveObject(nullptr, nullptr);
    if (frame) frame->Release();
    if (document) document->Release();
    // FALSE tells the site that the control holds no undo state, in line with ReactivateAndUndo.
    m_pInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

// The container places the control; its size follows the position rectangle.
HRESULT STDMETHODCALLTYPE COleControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect) return E_POINTER;
    // Kept even when there is no window. The size is stored directly, without going through
    // OnSizeChanged, which would ask the container again for the rectangle it has just set.
    m_rcPos = *lprcPosRect;
    m_cx = lprcPosRect->right - lprcPosRect->left;
    m_cy = lprcPosRect->bottom - lprcPosRect->top;
    if (m_hWnd) MoveWindow(m_hWnd, m_rcPos.left, m_rcPos.top, m_cx, m_cy, TRUE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::ReactivateAndUndo() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE COleControl::TranslateAccelerator(LPMSG) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE COleControl::OnFrameWindowActivate(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::OnDocWindowActivate(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::EnableModeless(BOOL) { return S_OK; }

void COleControl::DestroyWindowIfAny() {
    if (!m_hWnd) return;
    HWND h = m_hWnd;
    // The member is cleared first, so messages sent during destruction find the control without a
    // window and a nested call returns at once.
    m_hWnd = nullptr;
    DestroyWindow(h);
}

// Finds the control through the pointer kept in the window's user data and lets it paint;
// everything else gets default handling. The control must outlive the window, as the pointer holds
// no reference.
LRESULT CALLBACK COleControl::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // WM_NCCREATE carries the last argument of CreateWindowExA. Before this the user data is
        // zero, so control is null for any earlier message.
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    COleControl* control = reinterpret_cast<COleControl*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (message == WM_PAINT && control) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT. OnDraw gets the whole client area as bounds and ps.rcPaint as the part that
        // needs drawing.
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT client;
        GetClientRect(hWnd, &client);
        CDC dc(hdc);
        control->OnDraw(&dc, CRect(client.left, client.top, client.right, client.bottom),
                        CRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
        EndPaint(hWnd, &ps);
        return 0;
    }
    // The last message of the window's life: the pointer is removed so that nothing can reach the
    // control through this window afterwards.
    if (message == WM_NCDESTROY) SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

void COleControl::InvalidateView() {
    // Both kinds of viewer are told: the control's own window is repainted, and a container that
    // draws the control through IViewObject2 gets a view change. An inactive control has only the
    // second.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_pViewAdviseSink) m_pViewAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

// A control active in place asks its site for the new rectangle.
void COleControl::OnSizeChanged() {
    // Without an in-place site there is no rectangle to negotiate; the stored size is used later
    // by GetExtent.
    if (!m_pInPlaceSite) return;
    RECT r = m_rcPos;
    // The top-left corner stays and the far edges follow the size: left 10 and m_cx 100 give right
    // 110.
    r.right = r.left + m_cx;
    r.bottom = r.top + m_cy;
    m_rcPos = r;
    m_pInPlaceSite->OnPosRectChange(&r);
    if (m_hWnd) MoveWindow(m_hWnd, r.left, r.top, m_cx, m_cy, TRUE);
}

// IOleControl: no mnemonics, no ambient property matters.

HRESULT STDMETHODCALLTYPE COleControl::GetControlInfo(CONTROLINFO* pCI) {
    if (!pCI) return E_POINTER;
    // The caller states the size of its structure in cb; a smaller one has no room for the fields
    // set below.
    if (pCI->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::OnMnemonic(MSG*) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT STDMETHODCALLTYPE COleControl::FreezeEvents(BOOL) { return S_OK; }

// IViewObject2.

HRESULT STDMETHODCALLTYPE COleControl::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                                            LPCRECTL lprcBounds, LPCRECTL,
                                            BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    // Draws into the caller's device context, so neither a window nor activation is needed. Only
    // the content aspect exists.
    if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!hdcDraw || !lprcBounds) return E_INVALIDARG;
    CDC dc(hdcDraw);
    const CRect bounds(lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom);
    // The bounds are passed as the invalid rectangle too, so the whole control is drawn.
    OnDraw(&dc, bounds, bounds);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                                   LOGPALETTE** ppColorSet) {
    if (!ppColorSet) return E_POINTER;
    *ppColorSet = nullptr;
    // S_FALSE with a null palette says that the control has no colour set to offer.
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE COleControl::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE COleControl::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE COleControl::SetAdvise(DWORD, DWORD advf, IAdviseSink* pAdvSink) {
    // One sink at most: a new one replaces the old and null ends the connection. The new sink is
    // referenced first in case it is the one already held.
    if (pAdvSink) pAdvSink->AddRef();
    if (m_pViewAdviseSink) m_pViewAdviseSink->Release();
    m_pViewAdviseSink = pAdvSink;
    m_viewAdviseFlags = advf;
    // ADVF_PRIMEFIRST asks for one notice at once, before anything has changed.
    if (pAdvSink && (advf & ADVF_PRIMEFIRST)) pAdvSink->OnViewChange(DVASPECT_CONTENT, -1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) {
    if (pAspects) *pAspects = DVASPECT_CONTENT;
    if (pAdvf) *pAdvf = m_viewAdviseFlags;
    // Each output is optional; a sink that is handed out carries a reference for the caller.
    if (ppAdvSink) {
        *ppAdvSink = m_pViewAdviseSink;
        if (m_pViewAdviseSink) m_pViewAdviseSink->AddRef();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) {
    return GetExtent(dwDrawAspect, lpsizel);
}

// IPersistStreamInit and IPersistPropertyBag.

void COleControl::SaveStateTo(CPropertyBag& bag, BOOL fClearDirty) {
    // The flag is put back after SaveState unless the caller wants it cleared, so GetSizeMax and
    // the property bag Load can collect the state without changing what IsDirty reports.
    const BOOL modified = m_bModified;
    SaveState(bag);
    if (!fClearDirty) m_bModified = modified;
}

HRESULT STDMETHODCALLTYPE COleControl::IsDirty() { return m_bModified ? S_OK : S_FALSE; }

HRESULT STDMETHODCALLTYPE COleControl::Load(LPSTREAM pStm) {
    if (!pStm) return E_POINTER;
    DWORD header[2];
    // The tag and the count are checked before any entry is read, so a foreign stream is refused
    // after its first 8 bytes.
    if (!ReadAll(pStm, header, sizeof header) || header[0] != kStreamTag || header[1] > kMaxStreamEntries)
        return E_FAIL;
    CPropertyBag bag;
    for (DWORD i = 0; i < header[1]; ++i) {
        BYTE length = 0;
        char name[256];
        LONG value = 0;
        // The length is one byte, so at most 255, and always fits in name. The name is not
        // terminated, which is why the string below is built with an explicit length.
        if (!ReadAll(pStm, &length, 1) || length == 0 || !ReadAll(pStm, name, length) ||
            !ReadAll(pStm, &value, sizeof value))
            return E_FAIL;
        bag[std::string(name, length)] = value;
    }
    // Reached only when all entries were read, so a truncated stream fails without changing the
    // control's state.
    LoadState(bag);
    m_bModified = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::Save(LPSTREAM pStm, BOOL fClearDirty) {
    if (!pStm) return E_POINTER;
    CPropertyBag bag;
    SaveStateTo(bag, fClearDirty);
    // Written in memory order, which is little-endian on Windows as the stream form requires.
    const DWORD header[2] = {kStreamTag, static_cast<DWORD>(bag.size())};
    if (!WriteAll(pStm, header, sizeof header)) return STG_E_WRITEFAULT;
    for (const auto& entry : bag) {
        const BYTE length = static_cast<BYTE>(entry.first.size());
        // The name's real size is tested before its length byte is written, since a length cut to
        // a byte would misplace everything after it. An empty name is refused because Load rejects
        // a zero length.
        if (entry.first.empty() || entry.first.size() > 255 || !WriteAll(pStm, &length, 1) ||
            !WriteAll(pStm, entry.first.data(), length) || !WriteAll(pStm, &entry.second, sizeof entry.second))
            return STG_E_WRITEFAULT;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::GetSizeMax(ULARGE_INTEGER* pCbSize) {
    if (!pCbSize) return E_POINTER;
    CPropertyBag bag;
    SaveStateTo(bag, FALSE);
    // Counts what Save writes: 8 bytes of header, then for each entry a length byte, the name and
    // 4 bytes of value. One entry with a 5-character name gives 8 + 1 + 5 + 4 = 18.
    ULONGLONG bytes = 2 * sizeof(DWORD);
    for (const auto& entry : bag) bytes += 1 + entry.first.size() + sizeof(LONG);
    pCbSize->QuadPart = bytes;
    return S_OK;
}

// The names are those DoPropExchange saves; a name the bag lacks keeps its default.
HRESULT STDMETHODCALLTYPE COleControl::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) {
    if (!pPropBag) return E_POINTER;
    CPropertyBag names, bag;
    // The current state is saved just to learn the names to ask for; its values are not used, and
    // the modified flag stays as it was.
    SaveStateTo(names, FALSE);
    for (const auto& entry : names) {
        BSTR name = AnsiToBstr(entry.first);
        if (!name) return E_OUTOFMEMORY;
        VARIANT v;
        VariantInit(&v);
        // The type set before Read tells the bag which type is wanted.
        v.vt = VT_I4;
        // The bag may still answer with another type, so the value is converted in place: text
        // "42" becomes 42. A value that does not convert is skipped like one that is absent.
        if (SUCCEEDED(pPropBag->Read(name, &v, pErrorLog)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4)))
            bag[entry.first] = v.lVal;
        // Runs on both paths: after a failed conversion v may still own a string from the bag.
        VariantClear(&v);
        SysFreeString(name);
    }
    LoadState(bag);
    m_bModified = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL) {
    if (!pPropBag) return E_POINTER;
    CPropertyBag bag;
    SaveStateTo(bag, fClearDirty);
    for (const auto& entry : bag) {
        BSTR name = AnsiToBstr(entry.first);
        if (!name) return E_OUTOFMEMORY;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = entry.second;
        const HRESULT hr = pPropBag->Write(name, &v);
        SysFreeString(name);
        // The first failure ends the save; entries written before it stay in the caller's bag.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// IProvideClassInfo2.

HRESULT STDMETHODCALLTYPE COleControl::GetClassInfo(ITypeInfo** ppTI) {
    if (!ppTI) return E_POINTER;
    *ppTI = nullptr;
    CLSID clsid;
    ITypeLib* lib = nullptr;
    HRESULT hr = GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = GetTypeLib(LOCALE_NEUTRAL, &lib);
    if (FAILED(hr)) return hr;
    // The type library is searched for the control's own class ID. The library is released
    // whatever the result, and a type found belongs to the caller.
    hr = lib->GetTypeInfoOfGuid(clsid, ppTI);
    lib->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE COleControl::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
    if (!pGUID) return E_POINTER;
    // Only the default event interface can be asked for, and a control without events has none to
    // give.
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID || !m_piidEvents) return E_INVALIDARG;
    *pGUID = *m_piidEvents;
    return S_OK;
}

// IConnectionPointContainer.

HRESULT STDMETHODCALLTYPE COleControl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    // A control without events still gets an enumerator, an empty one, instead of an error.
    if (!ppEnum) return E_POINTER;
    *ppEnum = new (std::nothrow) CEnumConnectionPoints(m_piidEvents ? &m_xEventConnectionPoint : nullptr);
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    // The one connection point is that of the event interface; any other interface, or a control
    // without events, has no connection.
    if (!m_piidEvents || riid != *m_piidEvents) return CONNECT_E_NOCONNECTION;
    *ppCP = &m_xEventConnectionPoint;
    m_xEventConnectionPoint.AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IConnectionPoint ? static_cast<IConnectionPoint*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::GetConnectionInterface(IID* pIID) {
    // FindConnectionPoint and EnumConnectionPoints hand out this point only when m_piidEvents is
    // set, so the pointer read below is not null.
    if (!pIID) return E_POINTER;
    *pIID = *m_control.m_piidEvents;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::GetConnectionPointContainer(
    IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    *ppCPC = static_cast<IConnectionPointContainer*>(&m_control);
    AddRef();
    return S_OK;
}

// A sink must answer to the event interface or to IDispatch; the control never calls it.
HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pUnkSink || !pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    IUnknown* sink = nullptr;
    // IDispatch is tried only when the sink does not know the event interface. Whichever query
    // succeeds leaves a reference in sink, which m_sinks then owns.
    if (FAILED(pUnkSink->QueryInterface(*m_control.m_piidEvents, reinterpret_cast<void**>(&sink))) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
        return CONNECT_E_CANNOTCONNECT;
    try {
        // Growing the list can throw, and an exception must not cross a COM call; the reference
        // just obtained is given back instead.
        m_sinks.push_back(sink);
    } catch (const std::bad_alloc&) {
        sink->Release();
        return E_OUTOFMEMORY;
    }
    *pdwCookie = static_cast<DWORD>(m_sinks.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::Unadvise(DWORD dwCookie) {
    // A cookie is the sink's index plus one, which keeps 0 free to mean no connection. A slot
    // already emptied is refused, so a second Unadvise with the same cookie fails.
    if (dwCookie == 0 || dwCookie > m_sinks.size() || !m_sinks[dwCookie - 1]) return CONNECT_E_NOCONNECTION;
    m_sinks[dwCookie - 1]->Release();
    // The slot is emptied but not removed, so other cookies stay valid: with cookies 1, 2 and 3,
    // Unadvise(2) leaves 3 in place and the next Advise gives 4.
    m_sinks[dwCookie - 1] = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleControl::XEventConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

void COleControl::XEventConnectionPoint::ReleaseSinks() {
    // Skips the slots that Unadvise has emptied and nulls the others, so no sink is released
    // twice. The list keeps its length, and the old cookies are then refused by Unadvise.
    for (IUnknown*& sink : m_sinks)
        if (sink) {
            sink->Release();
            sink = nullptr;
        }
}
