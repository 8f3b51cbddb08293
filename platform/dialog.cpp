#include "platform/dialog.h"

#include "platform/module.h"

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

const DialogResource* CDialog::GetTemplate() const {
    return FindDialogResource(AfxGetResourceHandle(), m_nIDTemplate);
}

INT_PTR CDialog::DoModal() {
    const std::function<void(CDialog&)>& hook = AfxGetModuleState()->m_dialogHook;
    if (!GetTemplate() || !hook) return -1;
    m_open = true;
    m_ended = false;
    hook(*this);
    m_open = false;
    return m_ended ? m_nModalResult : IDCANCEL;
}

void CDialog::EndDialog(int nResult) {
    if (!m_open) return;
    m_nModalResult = nResult;
    m_ended = true;
}

void AfxSetDialogHook(std::function<void(CDialog&)> hook) { AfxGetModuleState()->m_dialogHook = std::move(hook); }
