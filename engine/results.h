// Result records and the symbol being read: what every reader fills and the driver reports.
#pragma once
#include <cstdint>
#include <cstring>

namespace vistrel {

constexpr int kAreaCount = 4;
constexpr int kRecordsPerArea = 16;
constexpr int kSymbolInfoFields = 23;
constexpr int kDataBufferSize = 8301;  // decoded bytes and a terminating 0

// One result record of 23 ints; field meanings are listed with the driver.
struct SymbolInfo {
    int32_t field[kSymbolInfoFields];
    int32_t& operator[](int i) { return field[i]; }
    int32_t operator[](int i) const { return field[i]; }
    void Clear() { std::memset(field, 0, sizeof field); }
};

// The symbol being read.
struct CurrentSymbol {
    uint32_t FailBits = 0;
    int EcLevel = 1;
    int TotalCodewords = 0;
    int SymbolSize = 0;
    int SymbolVersion = 1;
    int MaskPattern = 0;
    char CodeKindLetter = ' ';
    int DataLength = 0;
    int SymbolModel = 0;   // 0 QR Model 1, 1 QR Model 2, 2 Micro QR
    int Orientation = 0;   // 0 normal, 1 mirrored, 2 either
    uint8_t SymbolData[kDataBufferSize] = {};
};

}  // namespace vistrel
