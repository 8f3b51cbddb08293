// The basic Windows types the control code is written with. A Windows build takes them,
// and the automation types and functions, from the system headers; other builds from the
// stand-in declarations here and in the other platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#else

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

// COM methods use the system's calling convention, which only 32-bit Windows distinguishes.
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#endif
