// A bounded writer for GS1 element strings: every append checks the room left (one byte is
// always kept for the closing 0 byte), and the first append that does not fit marks the
// writer as failed, which fails the symbol.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr uint8_t kGroupSeparator = 29;

struct Gs1Writer {
    uint8_t* Data = nullptr;
    int Capacity = 0;  // bytes at Data, the closing 0 byte included
    int Length = 0;
    bool Failed = false;

    Gs1Writer(uint8_t* data, int capacity) : Data(data), Capacity(capacity) {}
    bool Put(uint8_t c);
    bool PutText(const char* text);
    // value in exactly `digits` decimal digits; fails the writer when it needs more.
    bool PutNumber(uint32_t value, int digits);
    // Removes a trailing GS.
    void DropTrailingSeparator();
    // Writes the 0 byte after the data; the result length, or -1 once the writer failed.
    int Close();
};

}  // namespace vistrel
