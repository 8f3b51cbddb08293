// COlePropertyPage: a property page object, made from a child dialog template and a
// caption string of the module. On Windows it is the IPropertyPage a property frame shows.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "platform/unknown.h"

class COlePropertyPage : public CCmdTarget,
                         public CDialog
#ifdef _WIN32
    ,
                         public IPropertyPage
#endif
{
public:
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    const std::string& GetCaption() const { return m_caption; }
    virtual HRESULT GetClassID(LPCLSID pClsid) = 0;

#ifdef _WIN32
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return InternalQueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return InternalRelease(); }

    // IPropertyPage: the page is the dialog, made a child of the frame's window while active.
    // It binds no control to a property, so it is never dirty and applying changes nothing.
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* pPageSite) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG cObjects, IUnknown** ppUnk) override;
    HRESULT STDMETHODCALLTYPE Show(UINT nCmdShow) override;
    HRESULT STDMETHODCALLTYPE Move(LPCRECT pRect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR pszHelpDir) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* pMsg) override;

protected:
    void* GetInterface(REFIID riid) override;
#endif

private:
    std::string m_caption;
#ifdef _WIN32
    static INT_PTR CALLBACK PageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    IPropertyPageSite* m_pPageSite = nullptr;
    HWND m_hPage = nullptr;
#endif
};
