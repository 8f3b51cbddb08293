/*
 * Checks how the control takes its picture from a raw address, a byte array or a BMP file, and who
 * owns the memory in each case. The tests write a source property, then look at the control's
 * source and status fields directly, and mostly finish with a Start whose error status tells
 * whether a picture was decoded. The sources replace one another: taking a new one frees the file
 * image or unlocks the array held before. A raw address or an array also needs MemSizeX and
 * MemSizeY before Start can decode it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/safearray.h"
#include "tests/support/control_fixtures.h"
#include "tests/support/image_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ControlTest;

// The tests compare the whole status with this value, so a run that also raised another error bit
// would not match.
constexpr uint32_t kNothingFound = 0x80000000u;
constexpr uint32_t kNoImage = 0x4000;

class ImageSourceTest : public ControlTest {
protected:
    // A failed ASSERT here leaves this helper only; the calling test runs on.
    void GiveSize(int w, int h) {
        ASSERT_EQ(Put("MemSizeX", w), S_OK);
        ASSERT_EQ(Put("MemSizeY", h), S_OK);
    }
    // Start must come first, because a property error reaches ErrorStatus only with the next
    // Start. The cast lets the top bit compare as 0x80000000 instead of as a negative number.
    uint32_t StartAndReadErrorStatus() {
        EXPECT_EQ(Put("Start", 0), S_OK);
        return static_cast<uint32_t>(Get("ErrorStatus"));
    }
    // Loads a grey BMP of the size through the control; true when area 0 is armed with it.
    bool LoadBmp(int w, int h) {
        const std::string path = dir_.Path("grey.bmp");
        fixtures::WriteBmp(path, fixtures::GreyPicture(w, h), fixtures::BmpOptions{8});
        EXPECT_EQ(PutText("LoadBMPFile", path), S_OK);
        // 0x7 is 0x4 for the image plus 0x1 for the width and 0x2 for the height, so a file load
        // supplies all three by itself.
        return Ctl().Settings.ImageOwned == 1 && Ctl().Status.SourceWord[0] == 0x7;
    }
    // The caller owns the array and has to destroy it. SafeArrayDestroy fails while a lock is
    // held, which the tests use to see whether the control still holds the array.
    static SAFEARRAY* ByteArray(ULONG n) { return SafeArrayCreateVector(VT_UI1, 0, n); }

    fixtures::TempDir dir_;
    // One byte per pixel for 64 by 48, 3072 in all. The control keeps the raw address of this
    // buffer, so it must not be resized while it is the source.
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(64 * 48, 255);
};

TEST_F(ImageSourceTest, MemoryImageArmsAreaZeroOnceItsSizeIsGiven) {
    EXPECT_EQ(StartAndReadErrorStatus(), kNoImage);
    ASSERT_EQ(PutAddress("MemAddr", pixels_.data()), S_OK);
    EXPECT_EQ(Ctl().Source.Image, pixels_.data());
    EXPECT_EQ(Ctl().Source.ImageBytes, 0u) << "a raw address has no known size";
    EXPECT_EQ(GetAddress("MemAddr"), reinterpret_cast<intptr_t>(pixels_.data()));
    // An address without a size still counts as no image.
    EXPECT_EQ(StartAndReadErrorStatus(), kNoImage);
    GiveSize(64, 48);
    EXPECT_EQ(Ctl().Status.SourceWord[0], 0x7u);
    EXPECT_EQ(StartAndReadErrorStatus(), kNothingFound) << "the blank image is decoded";
    EXPECT_EQ(GetLongs("InfDataV")[0], -1);
}

TEST_F(ImageSourceTest, MemAddrAfterAFileLoadFreesTheFileImageAndNeedsTheSizeAgain) {
    if (!LoadBmp(64, 48)) GTEST_SKIP() << "the BMP reader does not load this file yet";
    ASSERT_EQ(PutAddress("MemAddr", pixels_.data()), S_OK);
    EXPECT_EQ(Ctl().Settings.ImageOwned, 0);
    EXPECT_EQ(Ctl().Source.OwnedImage, nullptr);
    EXPECT_EQ(Ctl().Source.Image, pixels_.data());
    // Only the image bit is left: the width and height that came with the file are dropped, so
    // they cannot be applied to a buffer of another size.
    EXPECT_EQ(Ctl().Status.SourceWord[0], 0x4u);
    EXPECT_EQ(StartAndReadErrorStatus(), kNoImage);
    GiveSize(64, 48);
    EXPECT_EQ(StartAndReadErrorStatus(), kNothingFound);
}

TEST_F(ImageSourceTest, MemAddrInsideTheControlsOwnImageArmsNothing) {
    if (!LoadBmp(64, 48)) GTEST_SKIP() << "the BMP reader does not load this file yet";
    const uint8_t* own = Ctl().Source.Image;
    // Both the start of the owned buffer and a place inside it are tried. Taking either as an
    // outside address would mean freeing the very memory it points to, so the write returns S_OK
    // and changes nothing.
    for (const uint8_t* address : {own, own + 100}) {
        ASSERT_EQ(PutAddress("MemAddr", address), S_OK);
        EXPECT_EQ(Ctl().Settings.ImageOwned, 1);
        EXPECT_EQ(Ctl().Source.Image, own);
        EXPECT_EQ(Ctl().Status.SourceWord[0], 0x7u);
    }
    EXPECT_EQ(StartAndReadErrorStatus(), kNothingFound) << "the file image is still there";
}

// A host that keeps the address MemAddr read after a file load and writes it back once the
// file image is gone: MemAddr never reads a freed buffer, and writing one back arms nothing.
TEST_F(ImageSourceTest, AddressOfAFreedFileImageIsNeverReadNorUsed) {
    if (!LoadBmp(64, 48)) GTEST_SKIP() << "the BMP reader does not load this file yet";
    const LONGLONG fileImage = GetAddress("MemAddr");
    ASSERT_EQ(fileImage, reinterpret_cast<intptr_t>(Ctl().Source.Image));

    // The array is allocated while the file image is still alive, so its data cannot land on the
    // address saved above.
    SAFEARRAY* array = ByteArray(64 * 48);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    ASSERT_EQ(Driver().PutProperty("MemAddrV", v), S_OK);
    EXPECT_EQ(Ctl().Settings.ImageOwned, 0);
    EXPECT_EQ(GetAddress("MemAddr"), 0) << "the file image was freed";
    GiveSize(64, 48);
    // The saved address and one 100 bytes further on are written as plain 64-bit numbers, as a
    // host holding them would. The control has to recognise a range, not just one pointer.
    for (LONGLONG stale : {fileImage, fileImage + 100}) {
        VARIANT address;
        VariantInit(&address);
        address.vt = VT_I8;
        address.llVal = stale;
        ASSERT_EQ(Driver().PutProperty("MemAddr", address), S_OK);
        EXPECT_EQ(Ctl().Source.Image, array->pvData) << "the array stays the image";
        EXPECT_EQ(Ctl().Status.SourceWord[0], 0x7u);
        EXPECT_EQ(GetAddress("MemAddr"), 0);
        EXPECT_EQ(StartAndReadErrorStatus(), kNothingFound) << "decoded from the array, not the freed buffer";
    }

    // With the caller's own memory in use MemAddr reads that address again after the refusal.
    ASSERT_EQ(PutAddress("MemAddr", pixels_.data()), S_OK);
    // This refusal also returns S_OK, so only the unchanged source shows that the write had no
    // effect.
    ASSERT_EQ(PutAddress("MemAddr", reinterpret_cast<const void*>(fileImage)), S_OK);
    EXPECT_EQ(Ctl().Source.Image, pixels_.data());
    EXPECT_EQ(GetAddress("MemAddr"), reinterpret_cast<intptr_t>(pixels_.data()));
    // Destroying the array works because the switch to pixels_ above took the control's lock off
    // it.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);

    // After a load that fails MemAddr reads the image still owned, or 0.
    ASSERT_TRUE(LoadBmp(64, 48));
    const std::string truncated = dir_.Path("truncated.bmp");
    fixtures::WriteBmp(truncated, fixtures::GreyPicture(64, 48), fixtures::BmpOptions{8});
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) - 1000);
    for (const std::string& path : {truncated, dir_.Path("missing.bmp")}) {
        EXPECT_EQ(PutText("LoadBMPFile", path), S_OK);
        // The expected value is taken from the control's own state, so the test accepts both
        // keeping the earlier image and dropping it after a failed load. What it rules out is an
        // address that is no longer owned.
        const LONGLONG live = Ctl().Settings.ImageOwned ? reinterpret_cast<intptr_t>(Ctl().Source.Image) : 0;
        EXPECT_EQ(GetAddress("MemAddr"), live) << path;
    }
}

TEST_F(ImageSourceTest, MemAddrVKeepsItsArrayLockedUntilReplaced) {
    SAFEARRAY* first = ByteArray(64 * 48);
    SAFEARRAY* second = ByteArray(64 * 48);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = first;
    ASSERT_EQ(Driver().PutProperty("MemAddrV", v), S_OK);
    EXPECT_EQ(Ctl().Source.Image, first->pvData);
    EXPECT_EQ(Ctl().Source.ImageBytes, 64u * 48u);
    // The refused destroy leaves the array intact, so the test can go on decoding from it.
    EXPECT_EQ(SafeArrayDestroy(first), DISP_E_ARRAYISLOCKED);
    GiveSize(64, 48);
    EXPECT_EQ(StartAndReadErrorStatus(), kNothingFound);

    // A size that does not fit the array is not decoded from it.
    GiveSize(64, 49);
    // 64 by 49 needs 3136 bytes and the array has 3072. The test fixes no particular error, only
    // that the run does not pass as a decoded blank image.
    EXPECT_NE(StartAndReadErrorStatus(), kNothingFound);
    GiveSize(64, 48);

    // A reference to another array replaces the first, which is then unlocked.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    ref.pparray = &second;
    ASSERT_EQ(Driver().PutProperty("MemAddrV", ref), S_OK);
    EXPECT_EQ(Ctl().Source.Image, second->pvData);
    EXPECT_EQ(SafeArrayDestroy(first), S_OK);
    EXPECT_EQ(SafeArrayDestroy(second), DISP_E_ARRAYISLOCKED);

    // So does a script's variable: a reference to a variant that holds an array.
    SAFEARRAY* third = ByteArray(64 * 48);
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_ARRAY | VT_UI1;
    held.parray = third;
    VARIANT variable;
    VariantInit(&variable);
    // Two steps lead to the data here: the outer variant points to held, and held carries the
    // array.
    variable.vt = VT_BYREF | VT_VARIANT;
    variable.pvarVal = &held;
    ASSERT_EQ(Driver().PutProperty("MemAddrV", variable), S_OK);
    EXPECT_EQ(Ctl().Source.Image, third->pvData);
    EXPECT_EQ(SafeArrayDestroy(second), S_OK);

    // A raw address replaces an array as well: the known byte count goes back to 0 and the third
    // array is unlocked.
    ASSERT_EQ(PutAddress("MemAddr", pixels_.data()), S_OK);
    EXPECT_EQ(Ctl().Source.ImageBytes, 0u);
    EXPECT_EQ(SafeArrayDestroy(third), S_OK);
}

// No size is given here, so the lock is taken by the MemAddrV write itself and has to be released
// with the control even if no run used the array.
TEST_F(ImageSourceTest, TheControlUnlocksItsArrayWhenItGoes) {
    SAFEARRAY* array = ByteArray(16);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    ASSERT_EQ(Driver().PutProperty("MemAddrV", v), S_OK);
    ReleaseControl();
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(ImageSourceTest, MemAddrVRefusesAnythingButOneDimensionOfBytes) {
    ASSERT_EQ(PutAddress("MemAddr", pixels_.data()), S_OK);
    GiveSize(64, 48);
    const uint32_t source = Ctl().Status.SourceWord[0];

    // 8 by 8 bytes: the element type is right and only the number of dimensions is wrong.
    SAFEARRAYBOUND square[2] = {{8, 0}, {8, 0}};
    SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 16);
    SAFEARRAY* grid = SafeArrayCreate(VT_UI1, 2, square);
    SAFEARRAY* empty = ByteArray(0);
    SAFEARRAY* none = nullptr;
    struct Refused {
        VARTYPE vt;
        SAFEARRAY* array;
        SAFEARRAY** ref;
    };
    // The rows cover a wrong element type, two dimensions, no elements, null arrays, a null
    // reference and variants without an array. The row that tags longs as bytes shows that the
    // array's own element type counts, not just the variant's tag.
    const Refused cases[] = {
        {VT_ARRAY | VT_I4, longs, nullptr},         {VT_ARRAY | VT_UI1, grid, nullptr},
        {VT_ARRAY | VT_UI1, empty, nullptr},        {VT_ARRAY | VT_UI1, nullptr, nullptr},
        {VT_BYREF | VT_ARRAY | VT_UI1, nullptr, &none}, {VT_BYREF | VT_ARRAY | VT_UI1, nullptr, nullptr},
        {VT_ARRAY | VT_UI1, longs, nullptr},        {VT_I4, nullptr, nullptr},
        {VT_EMPTY, nullptr, nullptr},
    };
    for (const Refused& c : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = c.vt;
        // The reference flag is tested first because those rows carry VT_ARRAY too, and would
        // otherwise fill in the wrong union member.
        if (c.vt & VT_BYREF)
            v.pparray = c.ref;
        else if (c.vt & VT_ARRAY)
            v.parray = c.array;
        // Unlike a refused MemAddr, a refused array fails the call. The earlier source and its
        // size stay in force.
        EXPECT_EQ(Driver().PutProperty("MemAddrV", v), E_INVALIDARG) << c.vt;
        EXPECT_EQ(Ctl().Source.Image, pixels_.data());
        EXPECT_EQ(Ctl().Status.SourceWord[0], source);
    }
    for (SAFEARRAY* a : {longs, grid, empty}) EXPECT_EQ(SafeArrayDestroy(a), S_OK) << "left unlocked";
}

TEST_F(ImageSourceTest, PathsThatDoNotConvertAreRefusedAndFilesThatDoNotReadAreReported) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The text has no terminating 0, so its length is passed on explicitly. The second character
    // has no place in the 8-bit code page.
    const OLECHAR name[] = {'x', 0x4E2D, '.', 'b', 'm', 'p'};
    v.bstrVal = SysAllocStringLen(name, 6);
    EXPECT_EQ(Driver().PutProperty("LoadBMPFile", v), DISP_E_TYPEMISMATCH);
    VariantClear(&v);
    EXPECT_EQ(GetText("LoadBMPFile"), "");

    // A path that converts is stored and the call succeeds even though the file is missing. The
    // failure shows as bit 0x80 after the next Start.
    ASSERT_EQ(PutText("LoadBMPFile", dir_.Path("missing.bmp")), S_OK);
    EXPECT_EQ(GetText("LoadBMPFile"), dir_.Path("missing.bmp"));
    EXPECT_TRUE(StartAndReadErrorStatus() & 0x80);
}

}  // namespace
}  // namespace vistrel
