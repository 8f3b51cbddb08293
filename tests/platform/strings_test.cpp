/*
 * Checks the string building blocks: length-counted BSTRs, conversion between 16-bit text and the
 * Windows-1252 code page, and the registry form of GUIDs. BSTRs made here are freed by the test,
 * and the strict converters are also checked for what they leave in their output when they refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/guid.h"

namespace {

TEST(Bstr, KeepsItsLengthWithEmbeddedZerosAndTreatsNullAsEmpty) {
    const OLECHAR text[] = {'a', 0, 'b'};
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    // Three characters of two bytes each; the terminator is not counted.
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0) << "terminated";
    SysFreeString(s);

    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(blank[0], 0);
    EXPECT_EQ(SysStringLen(blank), 2u);
    SysFreeString(blank);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    // Twice this many bytes does not fit in 32 bits, so the request must fail rather than wrap to
    // a small block.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFF0u), nullptr);
}

TEST(AnsiCodePage, EveryByteRoundTripsAndTheHighControlsAreWindows1252) {
    std::string all;
    // Zero is left out because OleTextToAnsi refuses it. Byte b therefore sits at index b - 1,
    // which is why the checks below subtract 1.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    BSTR wide = AnsiToBstr(all);
    ASSERT_EQ(SysStringLen(wide), 255u);
    EXPECT_EQ(wide[0x80 - 1], 0x20AC);  // euro sign
    EXPECT_EQ(wide[0x9F - 1], 0x0178);
    EXPECT_EQ(wide[0x81 - 1], 0x0081);  // undefined in the code page, kept as the control
    EXPECT_EQ(wide[0xE9 - 1], 0x00E9);
    std::string back;
    ASSERT_TRUE(OleTextToAnsi(wide, SysStringLen(wide), &back));
    EXPECT_EQ(back, all);
    SysFreeString(wide);
}

TEST(AnsiCodePage, CharactersOutsideItDoNotConvert) {
    const OLECHAR cjk[] = {'a', 0x4E2D};
    char out[2] = {};
    BOOL used = FALSE;
    // The plain API puts '?' in place of the character and reports it through the flag;
    // OleTextToAnsi below refuses the whole text and leaves its output alone.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, cjk, 2, out, 2, nullptr, &used), 2);
    EXPECT_TRUE(used);
    EXPECT_EQ(out[1], '?');
    std::string text = "kept";
    EXPECT_FALSE(OleTextToAnsi(cjk, 2, &text));
    EXPECT_EQ(text, "kept");
    const OLECHAR withZero[] = {'a', 0, 'b'};
    EXPECT_FALSE(OleTextToAnsi(withZero, 3, &text)) << "a 0 would cut the 8-bit text short";

    // A length of -1 includes the terminator, giving 3 + 1 = 4, and a zero buffer size only asks
    // for the length needed.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    OLECHAR small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0) << "buffer too small";
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 3, small, 2), 0) << "only the ANSI code page";
}

TEST(Guid, RegistryFormRoundTripsAndRejectsOtherText) {
    const GUID g = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(GuidToString(g), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    GUID back{};
    ASSERT_TRUE(GuidFromString("{01234567-89ab-cdef-0123-456789abcdef}", &back));
    EXPECT_EQ(back, g);
    // The faults are no text, missing braces, a letter that is not a hex digit, text after the
    // closing brace, and a plus where a dash belongs.
    for (const char* bad : {"", "01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                            "{01234567-89AB-CDEF-0123-456789ABCDEF}x", "{01234567+89AB-CDEF-0123-456789ABCDEF}"})
        EXPECT_FALSE(GuidFromString(bad, &back)) << bad;
}

}  // namespace
