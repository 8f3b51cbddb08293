/*
 * Turns the list text into entries, maps their letters to symbology bits and, once matching has
 * given each entry a symbol, joins the symbols' data into one result. ParseMultiBar fills the
 * entries that the matching code compares symbols with; that code sets AssignedData and
 * AssignedCount, on which JoinMultiBarResults depends. The joined bytes replace the current
 * symbol's data.
 */
#include "symbologies/linear/multibar.h"

#include <cstring>

#include "engine/context.h"

namespace vistrel {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal length at p; false when there are no digits or it is longer than a kept
// symbol may be.
bool ReadLength(const char*& p, int& value) {
    if (!IsDigit(*p)) return false;
    value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        // Testing after each digit accepts 255 and refuses 256, and also keeps a long run of
        // digits from overflowing the int.
        if (value > kMultiBarSlotBytes - 1) return false;
    }
    return true;
}

bool AtEntryEnd(char c) { return c == ',' || c == 0; }

// Parses one entry starting at its letter; leaves p on the ',' or the end.
bool ParseEntry(const char*& p, MultiBarEntry& e) {
    // A letter without bits is refused, which also rejects an empty entry, since ',' maps to 0.
    if (LinearSymbologyBits(*p) == 0) return false;
    e = MultiBarEntry{};
    e.Letter = *p++;
    if (AtEntryEnd(*p)) return true;
    if (*p++ != ':') return false;
    // Length part: empty, N or N-M.
    if (*p != ':' && !AtEntryEnd(*p)) {
        int lo = 0, hi = 0;
        if (!ReadLength(p, lo)) return false;
        // A single number is an exact length: "I:10" gives 10 to 10, "I:10-14" gives 10 to 14. An
        // empty part, as in "M::AB", leaves both at 0, which matching takes as no limit.
        hi = lo;
        if (*p == '-') {
            ++p;
            if (!ReadLength(p, hi) || hi < lo) return false;
        }
        e.MinLength = lo;
        e.MaxLength = hi;
    }
    if (AtEntryEnd(*p)) return true;
    if (*p++ != ':') return false;
    // Leading characters: up to two, "$$" for '$', "$hh" for a byte.
    while (!AtEntryEnd(*p)) {
        // A third leading character rejects the entry, because Leading holds two.
        if (e.LeadingCount == 2) return false;
        char c = *p++;
        if (c == '$') {
            if (*p == '$') {
                ++p;
            } else {
                // Both characters are tested for the end of the text before p moves past them.
                // "$41" gives 'A', and a comma has to be written "$2C" because a plain one ends
                // the entry. "$3F" gives '?', which still matches any character.
                const int byte = (p[0] && p[1]) ? HexPairToByte(p[0], p[1]) : -1;
                if (byte < 0) return false;
                c = static_cast<char>(byte);
                p += 2;
            }
        }
        e.Leading[e.LeadingCount++] = c;
    }
    return true;
}

}  // namespace

int HexPairToByte(char high, char low) {
    const int h = HexDigit(high), l = HexDigit(low);
    return (h < 0 || l < 0) ? -1 : h * 16 + l;
}

uint16_t LinearSymbologyBits(char letter) {
    switch (letter) {
        // The three EAN/UPC letters share one bit, so a mask cannot tell them apart; matching
        // compares the letters themselves.
        case 'A': case 'B': case 'C': return 0x4000;
        case 'H': return 0x200;
        case 'I': return 0x800;
        case 'K': case 'W': return 0x400;
        case 'M': return 0x2000;
        case 'N': return 0x1000;
        default: return 0;
    }
}

int ParseMultiBar(EngineContext& ctx, const char* text) {
    LinearWorkArea& lin = ctx.Linear;
    // Entries are parsed into a local array so that a failure halfway never leaves a partly filled
    // list in the context.
    MultiBarEntry parsed[kMultiBarEntries];
    int count = 0;
    // Null counts as empty text, which is accepted and gives a list of no entries.
    const char* p = text ? text : "";
    bool ok = true;
    while (*p) {
        if (count == kMultiBarEntries || !ParseEntry(p, parsed[count])) {
            ok = false;
            break;
        }
        ++count;
        if (*p == ',') {
            ++p;
            // Without this test the loop would end normally on "I," and accept it.
            if (*p == 0) {  // a trailing comma
                ok = false;
                break;
            }
        }
    }
    for (int i = 0; i < kMultiBarEntries; ++i) lin.MultiBar[i] = (ok && i < count) ? parsed[i] : MultiBarEntry{};
    lin.MultiBarCount = ok ? count : 0;
    return ok ? 1 : 0;
}

uint16_t MultiBarKindsMask(const EngineContext& ctx) {
    uint16_t mask = 0;
    for (int i = 0; i < ctx.Linear.MultiBarCount; ++i) mask |= LinearSymbologyBits(ctx.Linear.MultiBar[i].Letter);
    return mask;
}

int MultiBarKindEnabled(const EngineContext& ctx, char letter) {
    uint16_t bit;
    switch (letter) {
        // 'L' and 'R' have enable bits here although LinearSymbologyBits gives them none, so the
        // list itself cannot name them.
        case 'L': bit = 0x100; break;
        case 'R': bit = 0x80; break;
        default: bit = LinearSymbologyBits(letter); break;
    }
    if (bit == 0) return 1;
    return (ctx.Linear.LinearEnableMaskCopy & bit) ? 1 : 0;
}

int JoinMultiBarResults(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    CurrentSymbol& sym = ctx.Symbol;
    SymbolInfo* records = ctx.Source.InfoRecords;
    const int n = lin.MultiBarCount;
    // Joined only when every entry has its symbol.
    if (n <= 0 || lin.Found.AssignedCount != n) return 0;
    for (int k = 0; k < n; ++k)
        if (!lin.MultiBar[k].AssignedData) return 0;
    sym.DataLength = 0;
    for (int k = 0; k < n; ++k) {
        const MultiBarEntry& e = lin.MultiBar[k];
        const int len = e.AssignedLength;
        // The joined data and its 0 byte must fit the data buffer.
        if (len < 0 || sym.DataLength + len >= kDataBufferSize) break;
        std::memcpy(sym.SymbolData + sym.DataLength, e.AssignedData, static_cast<size_t>(len));
        sym.DataLength += len;
    }
    for (int k = 0; k < n && records; ++k) {
        const MultiBarEntry& e = lin.MultiBar[k];
        // Kept record k belongs to entry k because MultiBarAssign swaps the chosen symbols into
        // entry order, and MultiBarOrder moves data and record together.
        const int* kept = lin.Found.Record[k];
        SymbolInfo& rec = records[k];
        rec.Clear();
        rec[2] = e.Letter;
        // Each record carries the number of joined symbols and its own place counted from 1, so
        // the second of three gets 3 and 2.
        rec[7] = n;
        rec[8] = k + 1;
        rec[11] = e.AssignedLength;
        rec[12] = kept[19];
        for (int i = 0; i < 8; ++i) rec[14 + i] = kept[11 + i];
        rec[13] = 0;
        rec[22] = ctx.Run.CurrentPage;
    }
    sym.SymbolData[sym.DataLength] = 0;
    // The extra byte copies the closing 0 as well.
    if (ctx.Source.DataOut) std::memcpy(ctx.Source.DataOut, sym.SymbolData, static_cast<size_t>(sym.DataLength) + 1);
    // Field 1 holds the joined length in every record, while field 11 holds the symbol's own:
    // lengths 10 and 5 give 15 in both records' field 1.
    for (int k = 0; k < n && records; ++k) records[k][1] = sym.DataLength;
    ctx.Source.RecordsWritten = 1;
    return n;
}

}  // namespace vistrel
