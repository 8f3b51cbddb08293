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
    // A release past zero is ignored; the one that takes the count to zero frees the object,
    // after every other thread's last use of it (acquire-release).
    ULONG count = m_dwRef.load(std::memory_order_relaxed);
    do {
        if (count == 0) return 0;
    } while (!m_dwRef.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    if (count == 1) OnFinalRelease();
    return count - 1;
}

void* CCmdTarget::GetInterface(REFIID riid) {
    return riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const {
    static constexpr CRuntimeClass kClass = {"CCmdTarget", nullptr};
    return &kClass;
}
