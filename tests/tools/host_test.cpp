/*
 * Runs the built host program as a child process and checks what a user sees: exit status,
 * standard output and standard error. Host quotes the arguments, runs the program through the
 * shell and collects the results from files in the test's temporary directory. JSON output is
 * parsed again by a Python script, whose short summary line per area is compared with the expected
 * text, while the text output is searched for whole phrases. The tests cover settings, load
 * failures, help, exit statuses and registration.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/vistrel_ctrl.h"
#include "platform/registry.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

// Reads every --json line back with Python's JSON parser, checks the keys and their order,
// and prints per area: file (as hex of its bytes) area status error_status data_hex records
// first-field-of-record-0.
const char kSummary[] = R"(
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    d = json.loads(line)
    assert list(d) == ["file", "ms", "areas"], list(d)
    assert isinstance(d["ms"], (int, float)) and d["ms"] >= 0
    for a in d["areas"]:
        assert list(a) == ["area", "status", "error_status", "data", "data_hex", "records"], list(a)
        assert a["data"].encode("latin-1").hex() == a["data_hex"]
        assert all(len(r) == 23 for r in a["records"])
        first = a["records"][0][0] if a["records"] else "none"
        print(d["file"].encode("latin-1").hex(), a["area"], a["status"], a["error_status"],
              a["data_hex"] or "-", len(a["records"]), first)
)";

// Status is the program's exit code, or stays -1 when it did not end by a normal exit.
struct HostRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs within a test share the files out and err, and each run overwrites them. Host therefore
// copies their contents into the HostRun before it returns, which lets a test compare two runs.
class HostTest : public ::testing::Test {
protected:
    std::string Quote(const std::string& s) const {
        std::string q = "'";
        // A single quote cannot be escaped inside a single-quoted shell word, so it closes the
        // word, adds an escaped quote and opens the word again: it's becomes 'it'\''s'.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    HostRun Host(const std::vector<std::string>& args) const {
        std::string cmd = Quote(VISTREL_HOST);
        for (const std::string& a : args) cmd += " " + Quote(a);
        cmd += " >" + Quote(dir_.Path("out")) + " 2>" + Quote(dir_.Path("err"));
        HostRun r;
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so the code has to be unpacked
        // before it is compared.
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.Out = Slurp(dir_.Path("out"));
        r.Err = Slurp(dir_.Path("err"));
        return r;
    }

    // The Python summary of the --json lines of a run.
    std::string Summary(const HostRun& r) const {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Python opens it.
        std::ofstream(dir_.Path("lines")) << r.Out;
        std::ofstream(dir_.Path("summary.py")) << kSummary;
        const std::string cmd = "python3 " + Quote(dir_.Path("summary.py")) + " " + Quote(dir_.Path("lines")) +
                                " >" + Quote(dir_.Path("summary")) + " 2>&1";
        // A failed assertion in the script makes Python exit nonzero. Its traceback lands in the
        // summary file through 2>&1 and is shown here with the output that caused it. EXPECT is
        // used because ASSERT cannot return from a function that yields a string.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir_.Path("summary")) << "\n" << r.Out;
        return Slurp(dir_.Path("summary"));
    }

    // A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as
    // written, which the size and hex comparisons depend on.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::string Hex(const std::string& s) {
        static const char d[] = "0123456789abcdef";
        std::string h;
        // The loop variable is unsigned, so a byte such as 0xE9 indexes the digits with 14 and 9.
        // A signed char would give a negative index.
        for (unsigned char c : s) h += std::string{d[c >> 4], d[c & 15]};
        return h;
    }

    std::string BlankPgm(const std::string& name, int w = 64, int h = 48) const {
        const std::string path = dir_.Path(name);
        std::ofstream out(path, std::ios::binary);
        // The header carries a comment line, so a blank image also checks that the host's PGM
        // reader skips comments. The pixels are 0xFF, white at the stated maximum of 255.
        out << "P5\n# blank\n" << w << " " << h << "\n255\n" << std::string(static_cast<size_t>(w) * h, '\xff');
        return path;
    }

    std::string WritePgm(const std::string& name, const testing::GreyImage& image) const {
        const std::string path = dir_.Path(name);
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << image.Width << " " << image.Height << "\n255\n";
        // The pixel count must equal width times height, which holds for a GreyImage built by its
        // sizing constructor.
        out.write(reinterpret_cast<const char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
        return path;
    }

    // The fields of every "record K:" line of a --records run.
    static std::vector<std::vector<long>> RawRecords(const std::string& out) {
        std::vector<std::vector<long>> records;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("record ");
            // Lines without "record " followed by a colon are skipped, so the readable lines
            // around the raw records do no harm. The numbers are read from after the colon up to
            // the first text that is not a number.
            if (at == std::string::npos || line.find(':', at) == std::string::npos) continue;
            std::istringstream fields(line.substr(line.find(':', at) + 1));
            records.emplace_back();
            for (long f; fields >> f;) records.back().push_back(f);
        }
        return records;
    }

    // Fields 14 to 21 hold four x, y pairs in the order of the names, so top-right, index 2, comes
    // from fields 18 and 19. The record needs at least 22 fields.
    static std::string Corners(const std::vector<long>& r) {
        const char* names[] = {"top-left", "bottom-left", "top-right", "bottom-right"};
        std::string line = "corners:";
        for (int c = 0; c < 4; ++c)
            line += std::string(c ? ", " : " ") + names[c] + " (" + std::to_string(r[14 + 2 * c]) + ", " +
                    std::to_string(r[15 + 2 * c]) + ")";
        return line;
    }

    fixtures::TempDir dir_;
};

TEST_F(HostTest, JsonLineOverABlankPgmHasTheStatedKeys) {
    const std::string pgm = BlankPgm("blank.pgm");
    const HostRun r = Host({"--json", pgm});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The summary reads: area 0, status 0, error status 0x80000000, no data, and one record whose
    // first field is -1. This is the pattern for an image searched without a find, and other tests
    // here reuse it.
    EXPECT_EQ(Summary(r), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
}

TEST_F(HostTest, RejectedValuesBlockTheAreaAndShowInErrorStatus) {
    const std::string pgm = BlankPgm("blank.pgm");
    // Arguments take effect in order, so the same image is tried twice in one run: first with the
    // rejected resolution, then after a valid one has replaced it.
    const HostRun r = Host({"--json", "CodeKind=4", "Resolution=99999", pgm, "Resolution=300", pgm});
    EXPECT_EQ(r.Status, 0) << "a rejected value is no failed call: " << r.Err;
    // The first line has error bit 1 and no records, which shows the area did not run. The second
    // is the ordinary result of a blank image, so the rejection does not outlast the bad value.
    EXPECT_EQ(Summary(r), Hex(pgm) + " 0 0 1 - 0 none\n" + Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
}

TEST_F(HostTest, PrintsEveryAreaAndEscapesTheFileName) {
    // The name holds a quote, a byte above 0x7F and a control character, three cases that JSON
    // output has to escape. The byte 0xE9 must appear as the code point of the same number, which
    // lets the Python side turn it back with latin-1.
    const std::string pgm = BlankPgm("q\"\xe9\x01.pgm");
    const HostRun r = Host({"--json", "AreaNum=2", pgm});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("q\\\"\\u00e9\\u0001.pgm"), std::string::npos) << r.Out;
    const std::string summary = Summary(r);
    // Area 0 is compared as a whole line. For area 1 the check covers just its number and status.
    EXPECT_EQ(summary.substr(0, summary.find('\n') + 1), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
    EXPECT_NE(summary.find(Hex(pgm) + " 1 0 "), std::string::npos) << summary;

    const HostRun text = Host({pgm});
    EXPECT_NE(text.Out.find(pgm), std::string::npos);
    EXPECT_NE(text.Out.find("area 0: nothing found\n"), std::string::npos) << text.Out;
}

TEST_F(HostTest, JsonLineIsExactlyTheScriptForm) {
    const std::string pgm = BlankPgm("blank.pgm");
    const HostRun r = Host({"--json", "AreaNum=2", pgm});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string line = r.Out;
    const size_t ms = line.find("\"ms\":");
    ASSERT_NE(ms, std::string::npos) << line;
    // The elapsed time differs between runs, so the text from after the five characters of the key
    // to the next comma becomes T. The rest of the line can then be compared exactly.
    line.replace(ms + 5, line.find(',', ms) - ms - 5, "T");
    std::string zeros;
    // One leading -1 and 22 zeros make the 23 fields of a record.
    for (int f = 0; f < 22; ++f) zeros += ",0";
    EXPECT_EQ(line, "{\"file\":\"" + pgm + "\",\"ms\":T,\"areas\":[" +
                        "{\"area\":0,\"status\":0,\"error_status\":2147483648,\"data\":\"\",\"data_hex\":\"\","
                        "\"records\":[[-1" + zeros + "]]}," +
                        "{\"area\":1,\"status\":0,\"error_status\":0,\"data\":\"\",\"data_hex\":\"\",\"records\":[]}]}\n")
        << "area 1 does not run for a memory image";
}

// A corpus image read as a person reads the output: the symbology, version, level and
// corners in words, agreeing with the raw record that --records prints and the JSON line.
TEST_F(HostTest, TextOutputNamesWhatWasRead) {
    const std::string corpus = std::string(VISTREL_SOURCE_DIR) + "/../shared/corpus/";
    // The corpus lies outside the source directory and may be absent, in which case the test is
    // skipped and not failed.
    if (!std::ifstream(corpus + "manifest.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
    struct Case {
        std::vector<std::string> Args;
        std::string Expected;  // file with the data
        bool Micro;
    };
    const Case cases[] = {
        {{corpus + "qrcode-1/1.bmp"}, corpus + "qrcode-1/1.expected", false},
        {{corpus + "qrcode-1/18.bmp"}, corpus + "qrcode-1/18.expected", false},
        {{"CodeKind=2", corpus + "microqrcode-1/12.bmp"}, corpus + "microqrcode-1/12.expected", true},
    };
    const char levels[] = "LMQH";
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--records"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const HostRun r = Host(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::vector<std::vector<long>> records = RawRecords(r.Out);
        ASSERT_EQ(records.size(), 1u) << r.Out;
        const std::vector<long>& f = records[0];
        ASSERT_EQ(f.size(), 23u);
        ASSERT_EQ(f[2], 'Q');
        // The level field indexes the four letters below, so its range is asserted before it is
        // used.
        ASSERT_TRUE(f[6] >= 0 && f[6] <= 3) << r.Out;
        const std::string size = " (" + std::to_string(f[5]) + " x " + std::to_string(f[5]) + " modules), level ";
        // Fields 4, 5 and 6 are the version, the modules per side and the level. A Micro QR
        // version is written with an M before the number.
        const std::string symbol = c.Micro ? "Micro QR Code, M" + std::to_string(f[4]) + size + levels[f[6]]
                                           : "QR Code, version " + std::to_string(f[4]) + size + levels[f[6]];
        EXPECT_NE(r.Out.find("  area 0: read\n    " + symbol + "\n"), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("      " + Corners(f) + "\n"), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("rotation " + std::to_string(f[12]) + " degree"), std::string::npos) << r.Out;
        const std::string data = Slurp(c.Expected);
        // Data without a newline must follow on the same line as its byte count. For data with
        // line breaks only the heading is checked, since the text goes on below it.
        if (data.find('\n') == std::string::npos)
            EXPECT_NE(r.Out.find("    data (" + std::to_string(data.size()) + " bytes): " + data + "\n"),
                      std::string::npos)
                << r.Out;
        else
            EXPECT_NE(r.Out.find("    data (" + std::to_string(data.size()) + " bytes):\n"), std::string::npos)
                << r.Out;

        // Swapping the first argument repeats the run with the same settings and image, so the
        // JSON record must match the raw one field by field.
        args[0] = "--json";
        std::string fields;
        for (size_t k = 0; k < f.size(); ++k) fields += (k ? "," : "") + std::to_string(f[k]);
        EXPECT_NE(Host(args).Out.find("\"records\":[[" + fields + "]]"), std::string::npos);
    }
}

// A structured-append set as parts (each read alone) and joined: one labelled block per part.
TEST_F(HostTest, TextOutputShowsStructuredAppendParts) {
    std::string whole;
    std::vector<testing::GreyImage> parts;
    for (int i = 0; i < 2; ++i) whole += "part" + std::to_string(i + 1);
    int parity = 0;
    // The parity is the XOR of the bytes of the whole message, and both symbols must carry the
    // same value. Here the letters cancel out and '1' ^ '2' leaves 3, which the text output shows
    // as 0x3.
    for (unsigned char c : whole) parity ^= c;
    for (int i = 0; i < 2; ++i)
        parts.push_back(testing::ZintQrImage("host-sa" + std::to_string(i), 2, "part" + std::to_string(i + 1),
                                             "--structapp=" + std::to_string(i + 1) + ",2," + std::to_string(parity)));
    // An image of width 0 means zint or ImageMagick failed, and the test stops before it reads
    // pixels.
    ASSERT_GT(parts[0].Width, 0);
    const std::string pgm = WritePgm("set.pgm", testing::SideBySide(parts[0], parts[1], 24));

    // Without joining, the output shows part 1 with its own 5 bytes.
    const HostRun alone = Host({pgm});
    EXPECT_NE(alone.Out.find("  area 0: read\n    QR Code structured-append part, version 2 (25 x 25 modules), level L\n"),
              std::string::npos)
        << alone.Out;
    char parityText[16];
    std::snprintf(parityText, sizeof parityText, "0x%X", parity);
    EXPECT_NE(alone.Out.find("part 1 of 2, parity " + std::string(parityText) + " (5 bytes)"), std::string::npos)
        << alone.Out;

    // With joining on, both parts are still listed, and the data is the 10 bytes of the two parts
    // in order.
    const HostRun joined = Host({"QRJoinMode=1", pgm});
    EXPECT_NE(joined.Out.find("part 1 of 2, parity "), std::string::npos) << joined.Out;
    EXPECT_NE(joined.Out.find("part 2 of 2, parity "), std::string::npos) << joined.Out;
    EXPECT_NE(joined.Out.find("    data (10 bytes): " + whole + "\n"), std::string::npos) << joined.Out;
}

TEST_F(HostTest, LoadFailuresAndRejectedSettingsInWords) {
    const std::string pgm = BlankPgm("blank.pgm");
    std::ofstream(dir_.Path("bad.bmp")) << "BM not really";
    struct Case {
        std::vector<std::string> Args;
        const char* Line;
    };
    // Two rejected settings on one command line must both be named, in one line and joined by a
    // semicolon. An absent file and one with a broken header give the same words and the same bit
    // 0x80.
    const Case cases[] = {
        {{dir_.Path("missing.bmp")}, "  area 0: file could not be read (0x80)\n"},
        {{dir_.Path("bad.bmp")}, "  area 0: file could not be read (0x80)\n"},
        {{dir_.Path("missing.tif")}, "  area 0: file could not be read (0x80)\n"},
        {{"CodeKind=3", pgm}, "  area 0: rejected setting: CodeKind (0x4)\n"},
        {{"Resolution=0", "ModSize=9", pgm},
         "  area 0: rejected setting: Resolution (0x1); rejected setting: ModSize (0x2)\n"},
    };
    for (const Case& c : cases) {
        const HostRun r = Host(c.Args);
        // Neither a file that could not be read nor a rejected setting counts as a failed call, so
        // the exit status stays 0.
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Out.find(c.Line), std::string::npos) << c.Args[0] << "\n" << r.Out;
    }
}

// A file that cannot be opened is named with the system's reason, while the area keeps the
// engine's error bits and the run its exit status; an area that found nothing under the
// default CodeKind says where to look next, in the text output only.
TEST_F(HostTest, SaysWhyAFileIsNotReadAndWhatCodeKindLooksFor) {
    const std::string pgm = BlankPgm("blank.pgm");
    // The empty file can be opened but holds no image. It must give the engine's error bit with
    // nothing on standard error, unlike the other three, which the system refuses with a reason.
    std::ofstream(dir_.Path("empty.bmp")) << "";
    std::filesystem::create_directory(dir_.Path("folder.bmp"));
    struct Case {
        std::string Path;
        const char* Reason;  // on standard error; null: none
    };
    const Case cases[] = {
        {dir_.Path("missing.bmp"), "No such file or directory"},
        {dir_.Path("missing.tif"), "No such file or directory"},
        {dir_.Path("folder.bmp"), "Is a directory"},
        {dir_.Path("empty.bmp"), nullptr},
    };
    for (const Case& c : cases) {
        const HostRun r = Host({c.Path});
        EXPECT_EQ(r.Status, 0) << c.Path;
        EXPECT_NE(r.Out.find("  area 0: file could not be read (0x80)\n"), std::string::npos) << r.Out;
        if (c.Reason)
            EXPECT_EQ(r.Err, "vistrel: " + c.Path + ": " + c.Reason + "\n");
        else
            EXPECT_EQ(r.Err, "");
    }

    const std::string hint = "only QR Code is looked for under the default CodeKind=1";
    EXPECT_NE(Host({pgm}).Out.find(hint), std::string::npos);
    // These two search for the bare word CodeKind, a wider test than the full hint, so a reworded
    // hint would be caught as well.
    EXPECT_EQ(Host({"CodeKind=16", pgm}).Out.find("CodeKind"), std::string::npos);
    EXPECT_EQ(Host({"--json", pgm}).Out.find("CodeKind"), std::string::npos);
}

// The usage and --help name the program as it was called, and --help states the exit
// status and how property names are matched, which the host honours.
TEST_F(HostTest, UsageAndHelpUseTheCalledName) {
    const std::string link = dir_.Path("myreader");
    std::filesystem::create_symlink(VISTREL_HOST, link);
    // Host cannot be used here because it runs the program under its own path. The symbolic link
    // gives the same program another called name, and running it without arguments asks for the
    // usage text.
    const std::string cmd = Quote(link) + " >" + Quote(dir_.Path("out")) + " 2>" + Quote(dir_.Path("err"));
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    // The 7 is the length of "usage: " and the 1 the space after the name. Comparing from position
    // 0 demands that the message starts this way.
    EXPECT_EQ(Slurp(dir_.Path("err")).compare(0, 7 + link.size() + 1, "usage: " + link + " "), 0)
        << Slurp(dir_.Path("err"));
    std::system((Quote(link) + " --help >" + Quote(dir_.Path("out"))).c_str());
    const std::string help = Slurp(dir_.Path("out"));
    EXPECT_EQ(help.compare(0, 7 + link.size(), "usage: " + link), 0) << help;
    EXPECT_NE(help.find("\n  " + link + " photo.bmp"), std::string::npos) << help;
    for (const char* line : {"Exit status:\n  0  ", "\n  1  a call failed", "\n  2  usage error",
                             "matched without regard to case"})
        EXPECT_NE(help.find(line), std::string::npos) << line;

    const std::string pgm = BlankPgm("blank.pgm");
    // The summary leaves out the elapsed time, so equal summaries mean that both spellings set the
    // same property. AreaNum=2 shows in it as a second area.
    EXPECT_EQ(Summary(Host({"--json", "aReAnUm=2", pgm})), Summary(Host({"--json", "AreaNum=2", pgm})));
}

// --help lists each writable member of the dispatch interface once, with its default and
// its help string, and no read-only one.
TEST_F(HostTest, HelpListsEveryWritablePropertyOnce) {
    const HostRun r = Host({"--help"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.compare(0, 7, "usage: "), 0) << r.Out;
    EXPECT_NE(r.Out.find("Examples:"), std::string::npos);
    // The expected names come from the control's own dispatch map, so a property added there is
    // checked without a change to this test.
    const DispatchMap& map = CVistrelCtrl::dispatchMap;
    for (size_t i = 0; i < map.Count; ++i) {
        const DispatchEntry& e = map.Entries[i];
        // Entries with Call set are methods, which the help does not list as settings.
        if (e.Call) continue;
        // The line start, the two spaces and the space after the name make the match exact, so a
        // name that begins another name is not counted for it.
        const std::string start = std::string("\n  ") + e.Name + " ";
        size_t count = 0;
        for (size_t at = r.Out.find(start); at != std::string::npos; at = r.Out.find(start, at + 1)) ++count;
        EXPECT_EQ(count, e.Put ? 1u : 0u) << e.Name;
        if (e.Put) {
            ASSERT_NE(e.Help, nullptr) << e.Name;
            const std::string help(e.Help);
            // Only the start of the help string is searched, up to the first space at or after
            // position 20, so a line break further on does not matter. A string without such a
            // space is searched whole.
            EXPECT_NE(r.Out.find(help.substr(0, help.find(' ', 20))), std::string::npos) << e.Name;
        }
    }
    for (const char* line : {"\n  CodeKind       1         1, 2, 4, 8, 16, 32 or 64", "\n  Resolution     200       1 to 4800",
                             "\n  MultiBar       \"\"        up to 127 characters", "\n  DcdEndLinPos   10240     0 to 10240"})
        EXPECT_NE(r.Out.find(line), std::string::npos) << line;
}

TEST_F(HostTest, ExitStatusTellsUsageErrorsFromFailedCalls) {
    const std::string pgm = BlankPgm("blank.pgm");
    // Lines is the number of JSON lines expected on standard output. It tells a run refused before
    // it began, with none, from one in which a call failed but the remaining work was still done.
    struct Case {
        std::vector<std::string> Args;
        int Status;
        size_t Lines;
    };
    // The header promises 64 * 48 = 3072 pixels and five bytes follow. Its case expects status 1
    // and one line, so the good image after it is still read.
    std::ofstream(dir_.Path("broken.pgm")) << "P5\n64 48\n255\nshort";
    const Case cases[] = {
        {{}, 2, 0},
        {{"--json"}, 2, 0},
        {{"--bogus", pgm}, 2, 0},
        {{"--json", "picture.png"}, 2, 0},
        {{"--register"}, 2, 0},
        {{"--json", "NoSuchProperty=1", pgm}, 1, 1},
        {{"--json", "Status=1", pgm}, 1, 1},
        {{"--json", "CodeKind=sixteen", pgm}, 1, 1},
        {{"--json", dir_.Path("broken.pgm"), pgm}, 1, 1},
        {{"--json", dir_.Path("missing.bmp")}, 0, 1},
        {{"--json", "MultiBar=M:300", pgm}, 0, 1},
    };
    for (const Case& c : cases) {
        const HostRun r = Host(c.Args);
        std::string joined;
        for (const std::string& a : c.Args) joined += a + " ";
        EXPECT_EQ(r.Status, c.Status) << joined << r.Err;
        EXPECT_EQ(static_cast<size_t>(std::count(r.Out.begin(), r.Out.end(), '\n')), c.Lines) << joined;
        // A nonzero exit must come with a message on standard error.
        if (c.Status != 0) {
            EXPECT_FALSE(r.Err.empty()) << joined;
        }
    }
    const HostRun missing = Host({"--json", dir_.Path("missing.bmp")});
    EXPECT_NE(Summary(missing).find(" 0 0 128 "), std::string::npos) << "file not read: bit 0x80";
}

// The steps depend on their order: creation fails before registration, works after it, and the
// registered text is kept to make the altered copy before unregistering clears the file.
TEST_F(HostTest, RegistersCreatesByProgIdAndUnregisters) {
    const std::string reg = dir_.Path("r.txt");
    const std::string pgm = BlankPgm("blank.pgm");
    EXPECT_EQ(Host({"--json", "--registry", reg, pgm}).Status, 1) << "not registered yet";

    ASSERT_EQ(Host({"--register", reg}).Status, 0);
    const std::string registered = Slurp(reg);
    EXPECT_NE(registered.find("HKEY_CLASSES_ROOT\\VISTREL.VistrelCtrl.1\\CLSID\t@\t{"), std::string::npos);
    EXPECT_NE(registered.find("HKEY_CLASSES_ROOT\\VISTREL.VistrelPropPage.1\\CLSID\t@\t{"), std::string::npos);

    const HostRun created = Host({"--json", "--registry", reg, pgm});
    EXPECT_EQ(created.Status, 0) << created.Err;
    // Created through the registry, the control gives the same result for a blank image as when
    // the host makes it directly.
    EXPECT_EQ(Summary(created), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");

    // A class served by another file is not this program's to create.
    std::string moved = registered;
    const std::string server = "InprocServer32\t@\t";
    // Each server path gets a prefix so that it names another file. The search resumes one
    // character after the last match, so the text just inserted cannot make it loop.
    for (size_t at = moved.find(server); at != std::string::npos; at = moved.find(server, at + 1))
        moved.insert(at + server.size(), "/elsewhere");
    std::ofstream(dir_.Path("moved.txt")) << moved;
    EXPECT_EQ(Host({"--registry", dir_.Path("moved.txt"), pgm}).Status, 1);

    ASSERT_EQ(Host({"--unregister", reg}).Status, 0);
    // Comparing with the text of a new registry shows that unregistering removed what registering
    // added, not just the two names checked above.
    EXPECT_EQ(Slurp(reg), CRegistry().ToText()) << "only the keys every registry has";
    EXPECT_EQ(Host({"--unregister", reg}).Status, 1) << "nothing left to unregister";
}

}  // namespace
}  // namespace vistrel
