/*
 * Runs modal dialogs without a display. DoModal looks up the template, takes the hook from the
 * module state and calls it synchronously with the dialog; EndDialog, called from within the hook,
 * stores the result that DoModal returns.
 */
#include "platform/dialog.h"

#include "platform/module.h"

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

const DialogResource* CDialog::GetTemplate() const {
    return FindDialogResource(AfxGetResourceHandle(), m_nIDTemplate);
}

INT_PTR CDialog::DoModal() {
    // The hook as it is when the dialog opens; a hook set meanwhile serves the next dialog.
    std::function<void(CDialog&)> hook;
    {
        // The lock covers just the copy, so the hook runs unlocked and may itself install another
        // hook.
        AFX_MODULE_STATE* state = AfxGetModuleState();
        const std::lock_guard<std::mutex> lock(state->m_dialogHookLock);
        hook = state->m_dialogHook;
    }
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

void AfxSetDialogHook(std::function<void(CDialog&)> hook) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    const std::lock_guard<std::mutex> lock(state->m_dialogHookLock);
    state->m_dialogHook = std::move(hook);
}
