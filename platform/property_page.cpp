#include "platform/property_page.h"

#include "platform/module.h"

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption) : CDialog(idDlg) {
    LoadResourceString(AfxGetResourceHandle(), idCaption, &m_caption);
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage() { AfxOleUnlockApp(); }
