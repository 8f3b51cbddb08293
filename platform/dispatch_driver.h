// The caller's side of IDispatch: properties and methods by name or DISPID. An error a
// member raised (DISP_E_EXCEPTION) is returned as the code it carried, as automation
// clients show it.
#pragma once
#include <string>

#include "platform/dispatch.h"

class CDispatchDriver {
public:
    explicit CDispatchDriver(IDispatch* p = nullptr) : m_p(p) {}
    void Attach(IDispatch* p) { m_p = p; }

    HRESULT GetIDOfName(const std::string& name, DISPID* id) const;
    HRESULT GetProperty(DISPID id, VARIANT* result) const;
    HRESULT PutProperty(DISPID id, const VARIANT& value) const;
    HRESULT Invoke0(DISPID id) const;

    HRESULT GetProperty(const std::string& name, VARIANT* result) const;
    HRESULT PutProperty(const std::string& name, const VARIANT& value) const;
    HRESULT GetLong(const std::string& name, LONG* value) const;
    HRESULT PutLong(const std::string& name, LONG value) const;
    HRESULT PutString(const std::string& name, const std::string& value) const;

private:
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) const;
    IDispatch* m_p;
};
