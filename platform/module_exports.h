// The four exports of an in-process server module.
#pragma once
#include "platform/guid.h"

// The class factory of a class of the module; CLASS_E_CLASSNOTAVAILABLE for another class.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
// S_OK when no object of the module lives and no server lock is held, else S_FALSE.
STDAPI DllCanUnloadNow();
// Self-registration into the registry AfxGetRegistry names: SELFREG_E_TYPELIB when the
// type library fails, SELFREG_E_CLASS when a class fails.
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();
