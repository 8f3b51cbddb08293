// The dispatch map: a declarative table of a control's automation members. Each entry has
// the external name, the DISPID, the type, and the functions behind it; the framework
// answers GetIDsOfNames (names compared case-insensitively) and Invoke from the table.
#pragma once
#include <string>
#include <type_traits>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/dispatch.h"

class COleControl;

// The error an accessor raises (COleControl::ThrowError); Invoke reports it as
// DISP_E_EXCEPTION with the code in EXCEPINFO::scode.
class COleDispatchException {
public:
    COleDispatchException(SCODE sc, std::string description) : m_scError(sc), m_strDescription(std::move(description)) {}
    SCODE m_scError;
    std::string m_strDescription;
};

struct DispatchEntry {
    const char* Name;
    DISPID Id;
    VARTYPE Type;  // property type; VT_VARIANT takes the argument as passed; VT_EMPTY for a method
    HRESULT (*Get)(COleControl&, VARIANT* result);  // null: the get is not supported
    HRESULT (*Put)(COleControl&, VARIANT& value);   // value already of Type; null: not supported
    HRESULT (*Call)(COleControl&);                   // set for a method only
    const char* Help;  // the member's help string in the type library; may be null
};

struct DispatchMap {
    const DispatchEntry* Entries;
    size_t Count;
    const DispatchEntry* Find(DISPID id) const;
    const DispatchEntry* FindName(const OLECHAR* name) const;  // case-insensitive
};

HRESULT DispatchGetIDsOfNames(const DispatchMap& map, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                              DISPID* rgDispId);
// Runs a get, put or method call of one entry. A get or put of a missing side raises the
// control's not-supported error; a wrong argument count gives DISP_E_BADPARAMCOUNT and an
// argument that does not convert to the property's type DISP_E_TYPEMISMATCH (or
// DISP_E_OVERFLOW) with *puArgErr 0.
HRESULT DispatchInvoke(COleControl& target, const DispatchMap& map, DISPID dispIdMember, REFIID riid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

namespace dispatch_detail {

// Integers are VT_I4 or VT_I8 by their size, so that an address-sized value (intptr_t) is
// VT_I4 in a 32-bit build and VT_I8 in a 64-bit one.
template <class V> constexpr bool kIsInteger = std::is_integral_v<V> && (sizeof(V) == 4 || sizeof(V) == 8);

template <class V, class = void> struct TypeOf;
template <class V> struct TypeOf<V, std::enable_if_t<kIsInteger<V>>> {
    static constexpr VARTYPE vt = sizeof(V) == 8 ? VT_I8 : VT_I4;
};
template <> struct TypeOf<BSTR> { static constexpr VARTYPE vt = VT_BSTR; };
template <> struct TypeOf<VARIANT> { static constexpr VARTYPE vt = VT_VARIANT; };
template <> struct TypeOf<std::string> { static constexpr VARTYPE vt = VT_BSTR; };

template <class V, std::enable_if_t<kIsInteger<V>, int> = 0> HRESULT StoreResult(V v, VARIANT* out) {
    if constexpr (sizeof(V) == 8) {
        out->vt = VT_I8;
        out->llVal = v;
    } else {
        out->vt = VT_I4;
        out->lVal = v;
    }
    return S_OK;
}
inline HRESULT StoreResult(BSTR v, VARIANT* out) { out->vt = VT_BSTR; out->bstrVal = v; return S_OK; }
inline HRESULT StoreResult(VARIANT v, VARIANT* out) { *out = v; return S_OK; }
inline HRESULT StoreResult(const std::string& v, VARIANT* out) {
    BSTR s = AnsiToBstr(v);
    if (!s) return E_OUTOFMEMORY;
    return StoreResult(s, out);
}

template <class V, std::enable_if_t<kIsInteger<V>, int> = 0> HRESULT ReadArgument(VARIANT& v, V* out) {
    if constexpr (sizeof(V) == 8)
        *out = v.llVal;
    else
        *out = v.lVal;
    return S_OK;
}
inline HRESULT ReadArgument(VARIANT& v, std::string* out) {
    return OleTextToAnsi(v.bstrVal, SysStringLen(v.bstrVal), out) ? S_OK : DISP_E_TYPEMISMATCH;
}

template <class F> struct Getter;
template <class C, class R> struct Getter<R (C::*)()> { using Value = R; };
template <class C, class R> struct Getter<R (C::*)() const> { using Value = R; };

template <class F> struct Setter;
template <class C, class A> struct Setter<void (C::*)(A)> {
    using Arg = A;
    using Value = std::remove_cv_t<std::remove_reference_t<A>>;
};

template <class M> struct Member;
template <class C, class V> struct Member<V C::*> { using Value = V; };

template <class T, auto Get> HRESULT GetThunk(COleControl& c, VARIANT* out) {
    return StoreResult((static_cast<T&>(c).*Get)(), out);
}

template <class T, auto Put> HRESULT PutThunk(COleControl& c, VARIANT& v) {
    using S = Setter<decltype(Put)>;
    T& target = static_cast<T&>(c);
    if constexpr (std::is_same_v<typename S::Value, VARIANT>) {
        (target.*Put)(v);
    } else if constexpr (std::is_same_v<typename S::Value, BSTR>) {
        (target.*Put)(v.bstrVal);
    } else {
        typename S::Value value{};
        const HRESULT hr = ReadArgument(v, &value);
        if (FAILED(hr)) return hr;
        (target.*Put)(value);
    }
    return S_OK;
}

template <class T, auto M> HRESULT MemberGetThunk(COleControl& c, VARIANT* out) {
    return StoreResult(static_cast<T&>(c).*M, out);
}

template <class T, auto M, auto Notify> HRESULT MemberPutThunk(COleControl& c, VARIANT& v) {
    typename Member<decltype(M)>::Value value{};
    const HRESULT hr = ReadArgument(v, &value);
    if (FAILED(hr)) return hr;
    T& target = static_cast<T&>(c);
    target.*M = std::move(value);
    (target.*Notify)();
    return S_OK;
}

template <class T, auto F> HRESULT CallThunk(COleControl& c) {
    (static_cast<T&>(c).*F)();
    return S_OK;
}

}  // namespace dispatch_detail

// A property with get and put functions; either may be nullptr (not supported).
template <class T, auto Get, auto Put>
constexpr DispatchEntry DispProperty(const char* name, DISPID id, const char* help = nullptr) {
    using namespace dispatch_detail;
    constexpr bool hasGet = !std::is_same_v<decltype(Get), std::nullptr_t>;
    constexpr bool hasPut = !std::is_same_v<decltype(Put), std::nullptr_t>;
    static_assert(hasGet || hasPut, "a property needs a get or a put function");
    VARTYPE vt = VT_EMPTY;
    HRESULT (*get)(COleControl&, VARIANT*) = nullptr;
    HRESULT (*put)(COleControl&, VARIANT&) = nullptr;
    if constexpr (hasGet) {
        vt = TypeOf<typename Getter<decltype(Get)>::Value>::vt;
        get = &GetThunk<T, Get>;
    }
    if constexpr (hasPut) {
        vt = TypeOf<typename Setter<decltype(Put)>::Value>::vt;
        put = &PutThunk<T, Put>;
    }
    return DispatchEntry{name, id, vt, get, put, nullptr, help};
}

// A property stored in a member; the framework writes the member, then calls the notify
// function.
template <class T, auto M, auto Notify>
constexpr DispatchEntry DispNotify(const char* name, DISPID id, const char* help = nullptr) {
    using namespace dispatch_detail;
    return DispatchEntry{name, id, TypeOf<typename Member<decltype(M)>::Value>::vt, &MemberGetThunk<T, M>,
                         &MemberPutThunk<T, M, Notify>, nullptr, help};
}

// A method without arguments or result.
template <class T, auto F> constexpr DispatchEntry DispMethod(const char* name, DISPID id, const char* help = nullptr) {
    return DispatchEntry{name, id, VT_EMPTY, nullptr, nullptr, &dispatch_detail::CallThunk<T, F>, help};
}
