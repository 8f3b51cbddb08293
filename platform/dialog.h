// Modal dialogs from the module's templates. There is no display here: a dialog hook stands
// for the user, sees the open dialog and ends it.
#pragma once
#include <functional>

#include "platform/resources.h"

class CWnd;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class CDialog {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog() = default;

    // Shows the dialog and returns once it is closed, with the code EndDialog was given
    // (IDCANCEL when the hook returned without ending it, as if its close box were used);
    // -1 when the template is missing or no hook is installed.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    const DialogResource* GetTemplate() const;  // null when the module has no such template
    CWnd* GetParent() const { return m_pParentWnd; }
    bool IsOpen() const { return m_open; }

private:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_open = false;
    bool m_ended = false;
    INT_PTR m_nModalResult = -1;
};

// Installs the function that plays the user for every modal dialog (empty: none).
void AfxSetDialogHook(std::function<void(CDialog&)> hook);
