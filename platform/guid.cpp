/*
 * Converts GUIDs to and from their 38-character registry text. Writing uses one format string;
 * reading checks the length and punctuation first, then reads the hex fields at fixed positions.
 */
#include "platform/guid.h"

#include <cstdio>

namespace {

constexpr size_t kGuidChars = 38;  // "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}"

int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits starting at text[pos].
bool ReadHex(const std::string& text, size_t pos, int digits, uint32_t* value) {
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
    // There is no bounds check here, so the caller must have checked the length.
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexValue(static_cast<unsigned char>(text[pos + i]));
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace

std::string GuidToString(REFGUID g) {
    char buf[kGuidChars + 1];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

bool GuidFromString(const std::string& text, GUID* guid) {
    if (text.size() != kGuidChars || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    // Filled locally and copied out at the end, so bad text leaves *guid unchanged.
    GUID g{};
    uint32_t v = 0;
    if (!ReadHex(text, 1, 8, &v)) return false;
    g.Data1 = v;
    if (!ReadHex(text, 10, 4, &v)) return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, 15, 4, &v)) return false;
    g.Data3 = static_cast<uint16_t>(v);
    // Start of each byte's two digits; the jump from 22 to 25 skips the dash at 24.
    static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePos[i], 2, &v)) return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    *guid = g;
    return true;
}
