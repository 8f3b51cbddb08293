// The corpus report's mapping of the engine's linear data onto the forms the corpus writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// True when corpus-report's linear_forms(data, symbology) holds `form` (Python bytes literals).
bool HasForm(const std::string& data, const std::string& symbology, const std::string& form) {
    const std::string script = "from importlib.machinery import SourceFileLoader as L; "
                               "m = L('cr', '" VISTREL_SOURCE_DIR "/tools/corpus-report').load_module(); "
                               "raise SystemExit(0 if " + form + " in m.linear_forms(" + data + ", '" + symbology +
                               "') else 1)";
    return std::system(("python3 -c \"" + script + "\"").c_str()) == 0;
}

TEST(CorpusForms, LinearDataMappedOntoTheCorpusForms) {
    struct Case {
        const char *data, *symbology, *form;
        bool held;
    };
    const Case cases[] = {
        {"b'*TEST-SHEET*'", "code39", "b'TEST-SHEET'", true},
        {"b'*3PRM8N*'", "code39", "b'A123456788'", true},           // Code 32
        {"b'*E+X+T /A%J/J/C*'", "code39", "b'Ext !?*#'", true},     // full ASCII
        {"b'*A/P*'", "code39", "b'A'", false},                      // (/) P is no character
        {"b'a1234b'", "codabar", "b'A1234B'", true},
        {"b'a1234b'", "itf", "b'A1234B'", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasForm(c.data, c.symbology, c.form), c.held) << c.data << " " << c.form;
}

}  // namespace
