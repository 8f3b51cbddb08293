// Per-area property values, per-area status words and the run words the driver derives from them.
#pragma once
#include <cstdint>
#include <string>

#include "engine/results.h"

namespace vistrel {

// Bits of the area error word (ErrorStatus).
enum AreaError : uint32_t {
    kErrResolution = 0x1,
    kErrModSize = 0x2,
    kErrCodeKind = 0x4,
    kErrDigitizeMode = 0x8,
    kErrDigiThreshold = 0x10,
    kErrMemSize = 0x20,
    kErrRectangle = 0x40,
    kErrImageFile = 0x80,
    kErrMultiBar = 0x100,
    kErrQRJoinMode = 0x200,
    kErrRemoveNoise = 0x400,
    kErrReverseBW = 0x800,
    kErrSelectRGB = 0x1000,
    kErrBarProperty = 0x2000,
    kErrNoImage = 0x4000,
    kErrMirrorMode = 0x8000,
    kErrPageNo = 0x10000,
    kErrSelectArea = 0x20000,
    kErrAreaNum = 0x40000,
    kErrWorkBuffers = 0x80000,
    kErrNothingFound = 0x80000000u,
};

// Internal summary bits, never returned.
enum SummaryBit : uint32_t {
    kSumMirrored = 0x8,
    kSumNoBuffers = 0x400,
    kSumParameter = 0x1000,
    kSumFileNotRead = 0x2000,
    kSumMultiBar = 0x4000,
};

// Image-source word bits.
enum SourceBit : uint32_t {
    kSrcWidth = 0x1,
    kSrcHeight = 0x2,
    kSrcImage = 0x4,
    kSrcComplete = 0x7,
    kSrcBuffers = 0x80000000u,
};

// Limits of the image and of the rectangle properties.
constexpr int kMaxImageWidth = 8192;
constexpr int kMaxImageHeight = 10240;
constexpr int kMultiBarMaxChars = 127;

// Property values. Per-area arrays are indexed by area 0..3.
struct AreaSettings {
    int32_t CodeKind[kAreaCount];
    int32_t DcdStrLinPos[kAreaCount];
    int32_t DcdEndLinPos[kAreaCount];
    int32_t DcdStrColPos[kAreaCount];
    int32_t DcdEndColPos[kAreaCount];
    int32_t BarProperty[kAreaCount];
    int32_t QRJoinMode[kAreaCount];
    int32_t MirrorMode[kAreaCount];
    int32_t SelectRGB[kAreaCount];
    int32_t ModSize[kAreaCount];
    int32_t DigiThreshold[kAreaCount];
    int32_t DigitizeMode[kAreaCount];
    int32_t RemoveNoise[kAreaCount];
    int32_t ReverseBW[kAreaCount];
    int32_t MemSizeX[kAreaCount];  // width of each area's image
    int32_t MemSizeY[kAreaCount];  // height of each area's image
    std::string MultiBar[kAreaCount];  // 8-bit text, at most 127 bytes
    int32_t AreaNum = 1;
    int32_t SelectArea = 0;
    int32_t PageNo = 1;
    int32_t Resolution = 200;
    uint8_t ImageOwned = 0;  // 1 while Image is a buffer a file load allocated
    // Rejected flags, global: 1 while the last write of that property was refused.
    uint8_t MemSizeXRejected = 0;
    uint8_t MemSizeYRejected = 0;
    uint8_t DcdStrLinPosRejected = 0;
    uint8_t DcdEndLinPosRejected = 0;
    uint8_t DcdStrColPosRejected = 0;
    uint8_t DcdEndColPosRejected = 0;
};

struct AreaStatus {
    uint32_t SummaryWord[kAreaCount];
    uint32_t AreaErrorWord[kAreaCount];    // live area error word
    uint32_t ErrorStatusWord[kAreaCount];  // the copy ErrorStatus returns
    uint32_t SourceWord[kAreaCount];
    int32_t StatusWord[kAreaCount];        // the value of Status
};

// The current area's settings as the engine uses them.
struct RunSettings {
    uint16_t SymbologyMask = 0xC001;
    uint16_t MirrorBits = 0;
    int FilterWindow = 0;
    int RunDigitizeMode = 1;
    int RunDigiThreshold = 128;
    int SegmentationChoice = -1;
    int QrLineStep = 0;
    int RunQRJoinMode = 0;
    int RunCodeKind = 1;
    int RunModSize = 2;
    int RunReverseBW = 0;
    int RunSelectRGB = 0;
    int MirrorModeCopy = 0;
    int GreyLevelFlag = 1;  // 0 after a bilevel file was read
    int CurrentPage = 0;    // TIFF page of the current image, 0 for memory and BMP images
    int CurrentArea = 0;
};

}  // namespace vistrel
