/*
 * Clears and converts the tagged VARIANT values of automation. A conversion runs in three stages:
 * Dereference makes a flat copy of the source, AsInteger or AsText turns that copy into a 64-bit
 * integer or a new string, and VariantChangeType narrows the integer to the type asked for. The
 * destination is cleared and written last, so a conversion that fails leaves it as it was and it
 * may be the source itself.
 */
#include "platform/variant.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/safearray.h"

namespace {

// The value of a scalar variant read through one level of VT_BYREF (and VT_VARIANT).
bool Dereference(const VARIANT* src, VARIANT* out) {
    VariantInit(out);
    if (!(src->vt & VT_BYREF)) {
        *out = *src;
        return true;
    }
    // Removing the flag leaves the element type: 0x4003 becomes 3, VT_I4. Arrays by reference
    // match no case and are refused.
    const VARTYPE base = src->vt & ~VT_BYREF;
    if (!src->byref) return false;
    switch (base) {
        case VT_UI1: out->vt = VT_UI1; out->bVal = *src->pbVal; return true;
        case VT_I4: out->vt = VT_I4; out->lVal = *src->plVal; return true;
        case VT_I8: out->vt = VT_I8; out->llVal = *src->pllVal; return true;
        case VT_BSTR: out->vt = VT_BSTR; out->bstrVal = *src->pbstrVal; return true;
        case VT_VARIANT:
            // One level only: a referenced variant that is itself by reference is refused, so
            // AsInteger and AsText see plain values.
            if (src->pvarVal->vt & VT_BYREF) return false;
            *out = *src->pvarVal;
            return true;
        default: return false;
    }
}

// Decimal text with optional surrounding spaces and sign.
HRESULT ParseInteger(BSTR text, LONGLONG* value) {
    // Surrounding spaces go first: " -12 " has first 1 and last 3, leaving "-12". Empty text,
    // spaces alone or a lone sign is a type mismatch.
    std::string s;
    if (!OleTextToAnsi(text, SysStringLen(text), &s)) return DISP_E_TYPEMISMATCH;
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos) return DISP_E_TYPEMISMATCH;
    s = s.substr(first, last - first + 1);
    size_t digits = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (digits == s.size()) return DISP_E_TYPEMISMATCH;
    for (size_t i = digits; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return DISP_E_TYPEMISMATCH;
    // strtoll reports a value out of range just through errno and does not reset it, so a stale
    // ERANGE would look like overflow.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return DISP_E_OVERFLOW;
    *value = v;
    return S_OK;
}

HRESULT AsInteger(const VARIANT& v, LONGLONG* value) {
    switch (v.vt) {
        case VT_EMPTY: *value = 0; return S_OK;
        case VT_UI1: *value = v.bVal; return S_OK;
        case VT_I4: *value = v.lVal; return S_OK;
        case VT_I8: *value = v.llVal; return S_OK;
        case VT_BSTR: return ParseInteger(v.bstrVal, value);
        default: return DISP_E_TYPEMISMATCH;
    }
}

// The caller owns the new string. VT_EMPTY becomes empty text here, though AsInteger reads it as
// 0.
HRESULT AsText(const VARIANT& v, BSTR* text) {
    if (v.vt == VT_BSTR) {
        *text = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
    } else {
        LONGLONG n;
        if (AsInteger(v, &n) != S_OK) return DISP_E_TYPEMISMATCH;
        *text = AnsiToBstr(v.vt == VT_EMPTY ? std::string() : std::to_string(n));
    }
    return *text ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

void VariantInit(VARIANTARG* pvarg) {
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            // A failed destroy returns before VariantInit, so the variant keeps its array.
            const HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr)) return hr;
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    VARIANT src;
    if (!Dereference(pvarSrc, &src)) return DISP_E_TYPEMISMATCH;
    VARIANT result;
    VariantInit(&result);
    if (vt == VT_BSTR) {
        BSTR text = nullptr;
        const HRESULT hr = AsText(src, &text);
        if (FAILED(hr)) return hr;
        result.vt = VT_BSTR;
        result.bstrVal = text;
    } else if (vt == VT_I4 || vt == VT_I8 || vt == VT_UI1) {
        LONGLONG n;
        const HRESULT hr = AsInteger(src, &n);
        if (FAILED(hr)) return hr;
        result.vt = vt;
        if (vt == VT_I4) {
            // The range is checked before the cast, which would otherwise drop high bits: 300
            // asked for as VT_UI1 overflows instead of becoming 44.
            if (n < INT32_MIN || n > INT32_MAX) return DISP_E_OVERFLOW;
            result.lVal = static_cast<LONG>(n);
        } else if (vt == VT_UI1) {
            if (n < 0 || n > 255) return DISP_E_OVERFLOW;
            result.bVal = static_cast<BYTE>(n);
        } else {
            result.llVal = n;
        }
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    // When source and destination are the same variant, this frees the string that src still
    // points to, so it must follow the conversion.
    const HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}
