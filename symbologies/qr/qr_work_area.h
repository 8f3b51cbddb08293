// State of the QR Code and Micro QR reader held in the engine context.
#pragma once
#include <cstdint>

#include "symbologies/qr/qr_join.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

struct QrWorkArea {
    int QrFinderCount = 0;
    int AlignmentLineCount = 0;
    // Copies of the constant tables, made at construction.
    uint16_t FormatWordsModel1[32] = {};
    uint16_t FormatWordsModel2[32] = {};
    int16_t Model1Versions[kQrModel1VersionCount][17] = {};
    int16_t Model2Versions[kQrModel2VersionCount][33] = {};
    int16_t MicroVersions[kMicroQrVersionRows][13] = {};
    int AlignmentTable[41][9] = {};
    int MicroQrMaskMap[4] = {1, 4, 6, 7};  // Micro QR mask reference -> QR mask pattern
    QrAppendHeader AppendHeader;
    QrJoinState Join;
};

}  // namespace vistrel
