// The module on Windows: its instance handle and its string resources.
#include "platform/codepage.h"
#include "platform/module.h"

// The module holding this code: GetModuleHandleEx by an address inside it gives the DLL
// when the control is built as one, the program when it is linked into one.
HINSTANCE AfxGetInstanceHandle() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&AfxGetInstanceHandle), &module);
    return module;
}

bool LoadResourceString(HINSTANCE hInstance, UINT id, std::string* text) {
    // With no buffer LoadStringW gives a read-only pointer to the resource text itself.
    const WCHAR* s = nullptr;
    const int n = LoadStringW(hInstance, id, reinterpret_cast<LPWSTR>(&s), 0);
    return n > 0 && s && OleTextToAnsi(s, static_cast<UINT>(n), text);
}
