// GUIDs: the identifiers of classes, interfaces and type libraries.
#pragma once
#include <string>

#include "platform/hresult.h"

#ifndef _WIN32
// The text form prints the three integers as numbers and Data4 byte by byte, with a dash after its
// second byte.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Compares field by field, so the result depends on values alone.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Also the only riid that the dispatch functions accept; others give DISP_E_UNKNOWNINTERFACE.
inline constexpr IID IID_NULL = GUID_NULL;
#endif

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as 8-bit text, and back.
std::string GuidToString(REFGUID guid);
// Accepts upper and lower case digits, but requires the braces and allows no surrounding spaces.
bool GuidFromString(const std::string& text, GUID* guid);
