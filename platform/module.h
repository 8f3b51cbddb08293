// The module: its instance handle and resources, its class factories, the count of live
// objects and locks that decides whether it can be unloaded, the registry its
// self-registration writes, and its type-library cache.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/guid.h"
#include "platform/registry.h"
#include "platform/resources.h"

class COleObjectFactory;
class CDialog;
struct ITypeLib;

// Holds the type library last loaded for a locale; controls on several threads share it.
class CTypeLibCache {
public:
    CTypeLibCache() = default;
    CTypeLibCache(const CTypeLibCache&) = delete;
    CTypeLibCache& operator=(const CTypeLibCache&) = delete;
    ~CTypeLibCache() { Unlock(); }
    // The cached library for the locale, with a reference added.
    bool Lookup(LCID lcid, ITypeLib** pptlib);
    // Keeps a reference to the library for the locale.
    void Cache(LCID lcid, ITypeLib* ptlib);
    void Unlock();

private:
    // A spin lock (the mingw-w64 runtime of the Windows build has no std::mutex); it is held
    // only to swap a pointer.
    class Hold {
    public:
        explicit Hold(std::atomic_flag& f) : m_f(f) {
            while (m_f.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Hold() { m_f.clear(std::memory_order_release); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::atomic_flag& m_f;
    };
    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
    ITypeLib* m_ptlib = nullptr;
    LCID m_lcid = 0;
};

struct AFX_MODULE_STATE {
#ifndef _WIN32
    ModuleInstance m_instance{nullptr};
    std::mutex m_dialogHookLock;  // AfxSetDialogHook may run while controls show dialogs
    std::function<void(CDialog&)> m_dialogHook;
#endif
    COleObjectFactory* m_factoryList = nullptr;
    std::atomic<LONG> m_nObjectCount{0};  // live objects and server locks, of every thread
    CTypeLibCache m_typeLibCache;
    CRegistry m_ownRegistry;  // used until AfxSetRegistry names another
    std::atomic<CRegistry*> m_registry{&m_ownRegistry};
};

AFX_MODULE_STATE* AfxGetModuleState();
// The module the control code is linked into: on Windows the DLL or program that holds it.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

void AfxOleLockApp();
void AfxOleUnlockApp();
bool AfxOleCanExitApp();

CRegistry* AfxGetRegistry();
// Makes self-registration and type-library look-ups use `registry` (null: the module's own
// registry, the system's on Windows, in memory in the stand-in); returns the one used before.
// Safe to call while controls run on other threads: each look-up uses the registry named
// when it starts, which must stay alive as long as a look-up may still use it.
CRegistry* AfxSetRegistry(CRegistry* registry);

#ifndef _WIN32
// The module's file: the executable the control is linked into. Returns the characters
// copied without the terminating 0, or 0 when the name does not fit or cannot be read.
DWORD GetModuleFileName(HINSTANCE hModule, LPSTR lpFilename, DWORD nSize);
#endif
std::string AfxGetModuleFileName();

// The module object: one static instance per module. It holds the module's resource table
// in the stand-in; on Windows the module carries its resources itself, compiled from its
// resource script, and the table is not used.
class COleControlModule {
public:
    explicit COleControlModule(const ResourceTable& resources);
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;
    virtual ~COleControlModule();
};
