#include "platform/unknown.h"

#include <cstdlib>

#ifndef _WIN32
void* CoTaskMemAlloc(size_t cb) { return std::malloc(cb); }

void CoTaskMemFree(void* pv) { std::free(pv); }
#endif

HRESULT CCmdTarget::InternalQueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = GetInterface(riid);
    if (!*ppvObject) return E_NOINTERFACE;
    InternalAddRef();
    return S_OK;
}

ULONG CCmdTarget::InternalRelease() {
    if (m_dwRef == 0) return 0;
    const ULONG left = --m_dwRef;
    if (left == 0) OnFinalRelease();
    return left;
}

void* CCmdTarget::GetInterface(REFIID riid) {
    return riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const {
    static constexpr CRuntimeClass kClass = {"CCmdTarget", nullptr};
    return &kClass;
}
