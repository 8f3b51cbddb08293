// Class factories: one static COleObjectFactory per creatable class of the module, kept in
// the module's factory list, handing out objects through IClassFactory.
#pragma once
#include "platform/unknown.h"

#ifndef _WIN32
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};
#endif

class COleObjectFactory : public CCmdTarget, public IClassFactory {
public:
    // Joins the module's factory list; the factory lives as long as the module.
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* pRuntimeClass, LPCTSTR lpszProgID);
    ~COleObjectFactory() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return InternalQueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return InternalRelease(); }

    // No aggregation; E_OUTOFMEMORY when the object cannot be made.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    // A lock keeps the module loaded like a live object.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

    // Writes (TRUE) or removes (FALSE) the class's registry entries.
    virtual BOOL UpdateRegistry(BOOL bRegister) = 0;
    // Runs UpdateRegistry on every factory of the module; FALSE at the first failure.
    static BOOL UpdateRegistryAll(BOOL bRegister);
    // The module's factory for the class, or null.
    static COleObjectFactory* FindFactory(REFCLSID clsid);

protected:
    void* GetInterface(REFIID riid) override;
    void OnFinalRelease() override {}  // a static object: never deleted

    const CLSID m_clsid;
    const CRuntimeClass* const m_pRuntimeClass;
    const LPCTSTR m_lpszProgID;

private:
    COleObjectFactory* m_pNextFactory = nullptr;
};

// The framework's halves of the module exports DllGetClassObject and DllCanUnloadNow.
HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
HRESULT AfxDllCanUnloadNow();
