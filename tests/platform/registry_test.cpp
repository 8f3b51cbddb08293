/*
 * Exercises a registry addressed by backslash-separated paths, first in memory and then backed by
 * a file. Setting a value creates the key and its parents, and ToText and FromText carry the whole
 * contents through a line-based text form. The file-backed kind writes that store to disk as part
 * of a change and needs Load to bring earlier contents back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/registry.h"
#include "tests/support/image_fixtures.h"

namespace {

const std::string kKey = "HKEY_CLASSES_ROOT\\CLSID\\{X}";

TEST(Registry, KeysAreCaseInsensitivePathsWithTheirParents) {
    CRegistry reg;
    ASSERT_EQ(reg.SetValue(kKey + "\\InprocServer32", "ThreadingModel", "Apartment"), ERROR_SUCCESS);
    EXPECT_TRUE(reg.KeyExists(kKey));
    std::string data;
    EXPECT_EQ(reg.QueryValue("hkey_classes_root\\clsid\\{x}\\inprocserver32", "threadingmodel", &data),
              ERROR_SUCCESS);
    EXPECT_EQ(data, "Apartment");
    // This key came into being only as a parent, so it exists but has no default value, which is
    // the one with the empty name.
    EXPECT_EQ(reg.QueryValue(kKey, "", &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.SubKeys("HKEY_CLASSES_ROOT\\CLSID"), std::vector<std::string>{"{X}"});
    // Refused are an empty path, a backslash at the start, at the end or doubled, and a tab, which
    // separates fields in the text form.
    for (const char* bad : {"", "\\a", "a\\", "a\\\\b", "a\tb"})
        EXPECT_EQ(reg.SetValue(bad, "", "x"), ERROR_INVALID_PARAMETER) << bad;
}

TEST(Registry, DeleteTreeRemovesTheKeyAndBelowOnly) {
    CRegistry reg;
    reg.SetValue(kKey + "\\A\\B", "", "1");
    // This path begins with all of kKey's characters but is a sibling, so deletion must compare
    // whole path parts, not bare prefixes.
    reg.SetValue(kKey + "X", "", "sibling with a longer name");
    ASSERT_EQ(reg.DeleteTree(kKey), ERROR_SUCCESS);
    EXPECT_FALSE(reg.KeyExists(kKey + "\\A\\B"));
    EXPECT_FALSE(reg.KeyExists(kKey));
    EXPECT_TRUE(reg.KeyExists(kKey + "X"));
    EXPECT_TRUE(reg.KeyExists("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_EQ(reg.DeleteTree(kKey), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, ProtectedPartsRefuseChanges) {
    CRegistry reg;
    // Has to come before DenyWritesUnder, or there would be no old value to find unchanged at the
    // end.
    reg.SetValue(kKey, "", "before");
    reg.DenyWritesUnder("HKEY_CLASSES_ROOT\\CLSID");
    EXPECT_EQ(reg.SetValue(kKey, "", "after"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.CreateKey(kKey + "\\New"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.DeleteTree(kKey), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.SetValue("HKEY_CLASSES_ROOT\\TypeLib\\{Y}", "", "elsewhere"), ERROR_SUCCESS);
    std::string data;
    reg.QueryValue(kKey, "", &data);
    EXPECT_EQ(data, "before");
}

TEST(Registry, TextFormIsSortedAndEscapesWhatWouldBreakALine) {
    CRegistry reg;
    reg.SetValue(kKey, "", "default");
    // In the text form a bare @ stands for the default value, so a value really named @ is written
    // as \@ to keep the two apart.
    reg.SetValue(kKey, "@", "a value named @");
    reg.SetValue(kKey, "multi", "line one\nline\ttwo \\ end\r");
    reg.CreateKey("HKEY_CLASSES_ROOT\\Zeta");
    reg.CreateKey("HKEY_CLASSES_ROOT\\alpha");
    const std::string text = reg.ToText();
    EXPECT_NE(text.find(kKey + "\t@\tdefault\n"), std::string::npos);
    EXPECT_NE(text.find(kKey + "\t\\@\ta value named @\n"), std::string::npos);
    EXPECT_NE(text.find("\tline one\\nline\\ttwo \\\\ end\\r\n"), std::string::npos);
    // Sorting ignores case: by byte value, lower-case alpha would come after both CLSID and Zeta.
    EXPECT_LT(text.find("\\alpha\n"), text.find("\\CLSID\n"));
    EXPECT_LT(text.find("\\CLSID\n"), text.find("\\Zeta\n"));

    CRegistry back;
    ASSERT_TRUE(back.FromText(text));
    EXPECT_TRUE(back.SameContents(reg));
    EXPECT_EQ(back.ToText(), text);

    CRegistry kept = reg;
    // The faults are a key whose parent has no line, a value without data, an unknown escape and a
    // key starting with a backslash. Three of them follow a good line, so this also shows that a
    // failed read keeps nothing of what it had parsed.
    for (const char* bad : {"A\\B\n", "A\nA\tname\n", "A\nA\tn\tbad \\q escape\n", "A\n\\bad\n"})
        EXPECT_FALSE(kept.FromText(bad)) << bad;
    EXPECT_TRUE(kept.SameContents(reg));
}

TEST(Registry, FileRegistryWritesEveryChangeAndReadsItBack) {
    vistrel::fixtures::TempDir dir;
    const std::string path = dir.Path("reg.txt");
    {
        CFileRegistry reg(path);
        ASSERT_EQ(reg.Load(), ERROR_SUCCESS) << "a missing file is an empty registry";
        ASSERT_EQ(reg.SetValue(kKey, "", "saved"), ERROR_SUCCESS);
    }
    CFileRegistry again(path);
    ASSERT_EQ(again.Load(), ERROR_SUCCESS);
    std::string data;
    EXPECT_EQ(again.QueryValue(kKey, "", &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "saved");

    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path) << "not\\\\a registry\n";
    CFileRegistry broken(path);
    EXPECT_EQ(broken.Load(), ERROR_BADDB);

    CFileRegistry unwritable(dir.Path("no/such/dir/reg.txt"));
    // The directory does not exist, and the change itself reports the failed write; there is no
    // separate save step to check.
    EXPECT_EQ(unwritable.SetValue(kKey, "", "x"), ERROR_WRITE_FAULT);
}

}  // namespace
