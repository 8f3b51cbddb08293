// IUnknown and the framework's reference-counted object base.
#pragma once
#include <atomic>

#include "platform/guid.h"

#ifndef _WIN32
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// The task allocator that COM callers free returned memory blocks with.
void* CoTaskMemAlloc(size_t cb);
void CoTaskMemFree(void* pv);
#endif

class CCmdTarget;

// What the framework knows of a class: its name and how to create an object of it.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();  // null object when memory is lacking
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

// The base of every framework object handed out through COM: one reference count, starting
// at 1 for the creator, and QueryInterface over the interfaces a class names in
// GetInterface. The count is atomic (the interlocked count of a COM object): a class factory
// is one object that every thread of a host creates its controls through. A class with more
// interfaces than IUnknown implements the three IUnknown methods once, forwarding to the
// Internal functions.
class CCmdTarget : public IUnknown {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        return InternalQueryInterface(riid, ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return InternalRelease(); }

    HRESULT InternalQueryInterface(REFIID riid, void** ppvObject);
    ULONG InternalAddRef() { return m_dwRef.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG InternalRelease();

    virtual const CRuntimeClass* GetRuntimeClass() const;

protected:
    // The interface pointer of this object for riid, or null. The base knows IUnknown.
    virtual void* GetInterface(REFIID riid);
    // Runs when the last reference goes; deletes the object.
    virtual void OnFinalRelease() { delete this; }

private:
    std::atomic<ULONG> m_dwRef{1};
};
