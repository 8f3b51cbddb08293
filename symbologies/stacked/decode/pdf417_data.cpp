#include "symbologies/stacked/decode/pdf417_data.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/stacked/composite/composite_data.h"
#include "symbologies/stacked/decode/pdf417_data_tables.h"

namespace vistrel {
namespace {

constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
constexpr int kByteShift = 913;
constexpr int kCompositeLink = 920;
constexpr int kLatchByteSix = 924;
constexpr int kMacroBlock = 928;
constexpr int kMacroOptional = 923;
constexpr int kMacroLast = 922;

// The data walk: codewords, the cursor, and the output buffer with its bound.
struct DataWalk {
    const int16_t* cw;
    int count;
    int pos = 0;
    uint8_t* out;
    int length;
    int capacity;  // bytes that may be written (one stays for the closing 0)

    bool Put(uint8_t b) {
        if (length >= capacity) return false;
        out[length++] = b;
        return true;
    }
    bool Put(const uint8_t* p, int n) {
        for (int i = 0; i < n; ++i)
            if (!Put(p[i])) return false;
        return true;
    }
};

// Text compaction from the cursor in the given sub-mode; false on a bad shift or overflow.
bool TextCompaction(DataWalk& d, int mode) {
    int shift = -1;  // sub-mode of a pending one-character shift
    while (d.pos < d.count) {
        const int c = d.cw[d.pos];
        if (c >= 900) {
            if (c != kByteShift) break;
            // Byte shift: one byte, then text goes on; a pending punctuation shift is dropped.
            if (d.pos + 1 >= d.count || d.cw[d.pos + 1] > 255 || d.cw[d.pos + 1] < 0) return false;
            if (!d.Put(static_cast<uint8_t>(d.cw[d.pos + 1]))) return false;
            d.pos += 2;
            if (shift == kTextPunctuation) shift = -1;
            continue;
        }
        if (c < 0) return false;
        ++d.pos;
        const int values[2] = {c / 30, c % 30};
        for (int v : values) {
            if (shift >= 0) {
                const uint8_t ch = TextCompactionTable[v][shift];
                if (ch < 4 || ch >= kTextShiftBase) return false;
                if (!d.Put(ch)) return false;
                shift = -1;
                continue;
            }
            const uint8_t e = TextCompactionTable[v][mode];
            if (e < 4) mode = e;
            else if (e >= kTextShiftBase) shift = e - kTextShiftBase;
            else if (!d.Put(e)) return false;
        }
    }
    return true;  // a shift left at the end is padding
}

// Byte compaction; sixByte: the block was opened by 924.
bool ByteCompaction(DataWalk& d, bool sixByte) {
    while (d.pos < d.count && d.cw[d.pos] < 900) {
        int n = 0;
        while (n < 5 && d.pos + n < d.count && d.cw[d.pos + n] < 900) ++n;
        if (d.pos + n < d.count && d.cw[d.pos + n] == kByteShift && n < 5) return false;
        const bool more = d.pos + n < d.count && d.cw[d.pos + n] < 900;
        if (n == 5 && (sixByte || more)) {
            uint64_t v = 0;
            for (int i = 0; i < 5; ++i) v = v * 900 + static_cast<uint64_t>(d.cw[d.pos + i]);
            if (v >= (uint64_t{1} << 48)) return false;
            for (int i = 5; i >= 0; --i)
                if (!d.Put(static_cast<uint8_t>(v >> (8 * i)))) return false;
        } else {
            for (int i = 0; i < n; ++i)
                if (!d.Put(static_cast<uint8_t>(d.cw[d.pos + i] & 0xFF))) return false;
        }
        d.pos += n;
    }
    if (d.pos < d.count && d.cw[d.pos] == kByteShift) return false;
    return true;
}

// Decimal digits of the base-900 number of codewords [from, from + k), in text, most
// significant first; returns the digit count.
int Base900Digits(const int16_t* cw, int k, char* text) {
    uint32_t limbs[6] = {};  // base 10^9, least significant first; 900^15 < 10^45
    int used = 1;
    for (int i = 0; i < k; ++i) {
        uint64_t carry = static_cast<uint64_t>(cw[i]);
        for (int j = 0; j < used; ++j) {
            const uint64_t t = static_cast<uint64_t>(limbs[j]) * 900 + carry;
            limbs[j] = static_cast<uint32_t>(t % 1000000000u);
            carry = t / 1000000000u;
        }
        if (carry && used < 6) limbs[used++] = static_cast<uint32_t>(carry);
    }
    int n = 0;
    for (int j = used - 1; j >= 0; --j) {
        char buf[10];
        uint32_t v = limbs[j];
        for (int q = 8; q >= 0; --q) {
            buf[q] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        for (int q = 0; q < 9; ++q) {
            if (n == 0 && buf[q] == '0') continue;
            text[n++] = buf[q];
        }
    }
    if (n == 0) text[n++] = '0';
    return n;
}

// Numeric compaction: groups of up to 15 codewords, each written without its leading digit.
bool NumericCompaction(DataWalk& d) {
    while (d.pos < d.count && d.cw[d.pos] < 900) {
        int k = 0;
        while (k < 15 && d.pos + k < d.count && d.cw[d.pos + k] < 900) {
            if (d.cw[d.pos + k] < 0) return false;
            ++k;
        }
        char text[48];
        const int n = Base900Digits(d.cw + d.pos, k, text);
        for (int i = 1; i < n; ++i)
            if (!d.Put(static_cast<uint8_t>(text[i]))) return false;
        d.pos += k;
    }
    return true;
}

// Macro control block after 928: segment index, file identifier, optional fields and the
// last-segment flag; none of it reaches the output.
void MacroControlBlock(EngineContext& ctx, DataWalk& d) {
    Pdf417MacroInfo& m = ctx.Stacked.Macro;
    m.present = 1;
    int k = 0;
    while (k < 2 && d.pos + k < d.count && d.cw[d.pos + k] < 900 && d.cw[d.pos + k] >= 0) ++k;
    if (k > 0) {
        char text[48];
        const int n = Base900Digits(d.cw + d.pos, k, text);
        int index = 0;
        for (int i = 1; i < n && index < 100000000; ++i) index = index * 10 + (text[i] - '0');
        m.segmentIndex = index;
    }
    d.pos += k;
    while (d.pos < d.count && d.cw[d.pos] < 900) ++d.pos;  // the file identifier
    while (d.pos < d.count) {
        const int c = d.cw[d.pos];
        if (c == kMacroOptional) {
            d.pos += 2;  // the field designator
            while (d.pos < d.count && d.cw[d.pos] < 900) ++d.pos;
        } else if (c == kMacroLast) {
            m.lastSegment = 1;
            ++d.pos;
        } else {
            break;
        }
    }
}

}  // namespace

int Pdf417DecodeData(EngineContext& ctx, int countGiven, const int16_t* codewords, int available) {
    CurrentSymbol& sym = ctx.Symbol;
    sym.DataLength = 0;
    if (!codewords || available < 0) return 0;
    int count = available;
    const int16_t* cw = codewords;
    if (countGiven == 0) {
        if (available < 1) return 0;
        const int descriptor = codewords[0];
        if (descriptor < 1 || descriptor > available) return 0;
        count = descriptor - 1;
        cw = codewords + 1;
    }
    // A composite component's data follow the linear component's when that was read first.
    const CompositeJoinState& composite = ctx.Stacked.Composite;
    auto& road = ctx.Linear.Road;
    const bool eanFirst = composite.LinearKind == 5 && ctx.Run.SymbologyMask >= 0x80 &&
                          (ctx.Linear.CompositeKinds & 0x030);
    int start = 0;
    if ((road.CompositeLinkFlag > 0 || eanFirst) && composite.LinearLength > 0)
        start = std::min(composite.LinearLength, kDataBufferSize - 1);
    DataWalk d{cw, count, 0, sym.SymbolData, start, kDataBufferSize - 1};
    bool trailer = false, compositeData = false;
    while (d.pos < d.count) {
        const bool first = d.pos == 0;
        const int c = d.cw[d.pos];
        bool ok = true;
        if (c < 0) {
            ok = false;
        } else if (c <= kLatchText) {
            if (c == kLatchText) ++d.pos;
            ok = TextCompaction(d, kTextAlpha);
        } else if (c == kLatchByte || c == kLatchByteSix) {
            ++d.pos;
            const int begin = d.length;
            ok = ByteCompaction(d, c == kLatchByteSix);
            if (ok && compositeData) {
                // The bytes are the composite component's bit string: its element string
                // replaces them, and nothing after the block is read.
                const int n = CompositeDecodeBytes(ctx.Stacked.CompositeBits, sym.SymbolData + begin, d.length - begin,
                                                   sym.SymbolData + begin, kDataBufferSize - begin);
                if (n <= 0) return 0;
                sym.DataLength = begin + n;
                return 1;
            }
        } else if (c == kCompositeLink) {
            ++d.pos;
            road.CompositeLinkFlag = 1;
            if (composite.LinearLength <= 0) ctx.Stacked.Composite.Parked = 1;
            compositeData = true;
        } else if (c == kLatchNumeric) {
            ++d.pos;
            ok = NumericCompaction(d);
        } else if (c >= 903 && c <= 905) {
            if (first) return 0;
            ++d.pos;
            ok = d.Put(29);
            if (ok) ok = c == 905 ? NumericCompaction(d) : TextCompaction(d, c == 903 ? kTextAlpha : kTextMixed);
        } else if (c == kByteShift) {
            if (!first) return 0;
            ok = TextCompaction(d, kTextAlpha);
        } else if (c == 916 || c == 917) {
            if (!first) return 0;
            ++d.pos;
            trailer = true;
            ok = d.Put(c == 916 ? MacroHeader05 : MacroHeader06, 7);
            if (ok) ok = c == 916 ? NumericCompaction(d) : TextCompaction(d, kTextMixed);
        } else if (c == kMacroBlock) {
            ++d.pos;
            MacroControlBlock(ctx, d);
        } else {
            return 0;  // ECI and reserved codewords
        }
        if (!ok) return 0;
    }
    if (trailer && !d.Put(MacroTrailer, 2)) return 0;
    sym.DataLength = d.length;
    return 1;
}

}  // namespace vistrel
