/*
 * Builds a page from its dialog and caption ids and holds a module lock for its lifetime.
 */
#include "platform/property_page.h"

#include "platform/module.h"

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption) : CDialog(idDlg) {
    LoadResourceString(AfxGetResourceHandle(), idCaption, &m_caption);
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage() {
#ifdef _WIN32
    Deactivate();
    SetPageSite(nullptr);
#endif
    AfxOleUnlockApp();
}
