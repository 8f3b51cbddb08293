/*
 * Builds each string as one malloc block holding a 32-bit byte count, the characters and a closing
 * 0, and hands out a pointer to the characters. Length queries and freeing step back from that
 * pointer to the count, so they accept only null or pointers made here.
 */
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// The byte count before the characters, as in the system's layout.
constexpr size_t kPrefixBytes = sizeof(uint32_t);
// Keeps prefix, characters and terminator together within 0x7FFFFFFF bytes, so neither the
// allocation size nor the 32-bit prefix can overflow.
constexpr UINT kMaxChars = (0x7FFFFFFFu - kPrefixBytes) / sizeof(OLECHAR) - 1;

uint32_t* PrefixOf(BSTR s) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(s) - kPrefixBytes); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    if (ui > kMaxChars) return nullptr;
    const size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
    char* block = static_cast<char*>(std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    // The terminator is not counted: three characters store 6.
    const uint32_t prefix = static_cast<uint32_t>(bytes);
    std::memcpy(block, &prefix, kPrefixBytes);
    BSTR s = reinterpret_cast<BSTR>(block + kPrefixBytes);
    if (strIn)
        std::memcpy(s, strIn, bytes);
    else
        std::memset(s, 0, bytes);
    s[ui] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    UINT n = 0;
    while (psz[n]) ++n;
    return SysAllocStringLen(psz, n);
}

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(PrefixOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, PrefixOf(bstr), kPrefixBytes);
    return bytes;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
