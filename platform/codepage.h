// Conversion between UTF-16 and 8-bit text in the ANSI code page: the system's on Windows,
// Windows-1252 in the stand-in. Every byte converts to a character; a character outside the
// code page does not convert to a byte.
#pragma once
#include <string>

#include "platform/wintypes.h"

#ifndef _WIN32
constexpr UINT CP_ACP = 0;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr UINT kAnsiCodePage = 1252;

// cbMultiByte -1: the text is 0-terminated and the 0 is converted too. With cchWideChar 0
// returns the characters needed; otherwise the characters written, 0 when the buffer is
// too small or the code page is not CP_ACP or 1252.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
// The reverse; a character outside the code page is written as lpDefaultChar (or '?') and
// sets *lpUsedDefaultChar.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
#endif

// The 8-bit form of `len` characters of an OLE string; false when a character does not
// convert or is a 0 character (which would end the text early).
bool OleTextToAnsi(const OLECHAR* text, UINT len, std::string* out);
// A new BSTR of the 8-bit text; null when memory is lacking.
BSTR AnsiToBstr(const std::string& text);
