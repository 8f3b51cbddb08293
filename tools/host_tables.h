// Names the host prints for the control's result words: the bits of ErrorStatus and the
// symbology letters of the result records, from the control's result conventions.
#pragma once
#include <cstdint>

namespace host {

struct ErrorBitName {
    uint32_t Bit;
    const char* Text;
};

constexpr ErrorBitName kErrorBitNames[] = {
    {0x1, "rejected setting: Resolution"},
    {0x2, "rejected setting: ModSize"},
    {0x4, "rejected setting: CodeKind"},
    {0x8, "rejected setting: DigitizeMode"},
    {0x10, "rejected setting: DigiThreshold"},
    {0x20, "rejected setting: MemSizeX or MemSizeY"},
    {0x40, "area rectangle out of range or empty"},
    {0x80, "file could not be read"},
    {0x100, "rejected setting: MultiBar"},
    {0x200, "rejected setting: QRJoinMode"},
    {0x400, "rejected setting: RemoveNoise"},
    {0x800, "rejected setting: ReverseBW"},
    {0x1000, "rejected setting: SelectRGB"},
    {0x2000, "rejected setting: BarProperty"},
    {0x4000, "no image"},
    {0x8000, "rejected setting: MirrorMode"},
    {0x10000, "rejected setting: PageNo"},
    {0x20000, "rejected setting: SelectArea"},
    {0x40000, "rejected setting: AreaNum"},
    {0x80000, "out of memory for the work buffers"},
    {0x80000000u, "nothing found"},
};

struct SymbologyName {
    char Letter;
    const char* Name;
};

// 'Q', 'S' and 'Y' are named from the record's model field as well (see host_text.cpp).
constexpr SymbologyName kSymbologyNames[] = {
    {'Q', "QR Code"},
    {'S', "QR Code structured-append part"},
    {'Z', "Data Matrix"},
    {'Y', "PDF417"},
    {'R', "GS1 DataBar"},
    {'V', "linear symbol with composite component"},
    {'K', "Code 128"},
    {'W', "GS1-128"},
    {'M', "Code 39"},
    {'L', "Code 93"},
    {'I', "Interleaved 2 of 5"},
    {'H', "Standard 2 of 5"},
    {'N', "Codabar"},
    {'A', "EAN-13 / UPC-A"},
    {'B', "EAN-8"},
    {'C', "UPC-E"},
};

// Error-correction levels of QR Code by the record's level field.
constexpr char kQrLevels[] = {'L', 'M', 'Q', 'H'};

}  // namespace host
