#include "control/vistrel_ctrl.h"

#include <new>

#include "control/vistrel_guids.h"
#include "control/vistrel_resources.h"
#include "platform/dialog.h"
#include "platform/registration.h"

namespace {

constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
static_assert(kMiscStatus == 0x20191, "misc status");

constexpr DWORD kControlVersion = 0x00010000;  // 1.0
constexpr int kPictureSize = 28;

}  // namespace

const CRuntimeClass CVistrelCtrl::classCVistrelCtrl = {"CVistrelCtrl", &CVistrelCtrl::CreateObject};

CCmdTarget* CVistrelCtrl::CreateObject() {
    try {
        return new CVistrelCtrl;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CVistrelCtrl::CVistrelCtrl() { InitializeIIDs(&IID_DVistrel, &IID_DVistrelEvents); }

CVistrelCtrl::~CVistrelCtrl() {
    if (m_memArray) SafeArrayUnaccessData(m_memArray);
}

BOOL CVistrelCtrl::CVistrelCtrlFactory::UpdateRegistry(BOOL bRegister) {
    if (bRegister)
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_VISTREL, IDB_VISTREL,
                                          afxRegApartmentThreading, kMiscStatus, LIBID_VISTRELLib, kTypeLibMajor,
                                          kTypeLibMinor);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
}

HRESULT STDMETHODCALLTYPE CVistrelCtrl::GetClassID(LPCLSID pClsid) {
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_Vistrel;
    return S_OK;
}

// The library exists in English only, so a caller of another locale (the user's default
// one included) gets it rather than none.
HRESULT CVistrelCtrl::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) {
    const HRESULT hr = LoadRegTypeLib(LIBID_VISTRELLib, kTypeLibMajor, kTypeLibMinor, lcid, ppTypeLib);
    if (hr != TYPE_E_LIBNOTREGISTERED || lcid == kTypeLibLocale) return hr;
    return LoadRegTypeLib(LIBID_VISTRELLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale, ppTypeLib);
}

UINT CVistrelCtrl::GetUserTypeNameID() { return IDS_VISTREL; }

DWORD CVistrelCtrl::GetMiscStatus() { return kMiscStatus; }

#ifdef _WIN32
const OleVerbEntry* CVistrelCtrl::GetVerbMap(ULONG& count) {
    static constexpr OleVerbEntry kVerbs[] = {kOleVerbProperties};
    count = 1;
    return kVerbs;
}
#endif

// Only the version and the framework's own state are saved: no property of the control
// is, so every instance starts from the constructor's defaults.
void CVistrelCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kControlVersion, TRUE);
    COleControl::DoPropExchange(pPX);
}

// The control shows a fixed picture of 28 x 28 pixels; at any other size it resizes itself
// and leaves the drawing to the repaint that follows.
void CVistrelCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) {
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    if (cx != kPictureSize || cy != kPictureSize) {
        SetControlSize(kPictureSize, kPictureSize);
        return;
    }
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(IDB_VISTREL_PICTURE)) return;
    CPictureHolder picture;
    picture.CreateFromBitmap(&bitmap, nullptr, FALSE);
    picture.Render(pdc, rcBounds, rcBounds);
    bitmap.DeleteObject();
}

void CVistrelCtrl::AboutBox() {
    CDialog dlgAbout(IDD_ABOUTBOX_VISTREL);
    dlgAbout.DoModal();
}

int CVistrelCtrl::SelectedArea() const {
    const uint32_t a = static_cast<uint32_t>(Settings.SelectArea);
    return a < static_cast<uint32_t>(vistrel::kAreaCount) ? static_cast<int>(a) : 0;
}

void CVistrelCtrl::Changed() {
    InvalidateControl();
    SetModifiedFlag();
}
