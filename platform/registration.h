// The framework's self-registration helpers, writing HKEY_CLASSES_ROOT in the registry
// AfxGetRegistry names.
#pragma once
#include "platform/guid.h"
#include "platform/resources.h"

constexpr int afxRegApartmentThreading = 0x0002;

// Registers the type library carried by the module (or by pszFileName), with its help
// directory (default: the module's directory).
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName = nullptr,
                           LPCTSTR pszHelpDir = nullptr);
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid);

// CLSID\{clsid}: the type name (string idTypeName), InprocServer32 (the module file, and
// the threading model the flags name), ProgID, ToolboxBitmap32 ("file, idBitmap"),
// MiscStatus ("0", and under "1" the status in decimal), Control, TypeLib and Version; and
// the ProgID key with the type name and the CLSID.
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor);
// CLSID\{clsid} with the type name and InprocServer32; with a ProgID also its keys.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     LPCTSTR pszProgID = nullptr);
// Removes CLSID\{clsid} and the ProgID key (which stays while the other bitness still
// registers the class); a key that is not there is no failure.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID);

#ifndef _WIN32
// The CLSID a ProgID names in the registry; REGDB_E_CLASSNOTREG when it names none.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
#endif
// The file registered as the class's in-process server; REGDB_E_CLASSNOTREG when none is.
HRESULT GetInprocServerFile(REFCLSID clsid, std::string* file);
