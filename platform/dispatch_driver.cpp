/*
 * Turns simple property and method requests into IDispatch calls on the held interface pointer,
 * whose reference count it leaves alone. The versions taking a name first resolve it to a DISPID,
 * then go through the DISPID versions, which build the argument record and end in Call. Call alone
 * runs Invoke, frees the exception strings and picks the error code to return.
 */
#include "platform/dispatch_driver.h"

#include "platform/bstr.h"
#include "platform/codepage.h"

HRESULT CDispatchDriver::Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) const {
    if (!m_p) return E_POINTER;
    EXCEPINFO info{};
    UINT argErr = 0;
    HRESULT hr = m_p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, &info, &argErr);
    // A failing scode replaces the generic code: a member that raised CTL_E_GETNOTSUPPORTED yields
    // that rather than DISP_E_EXCEPTION. Without a failing scode the generic code stays.
    if (hr == DISP_E_EXCEPTION && FAILED(info.scode)) hr = info.scode;
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return hr;
}

HRESULT CDispatchDriver::GetIDOfName(const std::string& name, DISPID* id) const {
    if (!m_p) return E_POINTER;
    BSTR text = AnsiToBstr(name);
    if (!text) return E_OUTOFMEMORY;
    LPOLESTR names[1] = {text};
    const HRESULT hr = m_p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    SysFreeString(text);
    return hr;
}

HRESULT CDispatchDriver::GetProperty(DISPID id, VARIANT* result) const {
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    // Set before the call, so the caller can clear the result even when Call fails early on a null
    // pointer.
    VariantInit(result);
    return Call(id, DISPATCH_PROPERTYGET, &params, result);
}

HRESULT CDispatchDriver::PutProperty(DISPID id, const VARIANT& value) const {
    VARIANT arg = value;  // the callee only reads it
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    return Call(id, DISPATCH_PROPERTYPUT, &params, nullptr);
}

HRESULT CDispatchDriver::Invoke0(DISPID id) const {
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    return Call(id, DISPATCH_METHOD, &params, nullptr);
}

HRESULT CDispatchDriver::GetProperty(const std::string& name, VARIANT* result) const {
    DISPID id;
    const HRESULT hr = GetIDOfName(name, &id);
    if (FAILED(hr)) {
        VariantInit(result);
        return hr;
    }
    return GetProperty(id, result);
}

HRESULT CDispatchDriver::PutProperty(const std::string& name, const VARIANT& value) const {
    DISPID id;
    const HRESULT hr = GetIDOfName(name, &id);
    return FAILED(hr) ? hr : PutProperty(id, value);
}

// The value is converted in place to VT_I4, so a text property holding "12" gives 12. On failure
// *value keeps its old content; v is initialised on each path through GetProperty, which makes the
// final VariantClear valid.
HRESULT CDispatchDriver::GetLong(const std::string& name, LONG* value) const {
    VARIANT v;
    HRESULT hr = GetProperty(name, &v);
    if (SUCCEEDED(hr)) {
        hr = VariantChangeType(&v, &v, 0, VT_I4);
        if (SUCCEEDED(hr)) *value = v.lVal;
    }
    VariantClear(&v);
    return hr;
}

HRESULT CDispatchDriver::PutLong(const std::string& name, LONG value) const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return PutProperty(name, v);
}

// The BSTR made here stays owned by this method and is freed after the put, whether or not it
// succeeded.
HRESULT CDispatchDriver::PutString(const std::string& name, const std::string& value) const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AnsiToBstr(value);
    if (!v.bstrVal) return E_OUTOFMEMORY;
    const HRESULT hr = PutProperty(name, v);
    VariantClear(&v);
    return hr;
}
