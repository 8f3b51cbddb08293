// The data bit stream of QR Code and Micro QR symbols: the data readers prepare the module
// matrix (mirrored reading, mask removal, codeword extraction), have the codewords
// corrected and decode the segments (numeric, alphanumeric, byte, Kanji and the double-byte
// sets), with a structured-append header allowed in front.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr int kQrModel1 = 0;
constexpr int kQrModel2 = 1;
constexpr int kQrMicro = 2;

// Mode codes.
constexpr int kQrModeEnd = 0;
constexpr int kQrModeNumeric = 1;
constexpr int kQrModeAlphanumeric = 2;
constexpr int kQrModeAppend = 3;
constexpr int kQrModeByte = 4;
constexpr int kQrModeKanji = 8;
constexpr int kQrModeGb2312 = 0xD1;
constexpr int kQrModeBig5 = 0xD2;
constexpr int kQrModeKsx1001 = 0xD3;

// The Model 1 words that read the same in both bit orders.
constexpr int16_t kQrSymmetricFormatWord1 = 0x39CE;
constexpr int16_t kQrSymmetricFormatWord2 = 0x4631;

// The data readers: decoded bytes and a 0 into `out` (kDataBufferSize bytes); the data
// length, or -1 with FailBits 0x100 (and the correction's causes).
int QrReadModel1Data(EngineContext& ctx, uint8_t* out);
int QrReadModel2Data(EngineContext& ctx, uint8_t* out);
int MicroQrReadData(EngineContext& ctx, uint8_t* out);

// Corrects the codewords and decodes their segments; the data length (at least 1) or -1.
int QrDecodeBitStream(EngineContext& ctx, int model, uint8_t* codewords, uint8_t* out);

// A position in the data codewords: byte index and bit 7 (most significant) .. 0. Reads
// stop at `size` bytes: bits beyond read as 0.
struct QrBitCursor {
    const uint8_t* bytes;
    int size;
    int byte;
    int bit;
    void Skip(int n);
};
// The n-bit value (n 0..16) at the cursor, most significant bit first; the cursor stays.
int QrReadBits(const QrBitCursor& at, int n);

int QrModeIndicatorBits(int model, int version);
// The mode code of indicator value v, 0 for the terminator (phase 2 only), -1 when the
// value is not allowed there; phase 1 is the first segment, 2 a later one.
int QrCheckMode(int model, int v, int length, int phase);
int QrCountIndicatorLength(int model, int version, int mode);
int QrDataCapacity(EngineContext& ctx, int model, int version, int level);
// The segment's length in bits, or -1 when it would not end within the capacity.
int QrSegmentBits(int count, int mode, const QrBitCursor& at, int capacity);
// The next mode code at the cursor, 0 at the end of the stream, -1 on a violation.
int QrNextMode(int model, int version, const QrBitCursor& at, int capacity);

// Output of the segment decoders, bounded by the data buffer (room kept for the final 0).
struct QrDataOut {
    uint8_t* data;
    int length;
    bool Put(int byte);
};
// Segment decoders: 0, or -1 for a value out of range or a full buffer.
int QrDecodeNumeric(int count, QrBitCursor& at, QrDataOut& out);
int QrDecodeAlphanumeric(int count, QrBitCursor& at, QrDataOut& out);
int QrDecodeBytes(int count, QrBitCursor& at, QrDataOut& out);
int QrDecodeDoubleByte(int count, int mode, QrBitCursor& at, QrDataOut& out);

}  // namespace vistrel
