/*
 * Decodes a sampled QR or Micro QR matrix into data bytes. Each data reader checks version and
 * mask, prepares the matrix, extracts codewords into the shared work area and calls
 * QrDecodeBitStream, which corrects them in place before any data bit is read. The segment loop
 * then goes from count to length check, decoder and next mode, passing one cursor along. Reading
 * bits leaves that cursor where it is, so a consumed field needs a Skip of the same width. A
 * negative result at any stage ends the attempt, and the readers record the failure in FailBits.
 */
#include "symbologies/qr/decode/qr_bitstream.h"

#include "engine/context.h"
#include "symbologies/qr/decode/qr_block_correction.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/decode/qr_codewords.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

namespace {

// Counts bits from the start of the codewords, most significant bit first: byte 2, bit 5 is
// position 18.
int Position(const QrBitCursor& at) { return 8 * at.byte + 7 - at.bit; }

int ModeColumn(int mode) {
    switch (mode) {
        case kQrModeNumeric: return 0;
        case kQrModeAlphanumeric: return 1;
        case kQrModeByte: return 2;
        case kQrModeKanji:
        case kQrModeGb2312:
        case kQrModeBig5:
        case kQrModeKsx1001: return 3;
        default: return -1;
    }
}

bool IsDoubleByteSet(int mode) { return mode >= kQrModeGb2312 && mode <= kQrModeKsx1001; }

// A QR mode indicator at the cursor: 4 bits, or 8 when it reads 1101 (a subset number
// follows). Writes the indicator's length.
int ReadQrIndicator(const QrBitCursor& at, int& length) {
    length = 4;
    const int v = QrReadBits(at, 4);
    if (v != 13) return v;
    // The subset number is read together with its 1101 prefix, so 1101 0001 gives 0xD1, which is
    // the mode code itself.
    length = 8;
    return QrReadBits(at, 8);
}

int DecodeSegment(int mode, int count, QrBitCursor& at, QrDataOut& out) {
    switch (mode) {
        case kQrModeNumeric: return QrDecodeNumeric(count, at, out);
        case kQrModeAlphanumeric: return QrDecodeAlphanumeric(count, at, out);
        case kQrModeByte: return QrDecodeBytes(count, at, out);
        default: return QrDecodeDoubleByte(count, mode, at, out);
    }
}

// Steps 3 to 6 of the decode once the codewords are corrected; -1 on any data fault.
int DecodeSegments(EngineContext& ctx, int model, QrBitCursor at, int capacity, uint8_t* out) {
    const int version = ctx.Symbol.SymbolVersion;
    QrAppendHeader& header = ctx.Qr.AppendHeader;
    int length = QrModeIndicatorBits(model, version);
    int v = QrReadBits(at, length);
    if (model != kQrMicro && v == 13) v = ReadQrIndicator(at, length);
    int mode = QrCheckMode(model, v, length, 1);
    if (mode < 0) return -1;
    at.Skip(length);

    if (mode == kQrModeAppend) {
        const int position = QrReadBits(at, 4);
        at.Skip(4);
        const int countField = QrReadBits(at, 4);
        at.Skip(4);
        // Positions count from 0 and the count field is the last position, so position 2 with
        // count field 1 is refused, as is a sequence of one symbol.
        if (position > countField || (position == 0 && countField == 0)) return -1;
        header.Position = position;
        header.CountField = countField;
        header.Parity = QrReadBits(at, 8);
        at.Skip(8);
        header.HeaderFlag = 1;
        v = ReadQrIndicator(at, length);
        // Phase 2 refuses a second header. It lets a terminator through, but that mode has no
        // count column and fails at the start of the loop.
        mode = QrCheckMode(model, v, length, 2);
        if (mode < 0) return -1;
        at.Skip(length);
    } else if (header.HeaderFlag == 1) {
        // A flag still set from an earlier symbol means a sequence was under way, and this symbol,
        // having no header, breaks it.
        ctx.Qr.QrAppendBrokenSequence = 1;
        header.HeaderFlag = 0;
    }

    QrDataOut data{out, 0};
    for (;;) {
        const int countBits = QrCountIndicatorLength(model, version, mode);
        if (countBits < 0) return -1;
        const int count = QrReadBits(at, countBits);
        at.Skip(countBits);
        // Checked before decoding because reads past the end yield zeros instead of failing.
        const int bits = QrSegmentBits(count, mode, at, capacity);
        if (bits < 0 || DecodeSegment(mode, count, at, data) < 0) return -1;
        mode = QrNextMode(model, version, at, capacity);
        if (mode < 0) return -1;
        if (mode == kQrModeEnd) break;
        // QrNextMode only looks ahead, so the indicator is consumed here; the double-byte sets
        // have the eight-bit form.
        at.Skip(IsDoubleByteSet(mode) ? 8 : QrModeIndicatorBits(model, version));
    }
    if (data.length == 0) return -1;
    out[data.length] = 0;
    return data.length;
}

// Transposes the sampled matrix for a mirrored reading, unmasks it into the MappingMatrix.
void PrepareMatrix(EngineContext& ctx, bool transpose, int mask, int n) {
    // Works in place, so a second transposing call brings back the matrix as sampled. It comes
    // before unmasking because the mask pattern belongs to the upright grid.
    if (transpose) QrTransposeMatrix(ctx.Sampling.ModuleMatrix, n);
    QrUnmask(mask, n, ctx.Sampling.MappingMatrix, ctx.Sampling.ModuleMatrix);
}

}  // namespace

void QrBitCursor::Skip(int n) {
    // Goes through the absolute bit position, so a skip may cross bytes: from byte 0, bit 3, ten
    // bits lead to position 14, which is byte 1, bit 1.
    const int p = Position(*this) + n;
    byte = p >> 3;
    bit = 7 - (p & 7);
}

int QrReadBits(const QrBitCursor& at, int n) {
    int v = 0;
    for (int i = 0, p = Position(at); i < n; ++i, ++p) {
        const int k = p >> 3;
        const int b = k >= 0 && k < at.size ? (at.bytes[k] >> (7 - (p & 7))) & 1 : 0;
        v = (v << 1) | b;
    }
    return v;
}

bool QrDataOut::Put(int byte) {
    if (length >= kDataBufferSize - 1) return false;
    data[length++] = static_cast<uint8_t>(byte);
    return true;
}

// M1 has no indicator at all; M2, M3 and M4 use one, two and three bits.
int QrModeIndicatorBits(int model, int version) { return model == kQrMicro ? version - 1 : 4; }

int QrCheckMode(int model, int v, int length, int phase) {
    if (model == kQrMicro) {
        if (length == 0) return kQrModeNumeric;
        static constexpr int kMicroModes[4] = {kQrModeNumeric, kQrModeAlphanumeric, kQrModeByte,
                                               kQrModeKanji};
        return v >= 0 && v < 4 ? kMicroModes[v] : -1;
    }
    switch (v) {
        case kQrModeNumeric:
        case kQrModeAlphanumeric:
        case kQrModeByte:
        case kQrModeKanji:
        case kQrModeGb2312:
        case kQrModeBig5:
        case kQrModeKsx1001: return v;
        case kQrModeAppend: return phase == 1 ? v : -1;
        case kQrModeEnd: return phase == 2 ? v : -1;
        default: return -1;  // ECI, FNC1 and the other indicators
    }
}

int QrCountIndicatorLength(int model, int version, int mode) {
    const int column = ModeColumn(mode);
    if (column < 0) return -1;
    if (model == kQrMicro) {
        if (version < 1 || version > 4) return -1;
        const int bits = MicroQrCountIndicatorBits[version - 1][column];
        // An entry of 0 is refused as a mode the version does not offer.
        return bits > 0 ? bits : -1;
    }
    // Count fields change width at versions 10 and 27.
    return QrCountIndicatorBits[version <= 9 ? 0 : version <= 26 ? 1 : 2][column];
}

int QrDataCapacity(EngineContext& ctx, int model, int version, int level) {
    if (level < 0 || level > 3) return 0;
    if (model == kQrModel1) {
        if (version < 1 || version > kQrModel1VersionCount) return 0;
        const int16_t* r = ctx.Qr.Model1Versions[version - 1];
        return r[13 + level] * r[5 + level];
    }
    if (model == kQrModel2) {
        if (version < 1 || version > kQrModel2VersionCount) return 0;
        const int16_t* r = ctx.Qr.Model2Versions[version - 1];
        // The two groups of blocks can differ in length: 2 blocks of 15 and 2 of 16 give 62
        // codewords.
        return r[13 + level] * r[5 + level] + r[29 + level] * r[21 + level];
    }
    if (version < 1 || version > 4) return 0;
    return ctx.Qr.MicroVersions[version - 1][5 + level];
}

int QrSegmentBits(int count, int mode, const QrBitCursor& at, int capacity) {
    int bits;
    switch (mode) {
        // Eight digits take 10 * 2 + 7 = 27 bits.
        case kQrModeNumeric: bits = 10 * (count / 3) + (count % 3 == 1 ? 4 : count % 3 == 2 ? 7 : 0); break;
        case kQrModeAlphanumeric: bits = 11 * (count / 2) + 6 * (count % 2); break;
        case kQrModeByte: bits = 8 * count; break;
        default: bits = 13 * count; break;
    }
    if (capacity <= 0) return -1;
    // Index of the last byte touched. Those 27 bits from byte 0, bit 3 give (4 + 27 + 7) / 8 - 1 =
    // 3, so a capacity of 4 is enough.
    const int last = at.byte + (7 - at.bit + bits + 7) / 8 - 1;
    return last < capacity ? bits : -1;
}

int QrNextMode(int model, int version, const QrBitCursor& at, int capacity) {
    if (model == kQrMicro) {
        if (version < 1 || version > 4) return -1;
        // The last data codeword of some versions is only partly used, so its missing bits come
        // off. A negative remainder means the segment ran into them.
        const int remaining = 8 * capacity - Position(at) - MicroQrHalfCodewordBits[version - 1];
        const int terminator = MicroQrTerminatorBits[version - 1];
        if (remaining < terminator) return remaining >= 0 ? kQrModeEnd : -1;
        // Tested before the indicator because numeric mode is also all zeros in Micro QR.
        if (QrReadBits(at, terminator) == 0) return kQrModeEnd;
        const int length = QrModeIndicatorBits(model, version);
        return QrCheckMode(model, QrReadBits(at, length), length, 2);
    }
    int length;
    // In the last codeword no further segment can fit, since an indicator and a count take at
    // least twelve bits. It must hold a terminator, or too few bits for one.
    if (at.byte + 1 >= capacity) {
        if (at.byte >= capacity) return at.byte == capacity && at.bit == 7 ? kQrModeEnd : -1;
        if (at.bit < 3) return kQrModeEnd;  // fewer than four bits left
        return ReadQrIndicator(at, length) == kQrModeEnd ? kQrModeEnd : -1;
    }
    const int v = ReadQrIndicator(at, length);
    return QrCheckMode(model, v, length, 2);
}

int QrDecodeNumeric(int count, QrBitCursor& at, QrDataOut& out) {
    for (; count >= 3; count -= 3) {
        const int v = QrReadBits(at, 10);
        at.Skip(10);
        // Ten bits can hold up to 1023, so values above 999 are refused; 57 is written as 057.
        if (v > 999 || !out.Put('0' + v / 100) || !out.Put('0' + v / 10 % 10) ||
            !out.Put('0' + v % 10))
            return -1;
    }
    if (count == 2) {
        const int v = QrReadBits(at, 7);
        at.Skip(7);
        if (v > 99 || !out.Put('0' + v / 10) || !out.Put('0' + v % 10)) return -1;
    } else if (count == 1) {
        const int v = QrReadBits(at, 4);
        at.Skip(4);
        if (v > 9 || !out.Put('0' + v)) return -1;
    }
    return 0;
}

int QrDecodeAlphanumeric(int count, QrBitCursor& at, QrDataOut& out) {
    for (; count >= 2; count -= 2) {
        const int v = QrReadBits(at, 11);
        at.Skip(11);
        // A pair is first * 45 + second, at most 44 * 45 + 44 = 2024; 462 gives table entries 10
        // and 12.
        if (v > 2024 || !out.Put(QrAlphanumericChars[v / 45]) ||
            !out.Put(QrAlphanumericChars[v % 45]))
            return -1;
    }
    if (count == 1) {
        const int v = QrReadBits(at, 6);
        at.Skip(6);
        if (v > 44 || !out.Put(QrAlphanumericChars[v])) return -1;
    }
    return 0;
}

int QrDecodeBytes(int count, QrBitCursor& at, QrDataOut& out) {
    for (int i = 0; i < count; ++i) {
        const int v = QrReadBits(at, 8);
        at.Skip(8);
        if (!out.Put(v)) return -1;
    }
    return 0;
}

int QrDecodeDoubleByte(int count, int mode, QrBitCursor& at, QrDataOut& out) {
    for (int i = 0; i < count; ++i) {
        const int v = QrReadBits(at, 13);
        at.Skip(13);
        int first, second;
        if (mode == kQrModeKanji) {
            // Shift JIS: 0x8140..0x9FFC and 0xE040..0xEBBF.
            const int x = (v / 192) * 256 + v % 192;
            // The packing leaves out the gap between the two lead byte ranges. 3487 is 18 * 192 +
            // 31, so x is 0x121F and the code 0x935F. From 5952 = 31 * 192 on, the larger offset
            // jumps to lead byte 0xE0.
            const int code = (x + (v > 5951 ? 0xC140 : 0x8140)) & 0xFFFF;
            if (code < 0x8000 || (code >= 0xA000 && code <= 0xDFFF)) return -1;
            first = code >> 8;
            second = code & 0xFF;
        } else if (mode == kQrModeGb2312) {
            const int x = (v / 96) * 256 + v % 96;
            // The first ten rows have lead bytes from 0xA1; the later ones begin at 0xB0, so 960
            // gives 0x0A00 + 0xA6A1 = 0xB0A1.
            const int code = (x + (x < 0x0A00 ? 0xA1A1 : 0xA6A1)) & 0xFFFF;
            if (!((code >= 0xA1A1 && code <= 0xAAFF) || (code >= 0xB0A0 && code <= 0xFAFF)))
                return -1;
            first = code >> 8;
            second = code & 0xFF;
        } else if (mode == kQrModeBig5) {
            int r;
            // Each lead byte covers 157 trail bytes: 0 to 470 fill three lead bytes from 0xA1, 471
            // to 5965 fill 35 from 0xA4, and the rest start at 0xC9.
            if (v <= 470) {
                first = 0xA1 + v / 157;
                r = v % 157;
            } else if (v <= 5965) {
                first = 0xA4 + (v - 471) / 157;
                r = (v - 471) % 157;
            } else {
                first = 0xC9 + (v - 5966) / 157;
                r = (v - 5966) % 157;
            }
            // Trail bytes run from 0x40 to 0x7E, then from 0xA1 to 0xFE, so r = 63 gives 0xA1.
            second = r <= 62 ? r + 0x40 : r + 0x62;
        } else {  // KS X 1001
            int r;
            // Each lead byte covers 94 trail bytes from 0xA1. Value 954 gives 0xB0A1 and 3304
            // gives 0xCAA1.
            if (v <= 953) {
                first = 0xA1 + v / 94;
                r = v % 94;
            } else if (v <= 3303) {
                first = 0xB0 + (v - 954) / 94;
                r = (v - 954) % 94;
            } else {
                first = 0xCA + (v - 3304) / 94;
                r = (v - 3304) % 94;
            }
            second = r + 0xA1;
        }
        if (!out.Put(first & 0xFF) || !out.Put(second & 0xFF)) return -1;
    }
    return 0;
}

int QrDecodeBitStream(EngineContext& ctx, int model, uint8_t* codewords, uint8_t* out) {
    ctx.Qr.QrAppendBrokenSequence = 0;
    int firstByte = 0, firstBit = 7, r;
    if (model == kQrModel1)
        r = QrCorrectModel1(ctx, codewords, firstByte, firstBit);
    else if (model == kQrModel2)
        r = QrCorrectModel2(ctx, codewords, firstByte, firstBit);
    else
        r = MicroQrCorrect(ctx, codewords, firstByte, firstBit);
    SymbolInfo& work = *ctx.Source.WorkRecord;
    if (r < 0) {
        work[10] = -1;
        return -1;
    }
    work[10] = ctx.Qr.QrCorrectedCount;

    const CurrentSymbol& s = ctx.Symbol;
    const int capacity = QrDataCapacity(ctx, model, s.SymbolVersion, s.EcLevel);
    const QrBitCursor start{codewords, capacity, firstByte, firstBit};
    const int length = DecodeSegments(ctx, model, start, capacity, out);
    if (length < 0) ctx.Symbol.FailBits |= kQrFailBitStream;
    return length;
}

int QrReadModel1Data(EngineContext& ctx, uint8_t* out) {
    CurrentSymbol& s = ctx.Symbol;
    QrWorkArea& qr = ctx.Qr;
    if (qr.QrCandidateLayout != 0 && ctx.Run.MirrorModeCopy == 1 &&
        (qr.QrFormatWord == kQrSymmetricFormatWord1 ||
         qr.QrFormatWord == kQrSymmetricFormatWord2)) {
        // These format words read the same in both directions, so they cannot tell whether the
        // symbol is mirrored. State 3 with orientation 2 asks for both readings, the transposed
        // one first.
        qr.QrMirrorState = 3;
        s.Orientation = 2;
    } else {
        qr.QrMirrorState = s.Orientation;
    }
    const int n = 4 * s.SymbolVersion + 17;
    if (s.SymbolVersion >= 1 && s.SymbolVersion <= kQrModel1VersionCount && s.MaskPattern >= 0 &&
        s.MaskPattern <= 7) {
        for (;;) {
            // The Model 1 extraction adds to this count, so each attempt starts it at 0.
            qr.QrCodewordCount = 0;
            PrepareMatrix(ctx, s.Orientation == 1 || (s.Orientation == 2 && qr.QrMirrorState == 3),
                          s.MaskPattern, n);
            QrExtractModel1Codewords(ctx, n, ctx.Sampling.MappingMatrix, qr.QrCodewords,
                                     qr.QrErasureFlags);
            qr.QrCodewords[0] &= 0x0F;
            const int r = QrDecodeBitStream(ctx, kQrModel1, qr.QrCodewords, out);
            if (r >= 0) return r;
            // Before the second attempt Orientation becomes 1, so the loop runs at most twice.
            if (s.Orientation != 2 || qr.QrMirrorState != 3) break;
            s.Orientation = 1;  // the second attempt reads the matrix as sampled
        }
    }
    s.FailBits |= kQrFailBitStream;
    return -1;
}

int QrReadModel2Data(EngineContext& ctx, uint8_t* out) {
    CurrentSymbol& s = ctx.Symbol;
    QrWorkArea& qr = ctx.Qr;
    if (s.SymbolVersion >= 1 && s.SymbolVersion <= kQrModel2VersionCount && s.MaskPattern >= 0 &&
        s.MaskPattern <= 7) {
        PrepareMatrix(ctx, s.Orientation == 1, s.MaskPattern, 4 * s.SymbolVersion + 17);
        qr.QrCodewordCount =
            QrExtractCodewords(ctx, kQrTypeModel2, s.SymbolVersion, s.EcLevel,
                               ctx.Sampling.MappingMatrix, qr.QrCodewords,
                               ctx.Sampling.ModuleMatrix, qr.QrErasureFlags);
        const int r = QrDecodeBitStream(ctx, kQrModel2, qr.QrCodewords, out);
        if (r >= 0) return r;
    }
    s.FailBits |= kQrFailBitStream;
    return -1;
}

int MicroQrReadData(EngineContext& ctx, uint8_t* out) {
    CurrentSymbol& s = ctx.Symbol;
    QrWorkArea& qr = ctx.Qr;
    if (s.SymbolVersion >= 1 && s.SymbolVersion <= 4 && s.MaskPattern >= 0 && s.MaskPattern <= 3) {
        // Micro QR has four masks, which the map translates to the eight-mask numbering of
        // QrUnmask; sides run from 11 to 17 modules.
        PrepareMatrix(ctx, s.Orientation == 1, qr.MicroQrMaskMap[s.MaskPattern],
                      2 * s.SymbolVersion + 9);
        qr.QrCodewordCount =
            QrExtractCodewords(ctx, kQrTypeMicro, s.SymbolVersion, s.EcLevel,
                               ctx.Sampling.MappingMatrix, qr.QrCodewords,
                               ctx.Sampling.ModuleMatrix, qr.QrErasureFlags);
        const int r = QrDecodeBitStream(ctx, kQrMicro, qr.QrCodewords, out);
        if (r >= 0) return r;
    }
    s.FailBits |= kQrFailBitStream;
    return -1;
}

}  // namespace vistrel
