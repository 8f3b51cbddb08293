/*
 * Builds an element string in the caller's buffer. PutText and PutNumber append through Put, so
 * its room check covers them too, and nothing here clears Failed, which lets a caller make several
 * appends and test only the result of Close.
 */
#include "symbologies/linear/gs1/gs1_writer.h"

namespace vistrel {

bool Gs1Writer::Put(uint8_t c) {
    if (Failed || Data == nullptr || Length + 1 >= Capacity) {
        Failed = true;
        return false;
    }
    Data[Length++] = c;
    return true;
}

bool Gs1Writer::PutText(const char* text) {
    for (; *text; ++text)
        if (!Put(static_cast<uint8_t>(*text))) return false;
    return true;
}

bool Gs1Writer::PutNumber(uint32_t value, int digits) {
    char buf[10];
    for (int i = digits - 1; i >= 0; --i) {
        // Digits are filled from the last one back, and any value left over did not fit: 123 in 2
        // digits leaves 1, so nothing is written.
        if (i < 10) buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    if (value != 0 || digits > 10) {
        Failed = true;
        return false;
    }
    for (int i = 0; i < digits; ++i)
        if (!Put(static_cast<uint8_t>(buf[i]))) return false;
    return true;
}

void Gs1Writer::DropTrailingSeparator() {
    if (!Failed && Length > 0 && Data[Length - 1] == kGroupSeparator) --Length;
}

int Gs1Writer::Close() {
    if (Failed || Data == nullptr || Length >= Capacity) return -1;
    Data[Length] = 0;
    return Length;
}

}  // namespace vistrel
