// BSTR: a length-prefixed UTF-16 string ending in a 0 character. A null BSTR is the
// empty string.
#pragma once
#include "platform/wintypes.h"

#ifndef _WIN32

// A new string of `ui` characters copied from `strIn` (left zeroed when strIn is null);
// null when memory is lacking.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// A new copy of a 0-terminated string; null for a null argument.
BSTR SysAllocString(const OLECHAR* psz);
void SysFreeString(BSTR bstrString);
// The length in characters (0 for null), embedded 0 characters included.
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);
#endif
