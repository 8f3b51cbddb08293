// The property page as an IPropertyPage on Windows.
#include <cstring>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/module.h"
#include "platform/property_page.h"

namespace {

// The size in dialog units of a dialog template of the module (DIALOG or DIALOGEX).
bool TemplateSize(UINT id, SIZE* size) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* t = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD bytes = found ? SizeofResource(module, found) : 0;
    if (!t) return false;
    WORD version, signature;
    std::memcpy(&version, t, 2);
    std::memcpy(&signature, t + 2, 2);
    // DLGTEMPLATEEX has cx, cy at bytes 22 and 24; DLGTEMPLATE at bytes 14 and 16.
    const size_t at = version == 1 && signature == 0xFFFF ? 22 : 14;
    // The two shorts end at at + 4, so an extended template needs at least 26 bytes and a plain
    // one 18. On failure *size is left unset.
    if (bytes < at + 4) return false;
    short cx, cy;
    std::memcpy(&cx, t + at, 2);
    std::memcpy(&cy, t + at + 2, 2);
    size->cx = cx;
    size->cy = cy;
    return true;
}

// Copies the text into COM task memory, which the receiver frees with CoTaskMemFree. Null means
// that the conversion or the allocation failed.
LPOLESTR TaskString(const std::string& text) {
    BSTR wide = AnsiToBstr(text);
    const UINT n = SysStringLen(wide);
    LPOLESTR out = wide ? static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR))) : nullptr;
    // n leaves out the terminator that follows a BSTR's characters, so n + 1 copies it too: "Page"
    // has n = 4 and takes 10 bytes.
    if (out) std::memcpy(out, wide, (n + 1) * sizeof(OLECHAR));
    SysFreeString(wide);
    return out;
}

}  // namespace

void* COlePropertyPage::GetInterface(REFIID riid) {
    if (riid == IID_IPropertyPage) return static_cast<IPropertyPage*>(this);
    return CCmdTarget::GetInterface(riid);
}

HRESULT STDMETHODCALLTYPE COlePropertyPage::SetPageSite(IPropertyPageSite* pPageSite) {
    // The new site gains its reference before the old one loses its own, so passing the current
    // site again can't destroy it. Null just drops the held site.
    if (pPageSite) pPageSite->AddRef();
    if (m_pPageSite) m_pPageSite->Release();
    m_pPageSite = pPageSite;
    return S_OK;
}

// TRUE lets the dialog manager set the initial focus; FALSE leaves other messages to its default
// handling.
INT_PTR CALLBACK COlePropertyPage::PageProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A second call without Deactivate between fails, as it would overwrite the handle of the live
// window.
HRESULT STDMETHODCALLTYPE COlePropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL) {
    if (!pRect) return E_POINTER;
    if (m_hPage) return E_UNEXPECTED;
    m_hPage = CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(GetTemplateID()), hWndParent, &PageProc, 0);
    if (!m_hPage) return E_FAIL;
    // Move needs m_hPage, so it comes after creation. The caller's rectangle replaces the
    // template's size.
    return Move(pRect);
}

HRESULT STDMETHODCALLTYPE COlePropertyPage::Deactivate() {
    if (m_hPage) DestroyWindow(m_hPage);
    // Clearing the handle lets Activate run again and makes a repeated Deactivate harmless.
    m_hPage = nullptr;
    return S_OK;
}

// The size is the template's, in pixels of the system's dialog font.
HRESULT STDMETHODCALLTYPE COlePropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
    if (!pPageInfo) return E_POINTER;
    SIZE units;
    if (!TemplateSize(GetTemplateID(), &units)) return E_FAIL;
    const LONG base = GetDialogBaseUnits();
    // Zeroing leaves the doc string and help file pointers null, so the caller finds nothing there
    // to free.
    std::memset(pPageInfo, 0, sizeof *pPageInfo);
    pPageInfo->cb = sizeof *pPageInfo;
    pPageInfo->pszTitle = TaskString(m_caption);
    if (!pPageInfo->pszTitle) return E_OUTOFMEMORY;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 8 by 16, 200 by 100 units give 400 by 200 pixels.
    pPageInfo->size.cx = MulDiv(units.cx, LOWORD(base), 4);
    pPageInfo->size.cy = MulDiv(units.cy, HIWORD(base), 8);
    return S_OK;
}

// No control of the page shows a property, so the objects are not kept.
HRESULT STDMETHODCALLTYPE COlePropertyPage::SetObjects(ULONG cObjects, IUnknown** ppUnk) {
    return cObjects > 0 && !ppUnk ? E_POINTER : S_OK;
}

HRESULT STDMETHODCALLTYPE COlePropertyPage::Show(UINT nCmdShow) {
    if (!m_hPage) return E_UNEXPECTED;
    ShowWindow(m_hPage, static_cast<int>(nCmdShow));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COlePropertyPage::Move(LPCRECT pRect) {
    if (!pRect) return E_POINTER;
    if (!m_hPage) return E_UNEXPECTED;
    // MoveWindow takes a width and height, not edges: left 10 and right 210 give 200.
    MoveWindow(m_hPage, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

// S_FALSE means that there are no changes to apply, which fits Apply doing nothing.
HRESULT STDMETHODCALLTYPE COlePropertyPage::IsPageDirty() { return S_FALSE; }

HRESULT STDMETHODCALLTYPE COlePropertyPage::Apply() { return S_OK; }

HRESULT STDMETHODCALLTYPE COlePropertyPage::Help(LPCOLESTR) { return E_NOTIMPL; }

// S_FALSE reports the message as not handled here.
HRESULT STDMETHODCALLTYPE COlePropertyPage::TranslateAccelerator(MSG*) { return S_FALSE; }
