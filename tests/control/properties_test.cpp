/*
 * Checks the control's properties as a script sees them: defaults, limits, per-area storage,
 * conversions and the packed results. An out-of-range value does not fail the call; it is dropped,
 * the old value stays and a bit is set in a live error word, which ErrorStatus shows only after
 * the next Start. A value that cannot be converted to the property's type fails the call instead
 * and sets no bit. SelectArea decides which area the per-area properties read and write, so the
 * tests select an area before they touch its values.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/control_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ControlTest;

// Tells where a rejection shows. A Global property flags all four areas and an Area property the
// selected one. Size stands for the memory size, which is stored in area 0 but flagged in the
// selected area; with area 0 selected it looks the same as Area.
enum class Scope { Area, Global, Size };

// Low and High are accepted and Below and Above rejected, with Bit as the error each rejection
// raises. The default need not be a legal value to write: MemSizeX starts at 0, but writing 0 is
// rejected.
struct PropertyCase {
    const char* Name;
    Scope Where;
    LONG Default, Low, High, Below, Above;
    uint32_t Bit;
};

// Lets the test framework print a failing case by its property name. It must stay in the namespace
// of PropertyCase to be found.
std::ostream& operator<<(std::ostream& os, const PropertyCase& c) { return os << c.Name; }

class PropertyTable : public ControlTest, public ::testing::WithParamInterface<PropertyCase> {
protected:
    // The live error words of the four areas.
    std::vector<uint32_t> Words() const {
        return {LiveError(0), LiveError(1), LiveError(2), LiveError(3)};
    }
    // For example, a rejected ModSize gives {0x2, 0, 0, 0}, and a rejected AreaNum gives 0x40000
    // in all four words.
    std::vector<uint32_t> Rejected(uint32_t bit) const {
        const PropertyCase& c = GetParam();
        if (c.Where == Scope::Global) return {bit, bit, bit, bit};
        return {bit, 0, 0, 0};  // area 0 is selected
    }
};

// Each case walks through low, below, high, above and low again. For ModSize that is 0, -1, 4, 5,
// 0: the property reads 0, 0, 4, 4, 0, and bit 0x2 is set after -1 and after 5. The good write
// after each bad one shows that the bit is cleared again.
TEST_P(PropertyTable, KeepsRejectedValuesAndReportsTheirBit) {
    const PropertyCase& c = GetParam();
    const std::vector<uint32_t> clear = {0, 0, 0, 0};
    EXPECT_EQ(Get(c.Name), c.Default);

    ASSERT_EQ(Put(c.Name, c.Low), S_OK);
    EXPECT_EQ(Get(c.Name), c.Low);
    EXPECT_EQ(Words(), clear);

    // Both counts are taken after the first good write, so the test does not depend on how many
    // changes came before.
    const int modified = Ctl().GetModificationCount();
    const int invalidated = Ctl().GetInvalidationCount();
    ASSERT_EQ(Put(c.Name, c.Below), S_OK) << "a bad value is no call failure";
    EXPECT_EQ(Get(c.Name), c.Low);
    EXPECT_EQ(Words(), Rejected(c.Bit));
    // A rejected value must neither mark the control as changed nor cause a redraw; the next good
    // write adds exactly one to each count.
    EXPECT_EQ(Ctl().GetModificationCount(), modified);
    EXPECT_EQ(Ctl().GetInvalidationCount(), invalidated);

    ASSERT_EQ(Put(c.Name, c.High), S_OK);
    EXPECT_EQ(Get(c.Name), c.High);
    EXPECT_EQ(Words(), clear);
    EXPECT_EQ(Ctl().GetModificationCount(), modified + 1);
    EXPECT_EQ(Ctl().GetInvalidationCount(), invalidated + 1);
    EXPECT_TRUE(Ctl().IsModified());

    ASSERT_EQ(Put(c.Name, c.Above), S_OK);
    EXPECT_EQ(Get(c.Name), c.High);
    EXPECT_EQ(Words(), Rejected(c.Bit));

    ASSERT_EQ(Put(c.Name, c.Low), S_OK);
    EXPECT_EQ(Words(), clear);
}

// The four rectangle properties share bit 0x40 and the two sizes share 0x20. CodeKind uses 128 as
// its value above the range because its values are single bits, so the next one after 64 is not
// 65. The lambda names each case after its property, so a property may appear only once here.
INSTANTIATE_TEST_SUITE_P(
    EveryProperty, PropertyTable,
    ::testing::Values(PropertyCase{"CodeKind", Scope::Area, 1, 1, 64, 0, 128, 0x4},
                      PropertyCase{"DcdStrLinPos", Scope::Area, 0, 0, 10240, -1, 10241, 0x40},
                      PropertyCase{"DcdStrColPos", Scope::Area, 0, 0, 8192, -1, 8193, 0x40},
                      PropertyCase{"DcdEndLinPos", Scope::Area, 10240, 0, 10240, -1, 10241, 0x40},
                      PropertyCase{"DcdEndColPos", Scope::Area, 8192, 0, 8192, -1, 8193, 0x40},
                      PropertyCase{"BarProperty", Scope::Area, 0, 0, 0x1007, -1, 0x1008, 0x2000},
                      PropertyCase{"QRJoinMode", Scope::Area, 0, 0, 1, -1, 2, 0x200},
                      PropertyCase{"MirrorMode", Scope::Area, 0, 0, 1, -1, 2, 0x8000},
                      PropertyCase{"SelectRGB", Scope::Area, 0, 0, 2, -1, 3, 0x1000},
                      PropertyCase{"ModSize", Scope::Area, 2, 0, 4, -1, 5, 0x2},
                      PropertyCase{"DigiThreshold", Scope::Area, 128, 0, 255, -1, 256, 0x10},
                      PropertyCase{"DigitizeMode", Scope::Area, 1, 0, 2, -1, 3, 0x8},
                      PropertyCase{"RemoveNoise", Scope::Area, 0, 0, 50, -1, 51, 0x400},
                      PropertyCase{"ReverseBW", Scope::Area, 0, 0, 1, -1, 2, 0x800},
                      PropertyCase{"MemSizeX", Scope::Size, 0, 1, 8192, 0, 8193, 0x20},
                      PropertyCase{"MemSizeY", Scope::Size, 0, 1, 10240, 0, 10241, 0x20},
                      PropertyCase{"AreaNum", Scope::Global, 1, 1, 4, 0, 5, 0x40000},
                      PropertyCase{"SelectArea", Scope::Global, 0, 0, 3, -1, 4, 0x20000},
                      PropertyCase{"PageNo", Scope::Global, 1, 0, 99, -1, 100, 0x10000},
                      PropertyCase{"Resolution", Scope::Global, 200, 1, 4800, 0, 4801, 0x1}),
    [](const ::testing::TestParamInfo<PropertyCase>& i) { return std::string(i.param.Name); });

TEST_F(ControlTest, CodeKindTakesSingleFamiliesOnlyAndBarPropertyItsFourBits) {
    // 3, 6 and 96 each combine two bits (1+2, 2+4, 32+64). 256 and 0x40000000 are single bits but
    // lie above 64, so one set bit alone is not enough either.
    for (LONG bad : {3, 6, 96, 256, -1, 0x40000000}) {
        ASSERT_EQ(Put("CodeKind", bad), S_OK);
        EXPECT_EQ(LiveError(0), 0x4u) << bad;
        EXPECT_EQ(Get("CodeKind"), 1) << bad;
    }
    for (LONG good : {2, 4, 8, 16, 32}) {
        ASSERT_EQ(Put("CodeKind", good), S_OK);
        EXPECT_EQ(Get("CodeKind"), good);
        EXPECT_EQ(LiveError(0), 0u);
    }
    for (LONG bits : {0x1, 0x2, 0x4, 0x1000, 0x1005}) {
        ASSERT_EQ(Put("BarProperty", bits), S_OK);
        EXPECT_EQ(Get("BarProperty"), bits);
    }
    // 0x10 is smaller than the highest accepted value, 0x1007, but is not one of the allowed bits.
    // The check therefore has to be on bits, not on a range. The last good value of the loop,
    // 0x1005, stays.
    ASSERT_EQ(Put("BarProperty", 0x10), S_OK);
    EXPECT_EQ(LiveError(0), 0x2000u);
    EXPECT_EQ(Get("BarProperty"), 0x1005);
}

TEST_F(ControlTest, RejectionShowsInErrorStatusAfterTheNextStart) {
    ASSERT_EQ(Put("CodeKind", 3), S_OK);
    // The rejection is already in the live word but has not reached ErrorStatus, as no run has
    // started.
    EXPECT_EQ(Get("ErrorStatus"), 0);
    ASSERT_EQ(Put("Start", 0), S_OK);
    // Only this bit is tested, because a Start without an image raises errors of its own.
    EXPECT_TRUE(static_cast<uint32_t>(Get("ErrorStatus")) & 0x4);
    ASSERT_EQ(Put("CodeKind", 16), S_OK);
    ASSERT_EQ(Put("Start", 0), S_OK);
    EXPECT_FALSE(static_cast<uint32_t>(Get("ErrorStatus")) & 0x4);
}

TEST_F(ControlTest, PerAreaPropertiesActOnTheSelectedArea) {
    ASSERT_EQ(Put("SelectArea", 2), S_OK);
    ASSERT_EQ(Put("CodeKind", 4), S_OK);
    ASSERT_EQ(PutText("MultiBar", "M"), S_OK);
    // 9 is above the limit of 4, so bit 0x2 is raised, in area 2 alone.
    ASSERT_EQ(Put("ModSize", 9), S_OK);
    EXPECT_EQ(LiveError(2), 0x2u);
    EXPECT_EQ(LiveError(0), 0u);
    EXPECT_EQ(Get("CodeKind"), 4);
    EXPECT_EQ(GetText("MultiBar"), "M");
    // The other areas are read from the settings directly, so the selection does not change while
    // they are checked.
    for (int a : {0, 1, 3}) {
        EXPECT_EQ(Ctl().Settings.CodeKind[a], 1) << a;
        EXPECT_EQ(Ctl().Settings.MultiBar[a], "") << a;
    }
    ASSERT_EQ(Put("SelectArea", 0), S_OK);
    EXPECT_EQ(Get("CodeKind"), 1);
    EXPECT_EQ(GetText("MultiBar"), "");
}

TEST_F(ControlTest, MemSizeStoresAreaZeroAndFlagsTheSelectedArea) {
    ASSERT_EQ(Put("SelectArea", 2), S_OK);
    // The value goes to area 0 although area 2 is selected, and the getter looks in area 2, so
    // what was written does not read back.
    ASSERT_EQ(Put("MemSizeX", 640), S_OK);
    EXPECT_EQ(Ctl().Settings.MemSizeX[0], 640);
    EXPECT_EQ(Ctl().Settings.MemSizeX[2], 0);
    EXPECT_EQ(Get("MemSizeX"), 0) << "the getter reads the selected area";
    EXPECT_EQ(Ctl().Status.SourceWord[0] & 0x1, 0x1u);

    ASSERT_EQ(Put("MemSizeX", 0), S_OK);
    EXPECT_EQ(LiveError(2), 0x20u);
    EXPECT_EQ(LiveError(0), 0u);
    // The rejected width takes away the ready bit while 640 stays stored. The stored number alone
    // therefore does not mean that the width counts as given.
    EXPECT_EQ(Ctl().Status.SourceWord[0] & 0x1, 0u);
    EXPECT_EQ(Ctl().Settings.MemSizeX[0], 640);

    // With the height rejected too, a good width leaves the bit for the height.
    ASSERT_EQ(Put("MemSizeY", 20000), S_OK);
    // The width is good again, but 0x20 is shared with the height, where 20000 was above 10240.
    // Only the good height that follows clears it.
    ASSERT_EQ(Put("MemSizeX", 320), S_OK);
    EXPECT_EQ(LiveError(2), 0x20u);
    ASSERT_EQ(Put("MemSizeY", 240), S_OK);
    EXPECT_EQ(LiveError(2), 0u);
    EXPECT_EQ(Ctl().Status.SourceWord[0] & 0x3, 0x3u);
    EXPECT_EQ(Ctl().Settings.MemSizeY[0], 240);
}

TEST_F(ControlTest, RectangleBitClearsOnlyWhenNoRectangleRejectionStands) {
    // Two different properties are rejected here, but they raise one shared bit, so the control
    // has to remember the rejections separately.
    ASSERT_EQ(Put("DcdStrLinPos", 20000), S_OK);
    ASSERT_EQ(Put("DcdEndColPos", 9000), S_OK);
    EXPECT_EQ(LiveError(0), 0x40u);
    ASSERT_EQ(Put("DcdStrLinPos", 100), S_OK);
    EXPECT_EQ(LiveError(0), 0x40u) << "DcdEndColPos is still rejected";
    EXPECT_EQ(Get("DcdStrLinPos"), 100);
    ASSERT_EQ(Put("DcdEndColPos", 8000), S_OK);
    EXPECT_EQ(LiveError(0), 0u);

    // The flags are global: the bit is cleared only in the area selected at the good write.
    ASSERT_EQ(Put("DcdStrColPos", -5), S_OK);
    ASSERT_EQ(Put("SelectArea", 1), S_OK);
    ASSERT_EQ(Put("DcdStrColPos", 10), S_OK);
    EXPECT_EQ(LiveError(0), 0x40u);
    EXPECT_EQ(LiveError(1), 0u);
}

TEST_F(ControlTest, ReadOnlyWritesAndStartReadsFailWithTheControlErrors) {
    // These names have no put function; unlike a bad value, a write to them fails the call.
    for (const char* name : {"Status", "ErrorStatus", "DecDataV", "InfDataV", "DecData", "InfData"})
        EXPECT_EQ(Put(name, 1), CTL_E_SETNOTSUPPORTED) << name;
    VARIANT v;
    EXPECT_EQ(Driver().GetProperty("Start", &v), CTL_E_GETNOTSUPPORTED);

    // As the raw call reports them: an exception carrying the control error.
    DISPID id = 0;
    ASSERT_EQ(Driver().GetIDOfName("Status", &id), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    // A property put through Invoke must name its one argument DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    EXCEPINFO info{};
    // Invoke itself reports just that an exception was raised; the control's error is in scode.
    // The driver used above hands back that inner code.
    EXPECT_EQ(Dispatch()->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, CTL_E_SETNOTSUPPORTED);
    // The caller owns the description string.
    SysFreeString(info.bstrDescription);

    // MemAddrV can be read without an error but gives an empty variant, not the array that was
    // written.
    ASSERT_EQ(Driver().GetProperty("MemAddrV", &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(ControlTest, DispatchMapHasTheInterfaceInOrderWithCaseInsensitiveNames) {
    const char* names[] = {"MemAddr",      "LoadTIFFFile", "LoadBMPFile", "MemAddrV",      "Status",
                           "ErrorStatus",  "CodeKind",     "DcdStrLinPos", "DcdStrColPos", "DcdEndLinPos",
                           "DcdEndColPos", "BarProperty",  "MultiBar",    "QRJoinMode",    "MirrorMode",
                           "SelectRGB",    "ModSize",      "DigiThreshold", "DigitizeMode", "RemoveNoise",
                           "ReverseBW",    "MemSizeX",     "MemSizeY",    "AreaNum",       "Start",
                           "DecDataV",     "InfDataV",     "DecData",     "InfData",       "SelectArea",
                           "PageNo",       "Resolution"};
    const DispatchMap& map = CVistrelCtrl::dispatchMap;
    // 32 properties and AboutBox, which comes last.
    ASSERT_EQ(map.Count, 33u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_STREQ(map.Entries[i].Name, names[i]);
        DISPID id = 0;
        std::string lower = names[i];
        // The cast is needed because tolower is undefined for negative char values.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ASSERT_EQ(Driver().GetIDOfName(lower, &id), S_OK) << lower;
        // The id is the position in the table counted from 1, so MemAddr is 1 and Resolution is
        // 32. Inserting or moving an entry would change the ids that existing callers may have
        // stored.
        EXPECT_EQ(id, i + 1) << names[i];
    }
    DISPID id = 0;
    ASSERT_EQ(Driver().GetIDOfName("ABOUTBOX", &id), S_OK);
    EXPECT_EQ(id, DISPID_ABOUTBOX);
    // One letter too many is no match, and the id is set to DISPID_UNKNOWN instead of keeping its
    // earlier value.
    EXPECT_EQ(Driver().GetIDOfName("CodeKinds", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(ControlTest, ArgumentsConvertToThePropertyTypeOrFailTheCall) {
    // Spaces around a number are accepted, while other characters after it make the conversion
    // fail.
    EXPECT_EQ(PutText("CodeKind", " 16 "), S_OK);
    EXPECT_EQ(Get("CodeKind"), 16);
    EXPECT_EQ(PutText("CodeKind", "16x"), DISP_E_TYPEMISMATCH);
    VARIANT big;
    VariantInit(&big);
    big.vt = VT_I8;
    // 2 to the power 40 does not fit a 32-bit LONG. The call fails in the conversion, before any
    // range check, so the value stays 200 and no error bit is set.
    big.llVal = 1LL << 40;
    EXPECT_EQ(Driver().PutProperty("Resolution", big), DISP_E_OVERFLOW);
    EXPECT_EQ(Get("Resolution"), 200);
    EXPECT_EQ(LiveError(0), 0u);

    LONG value = 300;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &value;
    EXPECT_EQ(Driver().PutProperty("Resolution", ref), S_OK);
    EXPECT_EQ(Get("Resolution"), 300);
}

TEST_F(ControlTest, MultiBarTakesAtMost127ConvertibleCharactersOfAValidList) {
    // 2 + 124 + 1 = 127 characters. The zeros only pad the number 5, so the length is tested with
    // an otherwise valid list.
    const std::string ok127 = "M:" + std::string(124, '0') + "5";
    ASSERT_EQ(ok127.size(), 127u);
    ASSERT_EQ(PutText("MultiBar", ok127), S_OK);
    EXPECT_EQ(LiveError(0), 0u);
    EXPECT_EQ(GetText("MultiBar"), ok127);

    // One more zero makes 128 characters, and the previous text has to survive.
    const std::string long128 = "M:" + std::string(125, '0') + "5";
    ASSERT_EQ(PutText("MultiBar", long128), S_OK);
    EXPECT_EQ(LiveError(0), 0x100u);
    EXPECT_EQ(GetText("MultiBar"), ok127);

    ASSERT_EQ(PutText("MultiBar", "I:10,K"), S_OK);
    EXPECT_EQ(LiveError(0), 0u);
    // Short texts, so the content is what gets them rejected: for example an entry missing after
    // the comma, or a range running from 5 down to 3.
    for (const char* bad : {"Q", "M,", "M:5-3", "M,I,K,N"}) {
        ASSERT_EQ(PutText("MultiBar", bad), S_OK);
        EXPECT_EQ(LiveError(0), 0x100u) << bad;
        EXPECT_EQ(GetText("MultiBar"), "I:10,K") << bad;
    }

    // Characters outside the 8-bit code page, or a 0 character, reject the text; the code
    // page's own characters go through both ways.
    const OLECHAR cjk[] = {'M', ':', ':', 0x4E2D};
    const OLECHAR nul[] = {'M', 0, 'K'};
    // The lengths are given explicitly, since the 0 character inside the second text would
    // otherwise end it after the M.
    for (auto text : {std::u16string(cjk, 4), std::u16string(nul, 3)}) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // The call succeeds and bit 0x100 reports the bad text. LoadBMPFile differs: there a text
        // that does not convert fails the call.
        ASSERT_EQ(Driver().PutProperty("MultiBar", v), S_OK);
        VariantClear(&v);
        EXPECT_EQ(LiveError(0), 0x100u);
        EXPECT_EQ(GetText("MultiBar"), "I:10,K");
    }
    const OLECHAR euro[] = {'M', ':', ':', 0x20AC};
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(euro, 4);
    ASSERT_EQ(Driver().PutProperty("MultiBar", v), S_OK);
    VariantClear(&v);
    EXPECT_EQ(LiveError(0), 0u);
    // The euro sign, 0x20AC, is the single byte 0x80 in the 8-bit code page, and reading the
    // property turns it back into 0x20AC.
    EXPECT_EQ(Ctl().Settings.MultiBar[0], "M::\x80");
    ASSERT_EQ(Driver().GetProperty("MultiBar", &v), S_OK);
    ASSERT_EQ(SysStringLen(v.bstrVal), 4u);
    EXPECT_EQ(v.bstrVal[3], 0x20AC);
    VariantClear(&v);
}

TEST_F(ControlTest, InfDataVHas368ElementsOfTheSelectedArea) {
    EXPECT_EQ(GetLongs("InfDataV").size(), 368u);
    Ctl().InfData[1][0][0] = -1;
    // Each area holds 16 rows of 23 values, 368 in all, laid out row by row. Row 15, column 22 is
    // therefore element 15 * 23 + 22 = 367, the last one.
    Ctl().InfData[1][15][22] = 77;
    ASSERT_EQ(Put("SelectArea", 1), S_OK);
    const std::vector<LONG> v = GetLongs("InfDataV");
    ASSERT_EQ(v.size(), 368u);
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[367], 77);
    ASSERT_EQ(Put("Start", 0), S_OK);
    EXPECT_EQ(GetLongs("InfDataV").size(), 368u);
}

TEST_F(ControlTest, DecDataVHoldsTheDataAndItsZeroOrOneZeroByte) {
    EXPECT_EQ(GetBytes("DecDataV"), std::vector<uint8_t>{0});

    // This value is the data length: 3 gives the bytes A, B and C and a closing 0, four bytes in
    // all. The length decides how much is returned, not the buffer's contents.
    Ctl().InfData[0][0][1] = 3;
    std::memcpy(Ctl().DecData[0], "ABC", 4);
    EXPECT_EQ(GetBytes("DecDataV"), (std::vector<uint8_t>{'A', 'B', 'C', 0}));

    // A later run that found nothing leaves the old bytes in the buffer, but no data.
    Ctl().InfData[0][0][1] = 0;
    EXPECT_EQ(GetBytes("DecDataV"), std::vector<uint8_t>{0});
    Ctl().InfData[0][0][1] = -1;
    EXPECT_EQ(GetBytes("DecDataV"), std::vector<uint8_t>{0});

    // The length is capped, so 9000 still gives 8301 bytes, which is 8300 of data and the closing
    // 0.
    Ctl().InfData[0][0][1] = 9000;
    EXPECT_EQ(GetBytes("DecDataV").size(), 8301u);
    // The cap has to be applied before the closing byte is added, as the largest 32-bit value plus
    // one would overflow.
    Ctl().InfData[0][0][1] = 0x7FFFFFFF;
    EXPECT_EQ(GetBytes("DecDataV").size(), 8301u);

    EXPECT_EQ(GetAddress("DecData"), reinterpret_cast<intptr_t>(Ctl().DecData[0]));
    // The addresses follow the selected area, so a caller has to read them again after changing
    // SelectArea.
    ASSERT_EQ(Put("SelectArea", 3), S_OK);
    EXPECT_EQ(GetAddress("DecData"), reinterpret_cast<intptr_t>(Ctl().DecData[3]));
    EXPECT_EQ(GetAddress("InfData"), reinterpret_cast<intptr_t>(&Ctl().InfData[3][0]));
    EXPECT_EQ(GetBytes("DecDataV"), std::vector<uint8_t>{0});
}

}  // namespace
}  // namespace vistrel
