/*
 * Turns the numeric results of a decoded area into indented lines of text for people. AreaText
 * drives it: it writes the area's status through StatusText, a three-line block for each record
 * worth showing through RecordText, the decoded bytes through DataText, and on request the raw
 * numbers. RecordText checks the field count once, and the three line builders behind it index the
 * record without checking again. No state is kept between calls; each function builds and returns
 * its own string.
 */
#include "tools/host_text.h"

#include <cstdio>

#include "tools/host_tables.h"

namespace host {
namespace {

// Result record fields.
enum Field {
    kResult = 0,
    kLetter = 2,
    kModel = 3,
    kVersion = 4,  // rows for Data Matrix and PDF417
    kSize = 5,     // columns for Data Matrix and PDF417
    kLevel = 6,
    // For PDF417-family records a non-zero value marks the last segment; for other symbologies it
    // is the number of parts.
    kSetCount = 7,
    kSetPosition = 8,
    kCodewords = 9,
    // Negative when correction failed; for PDF417-family records it counts the error-correction
    // codewords instead.
    kCorrected = 10,
    kLength = 11,
    kRotation = 12,
    kParity = 13,
    // Four x, y pairs fill fields 14 to 21, which is why the page follows at 22.
    kCorners = 14,
    kPage = 22,
};

std::string HexWord(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
    return buf;
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Returns null for a letter missing from the table, so the caller has to test the result before
// building a string from it.
const char* LetterName(char letter) {
    for (const SymbologyName& s : kSymbologyNames)
        if (s.Letter == letter) return s.Name;
    return nullptr;
}

bool IsQr(char letter) { return letter == 'Q' || letter == 'S'; }

// The symbology and its size and level: "QR Code, version 4 (33 x 33 modules), level M".
std::string SymbolLine(const std::vector<int32_t>& r) {
    const char letter = static_cast<char>(r[kLetter]);
    const char* name = LetterName(letter);
    if (!name) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "unknown symbology (letter %d)", r[kLetter]);
        return buf;
    }
    std::string line = name;
    if (IsQr(letter)) {
        const bool micro = r[kModel] == 2;
        const char* model = r[kModel] == 0 ? "QR Code Model 1" : micro ? "Micro QR Code" : "QR Code";
        line = letter == 'S' ? std::string(model) + " structured-append part" : model;
        line += micro ? ", M" + std::to_string(r[kVersion]) : ", version " + std::to_string(r[kVersion]);
        line += " (" + std::to_string(r[kSize]) + " x " + std::to_string(r[kSize]) + " modules)";
        // Version M1 has no selectable level. For the others, a level outside the table adds
        // nothing rather than indexing past it; sizeof gives the entry count because the entries
        // are single chars.
        if (micro && r[kVersion] == 1)
            line += ", error detection only";
        else if (r[kLevel] >= 0 && r[kLevel] < static_cast<int>(sizeof kQrLevels))
            line += std::string(", level ") + kQrLevels[r[kLevel]];
    } else if (letter == 'Z') {
        line += ", " + std::to_string(r[kVersion]) + " x " + std::to_string(r[kSize]) + " modules";
    } else if (letter == 'Y' || (letter == 'R' && r[kVersion] > 0 && r[kSize] > 0)) {
        // A PDF417-family symbol: model 1 is MicroPDF417; letter 'R' with rows and columns
        // is the 2D component of a composite symbol.
        if (letter == 'R')
            line = "GS1 Composite 2D component";
        else if (r[kModel] == 1)
            line = "MicroPDF417";
        line += ", " + Plural(r[kVersion], "row", "rows") + " x " + Plural(r[kSize], "column", "columns");
        // Only model 0 shows a level here, so a MicroPDF417 line ends after its columns.
        if (r[kModel] == 0) line += ", error-correction level " + std::to_string(r[kLevel]);
    }
    return line;
}

// Codewords and their correction, the position in a set, the rotation and the page.
std::string FactsLine(const std::vector<int32_t>& r) {
    const char letter = static_cast<char>(r[kLetter]);
    // Same condition as in SymbolLine; the two must change together, or a record would be named as
    // one kind and have its fields read as another.
    const bool stacked = letter == 'Y' || (letter == 'R' && r[kVersion] > 0 && r[kSize] > 0);
    std::vector<std::string> facts;
    if (r[kCodewords] > 0) {
        std::string cw = Plural(r[kCodewords], "codeword", "codewords");
        if (stacked)
            cw += ", " + std::to_string(r[kCorrected]) + " for error correction";
        else if (r[kCorrected] < 0)
            cw += ", correction failed";
        else
            cw += ", " + std::to_string(r[kCorrected]) + " corrected";
        facts.push_back(cw);
    }
    if (stacked) {
        if (r[kSetCount] != 0 || r[kSetPosition] != 0)
            facts.push_back("Macro PDF417 segment " + std::to_string(r[kSetPosition]) +
                            (r[kSetCount] ? " (the last)" : ""));
    } else if (r[kSetCount] > 0) {
        std::string part = (IsQr(letter) || letter == 'Z' ? "part " : "MultiBar entry ") +
                           std::to_string(r[kSetPosition]) + " of " + std::to_string(r[kSetCount]);
        if (IsQr(letter)) part += ", parity " + HexWord(static_cast<uint32_t>(r[kParity]));
        facts.push_back(part + " (" + Plural(r[kLength], "byte", "bytes") + ")");
    }
    // Added unconditionally, so the line is never empty even when the other facts are absent.
    facts.push_back("rotation " + Plural(r[kRotation], "degree", "degrees"));
    if (r[kPage] > 0) facts.push_back("TIFF page " + std::to_string(r[kPage]));
    std::string line;
    for (const std::string& f : facts) line += (line.empty() ? "" : "; ") + f;
    return line;
}

std::string CornersLine(const std::vector<int32_t>& r) {
    // Data Matrix reports the finder corner first, then the others around the symbol.
    static const char* const kCornerNames[] = {"top-left", "bottom-left", "top-right", "bottom-right"};
    static const char* const kDataMatrixCornerNames[] = {"bottom-left", "top-left", "bottom-right", "top-right"};
    const char* const* names = r[kLetter] == 'Z' ? kDataMatrixCornerNames : kCornerNames;
    std::string line = "corners:";
    for (int c = 0; c < 4; ++c)
        line += std::string(c ? ", " : " ") + names[c] + " (" + std::to_string(r[kCorners + 2 * c]) + ", " +
                std::to_string(r[kCorners + 2 * c + 1]) + ")";
    return line;
}

// Length of the UTF-8 sequence of more than one byte at i, or 0.
size_t Utf8Sequence(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: C2 to DF start two bytes, E0 to EF three, F0 to F4 four.
    // Everything else, including ASCII and stray continuation bytes, yields 0.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// One byte that is neither plain text nor part of a UTF-8 sequence makes the whole string
// unprintable. An empty string counts as printable.
bool Printable(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            const size_t n = Utf8Sequence(s, i);
            if (n == 0) return false;
            i += n;
        }
    }
    return true;
}

}  // namespace

std::string StatusText(int32_t status, int32_t errorStatus) {
    // Unsigned, so that the top bit compares and prints as 0x80000000 and not as a negative
    // number.
    const uint32_t bits = static_cast<uint32_t>(errorStatus);
    if (status == 1 && bits == 0) return "read";
    if (bits == 0) return "not decoded";
    // Matches only when this bit stands alone; together with others it is listed from the table
    // with its value.
    if (bits == 0x80000000u) return "nothing found";
    std::string text;
    uint32_t named = 0;
    for (const ErrorBitName& e : kErrorBitNames) {
        if (!(bits & e.Bit)) continue;
        text += (text.empty() ? "" : "; ") + std::string(e.Text) + " (" + HexWord(e.Bit) + ")";
        named |= e.Bit;
    }
    // Bits the table lacks are still reported, in one group: 0x100001 gives "rejected setting:
    // Resolution (0x1); unknown bits (0x100000)".
    if (bits & ~named) text += (text.empty() ? "" : "; ") + std::string("unknown bits (") + HexWord(bits & ~named) + ")";
    return text;
}

std::string RecordText(const std::vector<int32_t>& r, const std::string& indent) {
    // The line builders read up to field 22, so a record of any other length gives an empty
    // string.
    if (r.size() != static_cast<size_t>(kRecordFields)) return "";
    return indent + SymbolLine(r) + "\n" + indent + "  " + FactsLine(r) + "\n" + indent + "  " + CornersLine(r) + "\n";
}

std::string DataText(const std::string& bytes, const std::string& indent) {
    const std::string head = indent + "data (" + Plural(static_cast<long>(bytes.size()), "byte", "bytes");
    if (!Printable(bytes)) {
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        // The loop variable is unsigned because a negative char would index outside the digits.
        for (unsigned char c : bytes) hex += std::string{kDigits[c >> 4], kDigits[c & 15]};
        return head + ", hex): " + hex + "\n";
    }
    if (bytes.find_first_of("\r\n") == std::string::npos) return head + "): " + bytes + "\n";
    // Text of several lines: one output line per line of the data (CR LF, LF or CR).
    std::string out = head + "):\n";
    size_t start = 0;
    while (start <= bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        out += indent + "  " + bytes.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos) break;
        // CR LF counts as one break. At the end of the data compare sees just the bytes that are
        // left, so a final lone CR advances by 1.
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        // A break at the very end adds no blank line: "a\r\nb\n" moves start from 0 to 3 to 5, the
        // size, and prints two lines. Blank lines inside the data are kept.
        if (start == bytes.size()) break;
    }
    return out;
}

std::string AreaText(const AreaResult& a, bool raw) {
    std::string out = "  area " + std::to_string(a.Area) + ": " + StatusText(a.Status, a.ErrorStatus) + "\n";
    // The hint needs "nothing found" as the sole error bit; with a rejected setting or an
    // unreadable file the cause lies elsewhere.
    if (static_cast<uint32_t>(a.ErrorStatus) == 0x80000000u && a.CodeKind == 1)
        out += "    only QR Code is looked for under the default CodeKind=1; set CodeKind for other symbols\n"
               "    (CodeKind=16 linear, 4 Data Matrix, 8 PDF417; --help lists them)\n";
    for (const std::vector<int32_t>& r : a.Records) {
        // Record 0 of an area that found nothing, and records no reader wrote, say nothing.
        if (r.size() != static_cast<size_t>(kRecordFields) || r[kResult] != 0 || r[kLetter] == 0) continue;
        out += RecordText(r, "    ");
    }
    // Data is shown only for a status of 1, even if it is empty.
    if (a.Status == 1) out += DataText(a.Data, "    ");
    if (raw)
        for (size_t k = 0; k < a.Records.size(); ++k) {
            // The raw listing includes the records skipped above, so k is the true index in the
            // result array.
            out += "    record " + std::to_string(k) + ":";
            for (int32_t f : a.Records[k]) out += " " + std::to_string(f);
            out += "\n";
        }
    return out;
}

}  // namespace host
