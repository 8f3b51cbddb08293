#include "platform/property_page.h"

#include "platform/module.h"

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption) : CDialog(idDlg) {
    const char* caption = FindStringResource(AfxGetResourceHandle(), idCaption);
    if (caption) m_caption = caption;
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage() { AfxOleUnlockApp(); }
