/*
 * Moves modules from the matrix into codewords. A mirrored matrix is transposed first, then
 * unmasked, then extracted. Model 2 and Micro QR share one placement walk, which skips what the
 * function map marks and passes the other bits to a sink that puts whole codewords in block order.
 * Model 1 has its own reader with a fixed layout and uses no map. QrExtractCodewords builds the
 * map in the shared work area, while the plain variant uses the one already there, so it must
 * follow a full extraction of the same type and version.
 */
#include "symbologies/qr/decode/qr_codewords.h"

#include <cstring>

#include "engine/context.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

namespace {

bool ValidSide(int n) { return n >= 1 && n <= kGridSide; }

// Column 0 is the most significant bit of byte 0; column 10 is bit 0x20 of byte 1.
int Bit(const QrBitMatrix& m, int r, int c) { return (m[r][c >> 3] >> (7 - (c & 7))) & 1; }

void SetBit(QrBitMatrix& m, int r, int c) {
    m[r][c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
}

void MarkRect(QrBitMatrix& m, int n, int row0, int col0, int rows, int cols) {
    for (int r = row0; r < row0 + rows; ++r)
        for (int c = col0; c < col0 + cols; ++c)
            if (r >= 0 && c >= 0 && r < n && c < n) SetBit(m, r, c);
}

// Where each codeword read goes in the block layout: the symbol interleaves its blocks
// codeword by codeword, data first (the longer blocks' last data codeword in a round of its
// own), then the check codewords.
struct Deinterleave {
    int total = 0;
    int blocks1 = 1, data1 = 0, blocks2 = 0, data2 = 0, check = 0;
    bool keepOrder = true;  // Micro QR: one block

    // False when the row does not describe a usable layout.
    bool LoadModel2(const int16_t* row, int level) {
        if (level < 0 || level > 3) return false;
        total = row[0];
        blocks1 = row[13 + level];
        data1 = row[5 + level];
        blocks2 = row[29 + level];
        data2 = row[21 + level];
        check = row[1 + level] - data1;
        keepOrder = false;
        // With these conditions met, Place maps the codewords one to one onto 0 to total - 1, so
        // no slot is written twice or left out.
        return total > 0 && total <= kQrMaxCodewords && blocks1 > 0 && check > 0 &&
               (blocks2 == 0 || data2 == data1 + 1) &&
               blocks1 * data1 + blocks2 * data2 + (blocks1 + blocks2) * check == total;
    }

    int Place(int q) const {
        if (keepOrder) return q;
        const int blocks = blocks1 + blocks2;
        const int allData = blocks1 * data1 + blocks2 * data2;
        auto dataStart = [&](int b) {
            return b < blocks1 ? b * data1 : blocks1 * data1 + (b - blocks1) * data2;
        };
        // With 2 blocks of 15, 2 of 16 and 18 check codewords each, codeword 5 is the second of
        // block 1 and goes to 15 + 1 = 16. Codewords 60 and 61 are the extra ones of the longer
        // blocks and go to 45 and 61. Check codewords start at 62, and codeword 63 goes to 62 + 18
        // = 80.
        if (q < blocks * data1) return dataStart(q % blocks) + q / blocks;
        if (q < allData) return dataStart(blocks1 + q - blocks * data1) + data1;
        const int e = q - allData;
        return allData + (e % blocks) * check + e / blocks;
    }
};

// Collects modules eight at a time into codewords.
class CodewordSink {
public:
    // Keeps a reference to the layout, which must outlive the sink.
    CodewordSink(uint8_t* out, uint8_t* flags, int limit, const Deinterleave& order)
        : out_(out), flags_(flags), limit_(limit), order_(order) {}

    void Add(int bit, int sampledBit) {
        value_ = (value_ << 1) | bit;
        sampled_ = (sampled_ << 1) | sampledBit;
        if (++bits_ == 8) Emit();
    }
    // Pads a partial codeword with zero bits and emits it.
    void Flush() {
        if (bits_ == 0) return;
        value_ <<= 8 - bits_;
        sampled_ <<= 8 - bits_;
        Emit();
    }
    int Count() const { return count_; }

private:
    void Emit() {
        // Codewords beyond the limit are dropped, and so are left-over bits unless Flush is
        // called.
        if (count_ < limit_) {
            const int at = order_.Place(count_);
            out_[at] = static_cast<uint8_t>(value_);
            // The flag judges the bits before unmasking, where a covered area reads as all light
            // or all dark; once unmasked it would show the mask pattern instead.
            if (flags_) flags_[at] = sampled_ == 0 || sampled_ == 0xFF;
            ++count_;
        }
        value_ = sampled_ = bits_ = 0;
    }

    uint8_t* out_;
    uint8_t* flags_;
    int limit_;
    const Deinterleave& order_;
    int value_ = 0, sampled_ = 0, bits_ = 0, count_ = 0;
};

// Model 2 and Micro QR placement: column pairs from the right edge leftwards, alternately
// up and down, the right-hand module first, skipping function modules (and, for Model 2,
// the vertical timing column 6).
int ReadPlacement(EngineContext& ctx, int type, int version, int level,
                  const QrBitMatrix& unmasked, uint8_t* out, const QrBitMatrix* sampled,
                  uint8_t* flags) {
    Deinterleave order;
    int n;
    if (type == kQrTypeMicro) {
        if (version < 1 || version > 4 || level < 0 || level > 3) return 0;
        order.total = ctx.Qr.MicroVersions[version - 1][0];
        n = 2 * version + 9;
    } else {
        if (version < 1 || version > kQrModel2VersionCount) return 0;
        if (!order.LoadModel2(ctx.Qr.Model2Versions[version - 1], level)) return 0;
        n = 4 * version + 17;
    }
    const QrBitMatrix& map = ctx.Qr.QrFunctionMap;
    CodewordSink sink(out, flags, order.total, order);
    bool upwards = true;
    for (int right = n - 1; right > 0; right -= 2) {
        // Column 6 is the timing column, so the pairs shift by one and end at columns 1 and 0.
        // Micro QR keeps even right-hand columns down to 2, which leaves out its timing column 0.
        if (type != kQrTypeMicro && right == 6) right = 5;
        for (int i = 0; i < n; ++i) {
            const int r = upwards ? n - 1 - i : i;
            for (int c = right; c >= right - 1; --c) {
                if (Bit(map, r, c)) continue;
                sink.Add(Bit(unmasked, r, c), sampled ? Bit(*sampled, r, c) : 0);
            }
        }
        upwards = !upwards;
    }
    // A Micro QR symbol can end with half a codeword; Model 2 leaves only remainder bits, which
    // carry no data.
    if (type == kQrTypeMicro) sink.Flush();
    return sink.Count();
}

// Model 1 reading order. Blocks of two columns by four rows (lowest row r) or four columns
// by two rows (lower row r), read as the codeword's bits from the most significant.
class Model1Reader {
public:
    Model1Reader(const QrBitMatrix& m, int n, uint8_t* out, uint8_t* flags)
        : m_(m), n_(n), out_(out), flags_(flags) {}

    void Run() {
        const int n = n_, c = n - 1;
        // Right-hand area: the two outer column pairs, skipping the extension patterns.
        for (int pair = 0; pair < 2; ++pair)
            for (int r = c; r > 8; r -= 4) {
                // Extension patterns touch only the outermost pair: with n = 25, the block at r =
                // 16 is left out.
                if (pair == 0 && IsExtension(n, r)) continue;
                TwoByFour(r, c - 2 * pair);
            }
        for (int r = c; r > 8; r -= 2) FourByTwo(r, n - 5);
        // The middle strips, row 6 (horizontal timing) left out.
        for (int s = n - 9; s > 8; s -= 4)
            for (int r = c; r > 0; r -= 2) {
                // Changing r itself keeps the later pairs of the strip off row 6: 5 and 4, 3 and
                // 2, 1 and 0.
                if (r == 6) r = 5;
                if (r == c && IsExtension(n, s)) continue;
                FourByTwo(r, s);
            }
        // Between the two left-hand finders, column 6 (vertical timing) left out.
        for (int right : {8, 5, 3, 1})
            for (int b = 0, r = n - 9; b < (n - 18) / 4 + 1; ++b, r -= 4) TwoByFour(r, right);
    }
    int Count() const { return count_; }

private:
    // Rows (columns) n - 9, n - 17, ... above 12 hold the extension patterns.
    static bool IsExtension(int n, int v) { return v > 12 && v <= n - 9 && (n - 9 - v) % 8 == 0; }

    void TwoByFour(int r, int right) {
        int v = 0;
        // Each row adds two bits, right before left, so the lowest right module becomes bit 7.
        for (int k = 0; k < 4; ++k) v = (v << 2) | (Bit(m_, r - k, right) << 1) | Bit(m_, r - k, right - 1);
        Emit(v);
    }
    void FourByTwo(int r, int right) {
        int v = 0;
        // The lower row fills bits 7 to 4 from right to left, and the row above it bits 3 to 0.
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 4; ++j) v = (v << 1) | Bit(m_, r - k, right - j);
        Emit(v);
    }
    void Emit(int v) {
        if (count_ >= kQrMaxCodewords) return;
        out_[count_] = static_cast<uint8_t>(v);
        if (flags_) flags_[count_] = v == 0 || v == 0xFF;
        ++count_;
    }

    const QrBitMatrix& m_;
    int n_;
    uint8_t* out_;
    uint8_t* flags_;
    int count_ = 0;
};

bool ValidModel1Side(int n) { return n >= 21 && n <= 4 * kQrModel1VersionCount + 17 && (n - 17) % 4 == 0; }

}  // namespace

void QrTransposeMatrix(QrBitMatrix& m, int n) {
    if (!ValidSide(n)) return;
    // Only the part above the diagonal is visited, each pair once; visiting both halves would swap
    // everything back.
    for (int r = 0; r < n; ++r)
        for (int c = r + 1; c < n; ++c) {
            const int a = Bit(m, r, c), b = Bit(m, c, r);
            if (a == b) continue;
            m[r][c >> 3] ^= static_cast<uint8_t>(0x80 >> (c & 7));
            m[c][r >> 3] ^= static_cast<uint8_t>(0x80 >> (r & 7));
        }
}

void QrUnmask(int mask, int n, QrBitMatrix& out, const QrBitMatrix& in) {
    if (!ValidSide(n) || mask < 0 || mask > 7) return;
    const int bytes = (n + 7) / 8;
    for (int r = 0; r < n; ++r) {
        // Each mask repeats after 12 rows and 24 columns, hence three bytes per row. Function
        // modules are flipped too, which does not matter because extraction skips them.
        const uint8_t(&pattern)[3] = QrMaskBytes.bytes[mask][r % 12];
        for (int b = 0; b < bytes; ++b) out[r][b] = static_cast<uint8_t>(in[r][b] ^ pattern[b % 3]);
    }
}

void QrBuildFunctionMap(EngineContext& ctx, int type, int version) {
    QrBitMatrix& map = ctx.Qr.QrFunctionMap;
    if (type == kQrTypeMicro) {
        if (version < 1 || version > 4) return;
        const int n = 2 * version + 9;
        for (int r = 0; r < n; ++r) std::memset(map[r], 0, kMatrixRowBytes);
        MarkRect(map, n, 0, 0, 9, 9);  // finder, separator, format information
        MarkRect(map, n, 0, 0, 1, n);  // timing
        MarkRect(map, n, 0, 0, n, 1);
        return;
    }
    if (version < 1 || version > kQrModel2VersionCount) return;
    const int n = 4 * version + 17;
    for (int r = 0; r < n; ++r) std::memset(map[r], 0, kMatrixRowBytes);
    MarkRect(map, n, 0, 0, 9, 9);
    MarkRect(map, n, 0, n - 8, 9, 8);
    MarkRect(map, n, n - 8, 0, 8, 9);  // column 8 holds the dark module
    MarkRect(map, n, 6, 0, 1, n);
    MarkRect(map, n, 0, 6, n, 1);
    // Centre coordinates start at entry 1, and a 0 ends the list.
    const int* row = ctx.Qr.AlignmentTable[version];
    int count = 0;
    while (count < 8 && row[1 + count] != 0) ++count;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            // Three corner combinations fall on the finders and have no alignment pattern; three
            // centres give 9 - 3 = 6 patterns.
            const bool onFinder = (i == 0 && j == 0) || (i == 0 && j == count - 1) ||
                                  (i == count - 1 && j == 0);
            if (!onFinder) MarkRect(map, n, row[1 + i] - 2, row[1 + j] - 2, 5, 5);
        }
    // From version 7 on, two areas of 3 by 6 modules hold version information.
    if (version >= 7) {
        MarkRect(map, n, n - 11, 0, 3, 6);
        MarkRect(map, n, 0, n - 11, 6, 3);
    }
}

int QrExtractCodewords(EngineContext& ctx, int type, int version, int level,
                       const QrBitMatrix& unmasked, uint8_t* out, const QrBitMatrix& sampled,
                       uint8_t* flags) {
    QrBuildFunctionMap(ctx, type, version);
    return ReadPlacement(ctx, type, version, level, unmasked, out, &sampled, flags);
}

int QrExtractCodewordsPlain(EngineContext& ctx, int type, int version, int level,
                            const QrBitMatrix& unmasked, uint8_t* out) {
    return ReadPlacement(ctx, type, version, level, unmasked, out, nullptr, nullptr);
}

void QrExtractModel1Codewords(EngineContext& ctx, int n, const QrBitMatrix& unmasked,
                              uint8_t* out, uint8_t* flags) {
    if (!ValidModel1Side(n)) return;
    Model1Reader reader(unmasked, n, out, flags);
    reader.Run();
    // Adds to the count, so the caller has to reset it first.
    ctx.Qr.QrCodewordCount += reader.Count();
}

void QrExtractModel1CodewordsPlain(EngineContext&, int n, const QrBitMatrix& unmasked,
                                   uint8_t* out) {
    if (!ValidModel1Side(n)) return;
    // The number of codewords is not stored, so a retry keeps the count of the first extraction.
    Model1Reader(unmasked, n, out, nullptr).Run();
}

}  // namespace vistrel
