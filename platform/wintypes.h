// The basic Windows types the control code is written with, for builds without the
// Windows headers.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int INT;
typedef unsigned int UINT;
typedef int BOOL;
typedef intptr_t INT_PTR;
typedef DWORD LCID;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef LONG SCODE;
typedef LONG HRESULT;
typedef unsigned short VARTYPE;
typedef void* LPVOID;

// Characters: OLE strings are UTF-16, 8-bit strings are in the ANSI code page.
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef LPCSTR LPCTSTR;
typedef OLECHAR* BSTR;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
