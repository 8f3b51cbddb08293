// The host's labelled text for every symbology letter and status word, including readers
// whose results the corpus cannot show yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/host_text.h"

namespace vistrel {
namespace {

// A record with the given letter and fields; corners 1..8.
std::vector<int32_t> Record(char letter, std::vector<std::pair<int, int32_t>> fields) {
    // Slots a case doesn't list stay 0, which the expected texts rely on: with no slot 12 the text
    // says rotation 0 degrees, and with no slot 10 it says 0 corrected.
    std::vector<int32_t> r(host::kRecordFields, 0);
    r[2] = letter;
    for (int c = 0; c < 8; ++c) r[14 + c] = c + 1;
    // The listed fields are written last, so a pair can also replace the letter or a corner.
    // Indexes aren't checked and must stay below kRecordFields.
    for (const auto& f : fields) r[f.first] = f.second;
    return r;
}

TEST(HostText, NamesEachSymbologyWithItsSizeLevelAndSetPosition) {
    struct Case {
        std::vector<int32_t> Record;
        const char* Lines;
    };
    // Slots 14 to 21 hold four x, y pairs, so the first pair (1, 2) is labelled top-left here. Its
    // four spaces are the caller's indent of two plus two for a detail line.
    const char* const corners = "    corners: top-left (1, 2), bottom-left (3, 4), top-right (5, 6), bottom-right (7, 8)\n";
    // One slot can mean different things under different letters. Under Q, slot 3 picks Model 1
    // (0), QR Code (1) or Micro QR (2), and a slot 10 of -1 reads as failed correction. Under Y,
    // slot 10 counts the error-correction codewords instead, and slot 7 marks the last segment
    // where S, K and Z hold the number of parts.
    const Case cases[] = {
        {Record('Q', {{3, 1}, {4, 4}, {5, 33}, {6, 1}, {9, 100}, {10, 3}, {12, 1}}),
         "QR Code, version 4 (33 x 33 modules), level M\n    100 codewords, 3 corrected; rotation 1 degree\n"},
        {Record('Q', {{3, 0}, {4, 2}, {5, 25}, {6, 3}, {9, 44}, {10, -1}, {12, 270}}),
         "QR Code Model 1, version 2 (25 x 25 modules), level H\n"
         "    44 codewords, correction failed; rotation 270 degrees\n"},
        {Record('Q', {{3, 2}, {4, 1}, {5, 11}, {9, 5}}),
         "Micro QR Code, M1 (11 x 11 modules), error detection only\n    5 codewords, 0 corrected; rotation 0 degrees\n"},
        {Record('Q', {{3, 2}, {4, 4}, {5, 17}, {6, 2}, {9, 24}}),
         "Micro QR Code, M4 (17 x 17 modules), level Q\n    24 codewords, 0 corrected; rotation 0 degrees\n"},
        {Record('S', {{3, 1}, {4, 2}, {5, 25}, {7, 3}, {8, 2}, {9, 44}, {11, 7}, {13, 0x5A}}),
         "QR Code structured-append part, version 2 (25 x 25 modules), level L\n"
         "    44 codewords, 0 corrected; part 2 of 3, parity 0x5A (7 bytes); rotation 0 degrees\n"},
        {Record('Y', {{4, 10}, {5, 3}, {6, 2}, {9, 30}, {10, 8}, {12, 90}}),
         "PDF417, 10 rows x 3 columns, error-correction level 2\n"
         "    30 codewords, 8 for error correction; rotation 90 degrees\n"},
        {Record('Y', {{4, 10}, {5, 3}, {6, 2}, {7, 1}, {8, 4}, {9, 30}, {10, 8}}),
         "PDF417, 10 rows x 3 columns, error-correction level 2\n"
         "    30 codewords, 8 for error correction; Macro PDF417 segment 4 (the last); rotation 0 degrees\n"},
        {Record('Y', {{3, 1}, {4, 4}, {5, 1}, {9, 20}, {10, 7}}),
         "MicroPDF417, 4 rows x 1 column\n    20 codewords, 7 for error correction; rotation 0 degrees\n"},
        {Record('R', {{3, 1}, {4, 4}, {5, 2}, {9, 17}, {10, 9}}),
         "GS1 Composite 2D component, 4 rows x 2 columns\n"
         "    17 codewords, 9 for error correction; rotation 0 degrees\n"},
        {Record('R', {{12, 180}}), "GS1 DataBar\n    rotation 180 degrees\n"},
        {Record('V', {}), "linear symbol with composite component\n    rotation 0 degrees\n"},
        {Record('K', {{7, 3}, {8, 2}, {11, 12}}), "Code 128\n    MultiBar entry 2 of 3 (12 bytes); rotation 0 degrees\n"},
        {Record('W', {}), "GS1-128\n    rotation 0 degrees\n"},
        {Record('M', {}), "Code 39\n    rotation 0 degrees\n"},
        {Record('L', {}), "Code 93\n    rotation 0 degrees\n"},
        {Record('I', {}), "Interleaved 2 of 5\n    rotation 0 degrees\n"},
        {Record('H', {}), "Standard 2 of 5\n    rotation 0 degrees\n"},
        {Record('N', {}), "Codabar\n    rotation 0 degrees\n"},
        {Record('A', {}), "EAN-13 / UPC-A\n    rotation 0 degrees\n"},
        {Record('B', {}), "EAN-8\n    rotation 0 degrees\n"},
        {Record('C', {{22, 3}}), "UPC-E\n    rotation 0 degrees; TIFF page 3\n"},
        {Record('X', {}), "unknown symbology (letter 88)\n    rotation 0 degrees\n"},
    };
    for (const Case& c : cases) {
        // Lines already contains the indent of its later lines, so only the first line needs the
        // two spaces put in front. The letter is printed on failure to tell the cases apart.
        EXPECT_EQ(host::RecordText(c.Record, "  "), std::string("  ") + c.Lines + corners)
            << static_cast<char>(c.Record[2]);
    }
    // Data Matrix: rows x columns, and the finder corner comes first.
    EXPECT_EQ(host::RecordText(Record('Z', {{4, 12}, {5, 26}, {7, 2}, {8, 1}, {9, 38}, {10, 4}, {11, 9}}), ""),
              "Data Matrix, 12 x 26 modules\n"
              "  38 codewords, 4 corrected; part 1 of 2 (9 bytes); rotation 0 degrees\n"
              "  corners: bottom-left (1, 2), top-left (3, 4), bottom-right (5, 6), top-right (7, 8)\n");
}

TEST(HostText, StatusInWords) {
    struct Case {
        int32_t Status;
        // Unsigned, because 0x80000000u in a braced initialiser would be a narrowing error for
        // int32_t. The call below casts it to the signed type.
        uint32_t ErrorStatus;
        const char* Text;
    };
    // Set bits are described from lowest to highest, joined by semicolons: 0x4021 is 0x1 + 0x20 +
    // 0x4000 and gives three phrases. Bit 0x80000000 alone reads as plain "nothing found", but
    // beside another bit it carries its value too.
    const Case cases[] = {
        {1, 0, "read"},
        {0, 0x80000000u, "nothing found"},
        {0, 0x80, "file could not be read (0x80)"},
        {0, 0x4, "rejected setting: CodeKind (0x4)"},
        {0, 0x4021, "rejected setting: Resolution (0x1); rejected setting: MemSizeX or MemSizeY (0x20); no image (0x4000)"},
        {0, 0x80080000u, "out of memory for the work buffers (0x80000); nothing found (0x80000000)"},
        {0, 0x40000200, "rejected setting: QRJoinMode (0x200); unknown bits (0x40000000)"},
        {0, 0, "not decoded"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::StatusText(c.Status, static_cast<int32_t>(c.ErrorStatus)), c.Text) << c.ErrorStatus;
}

TEST(HostText, DataAsTextWhenPrintableElseHex) {
    struct Case {
        // A std::string rather than a char pointer, since one case holds a zero byte and needs its
        // explicit length of 3.
        std::string Bytes;
        const char* Text;
    };
    // Sizes count bytes, not characters: the two-byte UTF-8 letter makes the second case 5 bytes.
    // A lone E9 or a cut-off C3 isn't valid UTF-8, so the whole value turns to hex. A final line
    // break adds no empty line, while a blank line in the middle is kept.
    const Case cases[] = {
        {"Hello, world", "data (12 bytes): Hello, world\n"},
        {"caf\xc3\xa9", "data (5 bytes): caf\xc3\xa9\n"},
        {"Sean\r\nsrowen\r\n", "data (14 bytes):\n  Sean\n  srowen\n"},
        {"a\n\nb", "data (4 bytes):\n  a\n  \n  b\n"},
        {std::string("A\0B", 3), "data (3 bytes, hex): 410042\n"},
        {"caf\xe9", "data (4 bytes, hex): 636166e9\n"},
        {"\xc3", "data (1 byte, hex): c3\n"},
        {"", "data (0 bytes): \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::DataText(c.Bytes, ""), c.Text) << c.Bytes;
}

}  // namespace
}  // namespace vistrel
