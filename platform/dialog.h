// Modal dialogs from the module's templates. On Windows they are the system's dialog boxes;
// the stand-in has no display, and a dialog hook stands for the user, sees the open dialog
// and ends it.
#pragma once
#include <functional>

#include "platform/resources.h"

class CWnd;

#ifndef _WIN32
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
#endif

class CDialog {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog() = default;

    // Shows the dialog and returns once it is closed, with the code EndDialog was given
    // (IDCANCEL when it was closed otherwise: its close box, or a hook that returned without
    // ending it); -1 when the template is missing, no hook is installed or no dialog can be
    // shown.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    CWnd* GetParent() const { return m_pParentWnd; }
    bool IsOpen() const { return m_open; }
#ifndef _WIN32
    const DialogResource* GetTemplate() const;  // null when the module has no such template
#endif

private:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_open = false;
#ifdef _WIN32
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = nullptr;
#else
    bool m_ended = false;
    INT_PTR m_nModalResult = -1;
#endif
};

#ifndef _WIN32
// Installs the function that plays the user for every modal dialog (empty: none). Safe to
// call while controls run on other threads: a dialog already open keeps the hook it opened with.
void AfxSetDialogHook(std::function<void(CDialog&)> hook);
#endif
