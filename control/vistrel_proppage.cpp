/*
 * Supplies the property page class: the runtime class leads to CreateObject, which makes a page
 * from its dialog template and caption, and the nested factory adds or removes its registration.
 */
#include "control/vistrel_proppage.h"

#include <new>

#include "control/vistrel_guids.h"
#include "control/vistrel_resources.h"
#include "platform/module.h"
#include "platform/registration.h"

const CRuntimeClass CVistrelPropPage::classCVistrelPropPage = {"CVistrelPropPage", &CVistrelPropPage::CreateObject};

// Turns a failed allocation into null, so std::bad_alloc does not escape into the code that called
// through the runtime class.
CCmdTarget* CVistrelPropPage::CreateObject() {
    try {
        return new CVistrelPropPage;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CVistrelPropPage::CVistrelPropPage() : COlePropertyPage(IDD_PROPPAGE_VISTREL, IDS_VISTREL_PPG_CAPTION) {}

HRESULT CVistrelPropPage::GetClassID(LPCLSID pClsid) {
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_VistrelPropPage;
    return S_OK;
}

BOOL CVistrelPropPage::CVistrelPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, IDS_VISTREL_PPG, m_lpszProgID);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
}
