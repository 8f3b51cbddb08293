// Type libraries: a module's description of its classes and interfaces (a descriptor
// carried as resource TYPELIB 1), the ITypeLib and ITypeInfo views of it, and its
// registration under HKEY_CLASSES_ROOT\TypeLib. On Windows the type library is compiled from
// the module's IDL and the system's interfaces and functions serve; the descriptor is then
// what the compiled library is checked against.
#pragma once
#include "platform/dispatch.h"
#include "platform/dispatch_map.h"

#ifndef _WIN32
inline constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The proxy of dispatch interfaces, written as every dispinterface's ProxyStubClsid32.
inline constexpr CLSID CLSID_PSDispatch = {0x00020420, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

enum TYPEKIND { TKIND_ENUM, TKIND_RECORD, TKIND_MODULE, TKIND_INTERFACE, TKIND_DISPATCH, TKIND_COCLASS };
enum SYSKIND { SYS_WIN16, SYS_WIN32, SYS_MAC, SYS_WIN64 };
enum VARKIND { VAR_PERINSTANCE, VAR_STATIC, VAR_CONST, VAR_DISPATCH };
enum FUNCKIND { FUNC_VIRTUAL, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
enum INVOKEKIND { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4 };

constexpr MEMBERID MEMBERID_NIL = -1;
constexpr WORD VARFLAG_FREADONLY = 0x1;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
constexpr WORD TYPEFLAG_FCONTROL = 0x20;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

struct TYPEDESC { VARTYPE vt; };
struct ELEMDESC { TYPEDESC tdesc; };

struct VARDESC {
    MEMBERID memid;
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};

struct FUNCDESC {
    MEMBERID memid;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    SHORT cParams;
    ELEMDESC elemdescFunc;
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
};

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};
#endif

// One type of a library. A dispinterface takes its members from a dispatch map: its
// properties become variables (read-only without a put function), its methods functions.
struct TypeInfoDescriptor {
    const char* Name;
    const GUID* Guid;
    TYPEKIND Kind;
    WORD Flags;
    const char* HelpString;
    const DispatchMap* Members;      // TKIND_DISPATCH; null: no members
    const GUID* const* Interfaces;   // TKIND_COCLASS: the interfaces it implements
    size_t InterfaceCount;
};

struct TypeLibDescriptor {
    const char* Name;
    const GUID* LibId;
    WORD MajorVersion;
    WORD MinorVersion;
    LCID Lcid;
    const char* HelpString;
    const char* HelpFile;
    const TypeInfoDescriptor* Types;
    size_t TypeCount;
};

#ifndef _WIN32
struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    // MEMBERID_NIL: the type itself. Any out pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void ReleaseVarDesc(VARDESC* pVarDesc) = 0;

protected:
    ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    // index -1: the library itself. Any out pointer may be null.
    virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;

protected:
    ~ITypeLib() = default;
};

// Loads the type library of a module file: the file of this module gives its TYPELIB
// resource; any other file TYPE_E_CANTLOADLIBRARY.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// Finds a registered library by LIBID, major version and the lowest minor version at or
// above the one asked for (the highest such), and locale (the locale, then its primary
// language, then neutral), and loads it from its registered win32 file.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// Writes TypeLib\{LIBID}\major.minor with its locale's win32 file, FLAGS and HELPDIR, and
// an Interface\{IID} key for each dispinterface. TYPE_E_REGISTRYACCESS when a write fails.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes the version's key (every locale under it), the library's key once no version is
// left, and the Interface keys of its dispinterfaces. TYPE_E_LIBNOTREGISTERED when the
// version is not registered, TYPE_E_REGISTRYACCESS when a deletion fails.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
#endif
