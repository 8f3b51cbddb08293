// QR Code symbols made by zint, read through the control as a host reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/control_fixtures.h"
#include "tests/support/prep_fixtures.h"
#include "tests/support/qr_fixtures.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using testing::FixtureDir;
using testing::GreyImage;

constexpr int kScale = 2;             // zint --scale=2: 4 pixels a module
constexpr int kModule = 2 * kScale;
constexpr int kQuiet = 4 * kModule;   // --quietzones gives QR 4 modules

// A zint QR symbol as an 8-bit BMP, turned or flopped by ImageMagick when asked.
std::string ZintQrBmp(const std::string& name, int version, int level, const std::string& data,
                      const std::string& convertArgs = "", const std::string& zintExtra = "") {
    // Both files are named after `name`, so a second call with the same name writes over the first
    // one's files.
    const std::string png = FixtureDir() + "/" + name + ".png";
    const std::string bmp = FixtureDir() + "/" + name + ".bmp";
    // The data sits in single quotes for the shell, so it must not contain one itself. `zintExtra`
    // comes after --scale, which lets a caller's own --scale take over; kModule and kQuiet then no
    // longer describe the picture.
    const std::string zint = "zint -b QRCODE --vers=" + std::to_string(version) + " --secure=" +
                             std::to_string(level) + " --quietzones --scale=" + std::to_string(kScale) + " " +
                             zintExtra + " -d '" + data + "' -o '" + png + "' >/dev/null 2>&1";
    // The white background is set before `convertArgs`, so the corners that a turn such as -rotate
    // 23 exposes come out white instead of dark.
    const std::string convert = "convert '" + png + "' -background white " + convertArgs +
                                " -colorspace Gray -type Grayscale BMP3:'" + bmp + "' >/dev/null 2>&1";
    // When zint fails, convert is not run. The empty path tells callers that no picture was made,
    // and the loop over message lengths takes it as a cue to try a shorter text.
    if (std::system(zint.c_str()) != 0 || std::system(convert.c_str()) != 0) return "";
    return bmp;
}

// Text of about the given length for a version's symbol: as long as zint can fit at the level
// (shortened until it does), so larger versions carry several blocks of data.
std::string MessageFor(int version, size_t length) {
    // The prefix can be longer than the text asked for, hence the final cut: version 1 with length
    // 10 gives "Version 1:", without the space and without filler letters.
    std::string s = "Version " + std::to_string(version) + ": ";
    for (size_t i = 0; s.size() < length; ++i) s += static_cast<char>('a' + i % 26);
    return s.substr(0, length);
}

// Keeps the records of the latest Decode, so Field must be read after the decode it is about and
// before the next one. A record is 23 LONGs, so field 2 of record 1 is element 25; the index is
// not checked.
class QrThroughControl : public fixtures::ControlTest {
protected:
    std::string Decode(const std::string& bmp) { return DecodeBmp(bmp, 1, records); }
    LONG Field(int record, int f) const { return records[record * 23 + f]; }
    std::vector<LONG> records;
};

// Here `level` is zint's --secure value, 1 to 4 for L, M, Q, H, while the symbol record counts the
// same levels from 0.
struct VersionLevel {
    int version, level;
};

class QrVersionsAndLevels : public QrThroughControl, public ::testing::WithParamInterface<VersionLevel> {};

TEST_P(QrVersionsAndLevels, DecodesWithTheSymbolRecord) {
    const auto [version, level] = GetParam();
    std::string data, bmp;
    // Starts at 10 characters for version 1, 106 for version 7 and the cap of 1200 from version 25
    // on, then drops a fifth after each failure (10, 8, 6). The step also runs after a success, so
    // `data`, not `length`, holds what was encoded.
    for (size_t length = std::min(8 + 2 * version * version, 1200); bmp.empty() && length > 4; length = length * 4 / 5) {
        data = MessageFor(version, length);
        bmp = ZintQrBmp("v" + std::to_string(version) + "l" + std::to_string(level), version, level, data);
    }
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(Decode(bmp), data);
    const int n = 4 * version + 17;
    EXPECT_EQ(Field(0, 0), 0);
    EXPECT_EQ(Field(0, 1), static_cast<LONG>(data.size()));
    EXPECT_EQ(Field(0, 2), 'Q');
    EXPECT_EQ(Field(0, 3), 1);
    EXPECT_EQ(Field(0, 4), version);
    EXPECT_EQ(Field(0, 5), n);
    EXPECT_EQ(Field(0, 6), level - 1);
    // Fields 7 and 8 are the part count and position of a structured append set, both zero for a
    // symbol that stands alone.
    EXPECT_EQ(Field(0, 7), 0);
    EXPECT_EQ(Field(0, 8), 0);
    EXPECT_GE(Field(0, 10), 0);  // codewords corrected, erasures included
    EXPECT_EQ(Field(0, 11), static_cast<LONG>(data.size()));
    EXPECT_EQ(Field(0, 12), 0);
    EXPECT_EQ(Field(0, 22), 0);
    // Corners: centres of the four corner modules, top-left, bottom-left, top-right, bottom-right.
    const double first = kQuiet + kModule / 2.0 - 0.5, last = first + (n - 1) * kModule;
    // The values are x, y pairs. In version 1 the first module covers pixels 16 to 19, so `first`
    // is 16 + 2 - 0.5 = 17.5, and `last` lies 20 modules on at 97.5. The tolerance of 2 pixels is
    // half a module.
    const double expected[8] = {first, first, first, last, last, first, last, last};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(Field(0, 14 + i), expected[i], 2.0) << "corner field " << 14 + i;
}

std::vector<VersionLevel> AllVersionsAndLevels() {
    std::vector<VersionLevel> cases;
    // Version 1 has no alignment pattern, and version 7 is the first with version information
    // blocks. The list also reaches all three ranges of character count widths: 1 to 9, 10 to 26
    // and 27 to 40.
    for (int v : {1, 2, 6, 7, 14, 25, 40})
        for (int level = 1; level <= 4; ++level) cases.push_back({v, level});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Zint, QrVersionsAndLevels, ::testing::ValuesIn(AllVersionsAndLevels()),
    [](const auto& info) { return "v" + std::to_string(info.param.version) + "_level" + std::to_string(info.param.level); });

TEST_F(QrThroughControl, CodewordCountsFollowTheVersionTable) {
    // Data and error correction codewords together, so neither the short text nor the level
    // changes them. The entries pair by position with the version list in the loop below; change
    // both together.
    const int totals[] = {26, 44, 172, 196, 581, 1588, 3706};  // from the QR Code standard, table 1
    int i = 0;
    for (int v : {1, 2, 6, 7, 14, 25, 40}) {
        const std::string bmp = ZintQrBmp("count" + std::to_string(v), v, 2, "COUNT");
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), "COUNT");
        EXPECT_EQ(Field(0, 9), totals[i++]) << "version " << v;
    }
}

TEST_F(QrThroughControl, TurnedSymbolsReportTheirRotation) {
    for (int version : {2, 7, 25}) {
        for (int angle : {90, 180, 270, 23}) {
            const std::string data = "turned " + std::to_string(angle);
            const std::string name = "turn" + std::to_string(version) + "-" + std::to_string(angle);
            const std::string bmp = ZintQrBmp(name, version, 2, data, "-rotate " + std::to_string(angle));
            ASSERT_FALSE(bmp.empty());
            EXPECT_EQ(Decode(bmp), data) << name;
            // Quarter turns must be reported exactly, since the tolerance is then 0; the 23 degree
            // turn may be off by 2.
            EXPECT_NEAR(Field(0, 12), angle, angle % 90 ? 2 : 0) << name;
        }
    }
}

// Version 1 has no alignment pattern: when the corner where the finders' edge lines meet is
// off (edges bowed by the lens), the retry traces the right and bottom edges to the corner.
TEST_F(QrThroughControl, Version1WithBowedEdgesReadsOnTheTracedCorner) {
    // The three numbers weigh the cubic, square and linear terms of the distortion, so each case
    // bows the edges through a different term, the last in the opposite direction.
    for (const char* barrel : {"0 0.2 0", "0.2 0 0", "0 0 -0.3"}) {
        // The border is added before the distortion to give the bent symbol room, and points
        // sampled from outside the picture count as white.
        const std::string bmp = ZintQrBmp("bowed-v1", 1, 2, "Version one!",
                                          "-bordercolor white -border 30 -virtual-pixel white -distort Barrel '" +
                                              std::string(barrel) + "'",
                                          "--scale=4");
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(Decode(bmp), "Version one!") << barrel;
    }
}

TEST_F(QrThroughControl, MirroredSymbolNeedsMirrorMode) {
    for (int version : {1, 7}) {
        const std::string bmp = ZintQrBmp("flop" + std::to_string(version), version, 2, "mirror image", "-flop");
        ASSERT_FALSE(bmp.empty());
        // Set again on each pass, because the version before has left the mode at 1.
        ASSERT_EQ(Put("MirrorMode", 0), S_OK);
        EXPECT_EQ(Decode(bmp), "");
        ASSERT_EQ(Put("MirrorMode", 1), S_OK);
        EXPECT_EQ(Decode(bmp), "mirror image") << "version " << version;
    }
}

TEST_F(QrThroughControl, NothingFoundWithoutAQrSymbol) {
    const std::string blank = FixtureDir() + "/blank.bmp";
    ASSERT_EQ(std::system(("convert -size 200x150 xc:white -type Grayscale BMP3:'" + blank + "'").c_str()), 0);
    EXPECT_EQ(Decode(blank), "");
    // The first field tells the outcome, 0 for a symbol read and -1 for none, so a record is
    // expected even when nothing is found.
    EXPECT_EQ(Field(0, 0), -1);
    EXPECT_EQ(Get("ErrorStatus"), static_cast<LONG>(0x80000000u));

    // A symbol of another kind, with real dark and light modules, must be turned down just like
    // the blank page.
    const std::string png = FixtureDir() + "/dm.png", dm = FixtureDir() + "/dm.bmp";
    ASSERT_EQ(std::system(("zint -b DATAMATRIX --scale=4 --quietzones -d 'not a QR' -o '" + png +
                           "' >/dev/null 2>&1 && convert '" + png + "' -type Grayscale BMP3:'" + dm + "'")
                              .c_str()),
              0);
    EXPECT_EQ(Decode(dm), "");
    EXPECT_EQ(Field(0, 0), -1);
}

// Structured append: zint parts side by side in one memory image.
class QrStructuredAppend : public QrThroughControl {
protected:
    // Parts of "ABCDEFGH..." split in `count`, laid out left to right in `order`.
    GreyImage Compose(int count, const std::vector<int>& order, int parity, std::string& whole) {
        // `whole` gets the text of all `count` parts in position order, whatever `order` holds, so
        // an order that leaves a part out still yields the full text. For two parts it is
        // "part1-AAAApart2-BBBBB".
        whole.clear();
        std::vector<GreyImage> parts(count);
        for (int i = 0; i < count; ++i) {
            const std::string piece = "part" + std::to_string(i + 1) + "-" + std::string(4 + i, 'A' + i);
            whole += piece;
            parts[i] = testing::ZintQrImage("sa" + std::to_string(count) + "-" + std::to_string(i), 2, piece,
                                            "--structapp=" + std::to_string(i + 1) + "," + std::to_string(count) +
                                                "," + std::to_string(parity));
        }
        GreyImage image = parts[order[0]];
        for (size_t k = 1; k < order.size(); ++k) image = testing::SideBySide(image, parts[order[k]], 6 * kModule);
        return image;
    }
    // XOR of all bytes of the complete text, as structured append defines it: "AB" gives 0x41 ^
    // 0x42 = 3. Going through unsigned char keeps the result within 0 to 255.
    static int Parity(const std::string& s) {
        int p = 0;
        for (unsigned char c : s) p ^= c;
        return p;
    }
    std::string DecodeMemory(const GreyImage& image) {
        // Size and address must be in place before Start is put, and the pixels must stay alive
        // until then. The records are fetched before the status check, so tests can also look at
        // them after a failed read.
        EXPECT_EQ(Put("MemSizeX", image.Width), S_OK);
        EXPECT_EQ(Put("MemSizeY", image.Height), S_OK);
        EXPECT_EQ(PutAddress("MemAddr", image.Pixels.data()), S_OK);
        EXPECT_EQ(Put("Start", 0), S_OK);
        records = GetLongs("InfDataV");
        if (Get("Status") != 1) return "";
        const std::vector<uint8_t> bytes = GetBytes("DecDataV");
        // DecDataV ends with one byte more than the text, which is dropped here.
        return std::string(bytes.begin(), bytes.end() - 1);
    }
};

TEST_F(QrStructuredAppend, SetsJoinInPositionOrderWhateverTheirPlacement) {
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, {1, 0}, {2, 0, 1}, {3, 1, 0, 2}}) {
        const int count = static_cast<int>(order.size());
        std::string whole;
        Compose(count, order, 0, whole);  // to learn the text and its parity
        const GreyImage image = Compose(count, order, Parity(whole), whole);
        ASSERT_GT(image.Width, 0);
        ASSERT_EQ(Put("QRJoinMode", 1), S_OK);
        EXPECT_EQ(DecodeMemory(image), whole) << count << " parts";
        // Records come in position order even when the parts lie otherwise: with order {2, 0, 1}
        // record 0 is still part 1. Each carries the length of the joined text, not of its own
        // piece.
        for (int p = 0; p < count; ++p) {
            EXPECT_EQ(Field(p, 2), 'Q');
            EXPECT_EQ(Field(p, 1), static_cast<LONG>(whole.size()));
            EXPECT_EQ(Field(p, 7), count);
            EXPECT_EQ(Field(p, 8), p + 1);
            EXPECT_EQ(Field(p, 13), Parity(whole));
        }
    }
}

TEST_F(QrStructuredAppend, EachPartReportsItselfUnderJoinModeZero) {
    std::string whole;
    Compose(2, {0, 1}, 0, whole);
    const GreyImage image = Compose(2, {1, 0}, Parity(whole), whole);
    ASSERT_EQ(Put("QRJoinMode", 0), S_OK);
    const std::string data = DecodeMemory(image);
    // Either part may be the one reported, so the position checked below is chosen by the text
    // that came back. The type is 'S' here, against 'Q' for a joined set.
    EXPECT_TRUE(data == "part1-AAAA" || data == "part2-BBBBB") << data;
    EXPECT_EQ(Field(0, 2), 'S');
    EXPECT_EQ(Field(0, 7), 2);
    EXPECT_EQ(Field(0, 8), data == "part1-AAAA" ? 1 : 2);
    EXPECT_EQ(Field(0, 13), Parity(whole));
}

TEST_F(QrStructuredAppend, WrongParityOrMissingPartNeverJoins) {
    std::string whole;
    Compose(3, {0, 1, 2}, 0, whole);
    ASSERT_EQ(Put("QRJoinMode", 1), S_OK);
    // XOR with a nonzero value always changes the parity. All three symbols carry the same wrong
    // value, so they agree with each other and differ only from the text they join to.
    const GreyImage wrong = Compose(3, {0, 1, 2}, Parity(whole) ^ 0x5A, whole);
    EXPECT_EQ(DecodeMemory(wrong), "");
    EXPECT_EQ(Field(0, 0), -1);
    for (int p = 1; p < 3; ++p) EXPECT_EQ(Field(p, 2), 0) << "no part record may read as a result";
    // Parts 1 and 3 still announce a set of three and carry the right parity, so only the absence
    // of part 2 stands against joining.
    const GreyImage missing = Compose(3, {0, 2}, Parity(whole), whole);
    EXPECT_EQ(DecodeMemory(missing), "");
    EXPECT_EQ(Field(0, 0), -1);
}

}  // namespace
}  // namespace vistrel
