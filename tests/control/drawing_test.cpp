/*
 * Checks the control's behaviour towards its container: painting at a fixed size, showing the
 * about box through automation, and saving and loading state. Each test drives the fixture's
 * control directly or by dispatch name, and the last one replaces the control midway to prove that
 * settings do not travel with the saved state.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/vistrel_resources.h"
#include "tests/support/control_fixtures.h"

namespace vistrel {
namespace {

using fixtures::ControlTest;

TEST_F(ControlTest, PaintResizesTheControlTo28By28BeforeDrawingThePicture) {
    ASSERT_TRUE(Ctl().SetControlSize(100, 50));
    CDC dc;
    Ctl().Draw(&dc, CRect(0, 0, 100, 50));
    int cx = 0, cy = 0;
    ASSERT_TRUE(Ctl().GetControlSize(&cx, &cy));
    EXPECT_EQ(cx, 28);
    EXPECT_EQ(cy, 28);
    EXPECT_TRUE(dc.Pictures().empty()) << "nothing is drawn at the wrong size";

    // Now 28 by 28 (38 - 10 and 48 - 20), so the picture is drawn; the origin away from zero shows
    // that the given bounds are used as they are.
    const CRect bounds(10, 20, 38, 48);
    Ctl().Draw(&dc, bounds);
    ASSERT_EQ(dc.Pictures().size(), 1u);
    const CDC::PictureRecord& picture = dc.Pictures()[0];
    EXPECT_EQ(picture.BitmapId, IDB_VISTREL_PICTURE);
    EXPECT_EQ(picture.Width, 28);
    EXPECT_EQ(picture.Height, 28);
    EXPECT_TRUE(picture.Bounds == bounds);
}

TEST_F(ControlTest, AboutBoxReturnsOnceItsDialogIsClosed) {
    int shown = 0;
    std::string firstLine;
    bool wasOpen = false;
    // The hook runs while the dialog is open, so values it captures are checked after the call
    // returns. Its EndDialog is what lets Invoke0 come back.
    fixtures::ScopedDialogHook hook([&](CDialog& dlg) {
        ++shown;
        wasOpen = dlg.IsOpen();
        EXPECT_EQ(dlg.GetTemplateID(), IDD_ABOUTBOX_VISTREL);
        EXPECT_EQ(dlg.GetParent(), nullptr);
        const DialogResource* t = dlg.GetTemplate();
        ASSERT_NE(t, nullptr);
        // Item 0 supplies the icon and item 1 the version text, so both must exist before they are
        // read.
        ASSERT_GE(t->ItemCount, 2u);
        firstLine = t->Items[1].Text;
        const BitmapResource* icon = FindIconResource(AfxGetResourceHandle(), t->Items[0].Id);
        ASSERT_NE(icon, nullptr) << "the box shows the module's icon";
        EXPECT_EQ(icon->Width, 32);
        dlg.EndDialog(IDOK);
    });
    DISPID id = 0;
    ASSERT_EQ(Driver().GetIDOfName("AboutBox", &id), S_OK);
    EXPECT_EQ(Driver().Invoke0(id), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(firstLine, "Vistrel Control, Version 1.0");
    VARIANT v;
    // AboutBox is exposed as a method only, so reading it as a property must fail although its
    // name resolves.
    EXPECT_EQ(Driver().GetProperty("AboutBox", &v), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ControlTest, SavedStateHoldsTheVersionAndExtentButNoProperty) {
    // Each value differs from its default, so a setting that leaked through the bag would show
    // after loading.
    ASSERT_EQ(Put("CodeKind", 16), S_OK);
    ASSERT_EQ(Put("Resolution", 600), S_OK);
    ASSERT_EQ(Put("SelectArea", 1), S_OK);
    ASSERT_EQ(PutText("MultiBar", "K"), S_OK);
    ASSERT_TRUE(Ctl().SetControlSize(28, 28));
    CPropertyBag bag;
    Ctl().SaveState(bag);
    EXPECT_FALSE(Ctl().IsModified());
    // Comparing the whole bag also rules out extra entries. The version holds the major number in
    // its high word, so 0x10000 is 1.0.
    EXPECT_EQ(bag, (CPropertyBag{{"_ExtentX", 28}, {"_ExtentY", 28}, {"_Version", 0x10000}}));

    // A control loaded from that state starts from every default.
    ReleaseControl();
    // Builds a new control, so the values read below cannot be left over from the one that was
    // saved.
    SetUp();
    Ctl().LoadState(bag);
    EXPECT_EQ(Ctl().GetVersionLoaded(), 0x10000u);
    int cx = 0, cy = 0;
    Ctl().GetControlSize(&cx, &cy);
    EXPECT_EQ(cx, 28);
    EXPECT_EQ(cy, 28);
    EXPECT_EQ(Get("SelectArea"), 0);
    EXPECT_EQ(Get("CodeKind"), 1);
    EXPECT_EQ(Get("Resolution"), 200);
    EXPECT_EQ(Ctl().Settings.MultiBar[1], "");
    EXPECT_EQ(Ctl().Settings.CodeKind[1], 1);

    // Initialising without saved state drops the loaded 28 by 28 extent and returns to 100 by 50.
    Ctl().InitNew();
    Ctl().GetControlSize(&cx, &cy);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 50);
}

}  // namespace
}  // namespace vistrel
