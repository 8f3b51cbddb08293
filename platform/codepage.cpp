/*
 * Converts text between Windows-1252 bytes and UTF-16, one byte to one 16-bit unit, so the output
 * count equals the input count. The two Windows-style calls are compiled only off Windows and
 * share one table for bytes 0x80 to 0x9F. OleTextToAnsi and AnsiToBstr sit on top of them on every
 * platform, the first refusing text it cannot carry over exactly.
 */
#include "platform/codepage.h"

#include "platform/bstr.h"

#ifndef _WIN32
namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the
// C1 control characters of the same value, so that every byte survives a round trip.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool SupportedCodePage(UINT cp) { return cp == CP_ACP || cp == kAnsiCodePage; }

char16_t ByteToChar(unsigned char b) { return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : b; }

// The byte of a character, or -1 when the code page has none.
int CharToByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // Searches the table backwards from character to byte: 0x20AC is entry 0 and gives 0x80, while
    // 0x0100 is in no entry and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
    if (!SupportedCodePage(CodePage) || !lpMultiByteStr || cchWideChar < 0) return 0;
    size_t n;
    if (cbMultiByte < 0) {
        n = 0;
        while (lpMultiByteStr[n]) ++n;
        ++n;  // the terminating 0
    } else {
        n = static_cast<size_t>(cbMultiByte);
    }
    if (n > 0x7FFFFFFF) return 0;
    // A capacity of 0 asks for the size only: "AB" with length -1 gives 3, terminator included.
    if (cchWideChar == 0) return static_cast<int>(n);
    if (!lpWideCharStr || static_cast<size_t>(cchWideChar) < n) return 0;
    for (size_t i = 0; i < n; ++i) lpWideCharStr[i] = ByteToChar(static_cast<unsigned char>(lpMultiByteStr[i]));
    return static_cast<int>(n);
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
    if (!SupportedCodePage(CodePage) || !lpWideCharStr || cbMultiByte < 0) return 0;
    size_t n;
    if (cchWideChar < 0) {
        n = 0;
        while (lpWideCharStr[n]) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(cchWideChar);
    }
    if (n > 0x7FFFFFFF) return 0;
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    // Measuring still runs the loop below, so lpUsedDefaultChar is reported even when nothing is
    // written.
    const bool measure = cbMultiByte == 0;
    if (!measure && (!lpMultiByteStr || static_cast<size_t>(cbMultiByte) < n)) return 0;
    const char fallback = lpDefaultChar ? *lpDefaultChar : '?';
    for (size_t i = 0; i < n; ++i) {
        // Units are looked up singly, so a surrogate pair becomes two fallback characters.
        const int b = CharToByte(lpWideCharStr[i]);
        if (b < 0 && lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
        if (!measure) lpMultiByteStr[i] = b < 0 ? fallback : static_cast<char>(b);
    }
    return static_cast<int>(n);
}
#endif

// On failure *out keeps its old value, since the result is built apart and moved in last.
bool OleTextToAnsi(const OLECHAR* text, UINT len, std::string* out) {
    std::string result(len, '\0');
    if (len > 0) {
        BOOL usedDefault = FALSE;
        if (!text ||
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(len), &result[0],
                                static_cast<int>(len), nullptr, &usedDefault) != static_cast<int>(len) ||
            usedDefault)
            return false;
        // An embedded 0 is refused too, although it converts without the default character.
        if (result.find('\0') != std::string::npos) return false;
    }
    *out = std::move(result);
    return true;
}

BSTR AnsiToBstr(const std::string& text) {
    if (text.size() > 0x7FFFFFFF) return nullptr;
    // Allocated zeroed at its final length, so the terminator is already in place and the
    // conversion fills exactly the characters. Empty text gives a non-null BSTR of length 0 and
    // skips the call, where a capacity of 0 would mean measuring.
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (s && !text.empty())
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), s, static_cast<int>(text.size()));
    return s;
}
