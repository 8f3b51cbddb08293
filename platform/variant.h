// VARIANT: the tagged value automation passes around.
#pragma once
#include "platform/hresult.h"

#ifndef _WIN32

struct SAFEARRAY;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        LONG* plVal;
        LONGLONG* pllVal;
        BSTR* pbstrVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
    };
};
typedef VARIANT VARIANTARG;

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (a BSTR, an array) and leaves it VT_EMPTY; a by-reference
// value owns nothing. Fails, leaving the variant as it was, when its array is locked.
HRESULT VariantClear(VARIANTARG* pvarg);
// Converts between VT_EMPTY, VT_UI1, VT_I4, VT_I8 and VT_BSTR (decimal text), reading
// through VT_BYREF. DISP_E_OVERFLOW when the value does not fit, DISP_E_TYPEMISMATCH when it
// has no such form. pvargDest may be pvarSrc.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
#endif
