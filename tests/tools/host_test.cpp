#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/support/image_fixtures.h"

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

struct HostRun {
    int Status = -1;
    std::string Out, Err;
};

class HostTest : public ::testing::Test {
protected:
    std::string Quote(const std::string& s) const {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    HostRun Host(const std::vector<std::string>& args) const {
        std::string cmd = Quote(VISTREL_HOST);
        for (const std::string& a : args) cmd += " " + Quote(a);
        cmd += " >" + Quote(dir_.Path("out")) + " 2>" + Quote(dir_.Path("err"));
        HostRun r;
        const int status = std::system(cmd.c_str());
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.Out = Slurp(dir_.Path("out"));
        r.Err = Slurp(dir_.Path("err"));
        return r;
    }

    // The Python summary of the --json lines of a run.
    std::string Summary(const HostRun& r) const {
        std::ofstream(dir_.Path("lines")) << r.Out;
        std::ofstream(dir_.Path("summary.py")) << kSummary;
        const std::string cmd = "python3 " + Quote(dir_.Path("summary.py")) + " " + Quote(dir_.Path("lines")) +
                                " >" + Quote(dir_.Path("summary")) + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir_.Path("summary")) << "\n" << r.Out;
        return Slurp(dir_.Path("summary"));
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::string Hex(const std::string& s) {
        static const char d[] = "0123456789abcdef";
        std::string h;
        for (unsigned char c : s) h += std::string{d[c >> 4], d[c & 15]};
        return h;
    }

    std::string BlankPgm(const std::string& name, int w = 64, int h = 48) const {
        const std::string path = dir_.Path(name);
        std::ofstream out(path, std::ios::binary);
        out << "P5\n# blank\n" << w << " " << h << "\n255\n" << std::string(static_cast<size_t>(w) * h, '\xff');
        return path;
    }

    fixtures::TempDir dir_;
};

TEST_F(HostTest, JsonLineOverABlankPgmHasTheStatedKeys) {
    const std::string pgm = BlankPgm("blank.pgm");
    const HostRun r = Host({"--json", pgm});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Summary(r), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
}

TEST_F(HostTest, RejectedValuesBlockTheAreaAndShowInErrorStatus) {
    const std::string pgm = BlankPgm("blank.pgm");
    const HostRun r = Host({"--json", "CodeKind=4", "Resolution=99999", pgm, "Resolution=300", pgm});
    EXPECT_EQ(r.Status, 0) << "a rejected value is no failed call: " << r.Err;
    EXPECT_EQ(Summary(r), Hex(pgm) + " 0 0 1 - 0 none\n" + Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
}

TEST_F(HostTest, PrintsEveryAreaAndEscapesTheFileName) {
    const std::string pgm = BlankPgm("q\"\xe9\x01.pgm");
    const HostRun r = Host({"--json", "AreaNum=2", pgm});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("q\\\"\\u00e9\\u0001.pgm"), std::string::npos) << r.Out;
    const std::string summary = Summary(r);
    EXPECT_EQ(summary.substr(0, summary.find('\n') + 1), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");
    EXPECT_NE(summary.find(Hex(pgm) + " 1 0 "), std::string::npos) << summary;

    const HostRun text = Host({pgm});
    EXPECT_NE(text.Out.find(pgm), std::string::npos);
    EXPECT_NE(text.Out.find("area 0: status 0, error status 0x80000000"), std::string::npos) << text.Out;
}

TEST_F(HostTest, ExitStatusTellsUsageErrorsFromFailedCalls) {
    const std::string pgm = BlankPgm("blank.pgm");
    struct Case {
        std::vector<std::string> Args;
        int Status;
        size_t Lines;
    };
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
        if (c.Status != 0) {
            EXPECT_FALSE(r.Err.empty()) << joined;
        }
    }
    const HostRun missing = Host({"--json", dir_.Path("missing.bmp")});
    EXPECT_NE(Summary(missing).find(" 0 0 128 "), std::string::npos) << "file not read: bit 0x80";
}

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
    EXPECT_EQ(Summary(created), Hex(pgm) + " 0 0 2147483648 - 1 -1\n");

    // A class served by another file is not this program's to create.
    std::string moved = registered;
    const std::string server = "InprocServer32\t@\t";
    for (size_t at = moved.find(server); at != std::string::npos; at = moved.find(server, at + 1))
        moved.insert(at + server.size(), "/elsewhere");
    std::ofstream(dir_.Path("moved.txt")) << moved;
    EXPECT_EQ(Host({"--registry", dir_.Path("moved.txt"), pgm}).Status, 1);

    ASSERT_EQ(Host({"--unregister", reg}).Status, 0);
    EXPECT_EQ(Slurp(reg), CRegistry().ToText()) << "only the keys every registry has";
    EXPECT_EQ(Host({"--unregister", reg}).Status, 1) << "nothing left to unregister";
}

}  // namespace
}  // namespace vistrel
