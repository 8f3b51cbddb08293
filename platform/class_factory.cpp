/*
 * Keeps a module's factories in a singly linked list headed in the module state, and creates
 * objects through them. Constructing a factory links it in; class lookup and registry updates walk
 * the list. A class object request finds the factory by class id and queries it for the wanted
 * interface, after which CreateInstance makes objects from its runtime class.
 */
#include "platform/class_factory.h"

#include "platform/module.h"

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* pRuntimeClass, LPCTSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_lpszProgID(lpszProgID) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // New factories go to the front, so of two with the same class id the later one is found
    // first.
    m_pNextFactory = state->m_factoryList;
    state->m_factoryList = this;
}

COleObjectFactory::~COleObjectFactory() {
    // Walking the links rather than the nodes lets the head and a middle entry be unlinked alike.
    for (COleObjectFactory** p = &AfxGetModuleState()->m_factoryList; *p; p = &(*p)->m_pNextFactory)
        if (*p == this) {
            *p = m_pNextFactory;
            break;
        }
}

void* COleObjectFactory::GetInterface(REFIID riid) {
    if (riid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
    return CCmdTarget::GetInterface(riid);
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    CCmdTarget* object = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    if (!object) return E_OUTOFMEMORY;
    // A successful query adds the caller's own reference, which keeps the object alive past the
    // release below.
    const HRESULT hr = object->InternalQueryInterface(riid, ppvObject);
    object->InternalRelease();  // the creator's reference; on failure this frees the object
    return hr;
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::LockServer(BOOL fLock) {
    if (fLock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
    // Factories updated before a failure stay updated; nothing is rolled back.
    for (COleObjectFactory* f = AfxGetModuleState()->m_factoryList; f; f = f->m_pNextFactory)
        if (!f->UpdateRegistry(bRegister)) return FALSE;
    return TRUE;
}

COleObjectFactory* COleObjectFactory::FindFactory(REFCLSID clsid) {
    for (COleObjectFactory* f = AfxGetModuleState()->m_factoryList; f; f = f->m_pNextFactory)
        if (f->m_clsid == clsid) return f;
    return nullptr;
}

HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    COleObjectFactory* factory = COleObjectFactory::FindFactory(rclsid);
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    return factory->InternalQueryInterface(riid, ppv);
}

HRESULT AfxDllCanUnloadNow() { return AfxOleCanExitApp() ? S_OK : S_FALSE; }
