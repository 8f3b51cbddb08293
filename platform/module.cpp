/*
 * Keeps one state object that the functions here read and change: the instance handle, the count
 * of live objects, the current registry and one cached type library. Objects raise the count when
 * built and lower it when destroyed, and the module may unload at zero. The count and the registry
 * pointer are atomics, while the library pointer and its locale change together under a spin lock.
 */
#include "platform/module.h"

#include <climits>
#include <cstring>

#include "platform/ole_control.h"
#include "platform/typelib.h"

#ifndef _WIN32
#include <unistd.h>
#endif

AFX_MODULE_STATE* AfxGetModuleState() {
    static AFX_MODULE_STATE state;
    return &state;
}

#ifndef _WIN32
HINSTANCE AfxGetInstanceHandle() { return &AfxGetModuleState()->m_instance; }
#endif

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

void AfxOleLockApp() { AfxGetModuleState()->m_nObjectCount.fetch_add(1, std::memory_order_relaxed); }

// An unlock without a lock leaves the count at zero.
void AfxOleUnlockApp() {
    std::atomic<LONG>& count = AfxGetModuleState()->m_nObjectCount;
    LONG n = count.load(std::memory_order_relaxed);
    // A failed exchange reloads n, so the zero test runs again on the fresh count: two unlocks
    // racing at 1 leave 0, not -1.
    while (n > 0 && !count.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

bool AfxOleCanExitApp() { return AfxGetModuleState()->m_nObjectCount.load(std::memory_order_acquire) == 0; }

CRegistry* AfxGetRegistry() { return AfxGetModuleState()->m_registry.load(std::memory_order_acquire); }

CRegistry* AfxSetRegistry(CRegistry* registry) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // Null is replaced here, so the stored pointer is never null.
    return state->m_registry.exchange(registry ? registry : &state->m_ownRegistry, std::memory_order_acq_rel);
}

#ifndef _WIN32
DWORD GetModuleFileName(HINSTANCE, LPSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) return 0;
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts long paths silently, so a full buffer counts as
    // failure; a 10-character path needs nSize of at least 11.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path || static_cast<DWORD>(n) >= nSize) return 0;
    std::memcpy(lpFilename, path, static_cast<size_t>(n));
    lpFilename[n] = 0;
    return static_cast<DWORD>(n);
}
#endif

std::string AfxGetModuleFileName() {
    char path[PATH_MAX];
    return GetModuleFileName(AfxGetInstanceHandle(), path, sizeof path) ? std::string(path) : std::string();
}

bool CTypeLibCache::Lookup(LCID lcid, ITypeLib** pptlib) {
    const Hold hold(m_lock);
    if (!m_ptlib || m_lcid != lcid) return false;
    // The reference is taken under the lock, or another thread's Cache could release the library
    // first.
    m_ptlib->AddRef();
    *pptlib = m_ptlib;
    return true;
}

void CTypeLibCache::Cache(LCID lcid, ITypeLib* ptlib) {
    if (ptlib) ptlib->AddRef();
    ITypeLib* previous = nullptr;
    {
        const Hold hold(m_lock);
        previous = m_ptlib;
        m_ptlib = ptlib;
        m_lcid = lcid;
    }
    // Released outside the lock, since a final Release can run lengthy code while other threads
    // spin.
    if (previous) previous->Release();
}

void CTypeLibCache::Unlock() { Cache(0, nullptr); }

#ifdef _WIN32
COleControlModule::COleControlModule(const ResourceTable&) {}

COleControlModule::~COleControlModule() {
    AfxGetModuleState()->m_typeLibCache.Unlock();
    AfxUnregisterControlWindowClass();
}
#else
COleControlModule::COleControlModule(const ResourceTable& resources) {
    AfxGetModuleState()->m_instance.Resources = &resources;
}

COleControlModule::~COleControlModule() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_typeLibCache.Unlock();
    state->m_instance.Resources = nullptr;
}
#endif
