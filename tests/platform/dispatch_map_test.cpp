/*
 * Drives a small automation control through its dispatch map and checks both the returned HRESULTs
 * and the traces that the calls leave in the control's public fields. The map ties a name and a
 * DISPID to member pointers, and the driver and the raw Invoke calls both reach the same control
 * object. Tests go through the driver for ordinary access by name, and through RawInvoke where
 * they must choose the flags, the argument list or the EXCEPINFO themselves. The fixture makes a
 * new control for each test, so counters and stored values start from zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dispatch_driver.h"
#include "platform/ole_control.h"

namespace {

// A small control with one member of each kind the dispatch map knows.
class CTestCtrl : public COleControl {
public:
    static const DispatchMap map;
    const DispatchMap* GetDispatchMap() const override { return &map; }
    HRESULT GetClassID(LPCLSID) override { return E_NOTIMPL; }

    LONGLONG Address = 0;
    std::string Path;
    std::string PathSeenByHandler;
    LONG Count = 0;
    int Calls = 0;

    void OnAddressChanged() { ++Calls; }
    void OnPathChanged() { PathSeenByHandler = Path; }
    LONG GetCount() { return Count; }
    void SetCount(LONG v) {
        // The check stands before the store so that a refused value leaves Count unchanged. The
        // exception tests depend on this: after -1 is refused, Count is still -4.
        if (v < 0) ThrowError(E_INVALIDARG, "negative");
        Count = v;
    }
    LONG GetReadOnly() { return 7; }
    // Stores the negated value, so a test can tell this setter from SetCount: writing 4 leaves -4.
    void SetWriteOnly(LONG v) { Count = -v; }
    VARIANT GetAnything() {
        VARIANT v;
        VariantInit(&v);
        return v;
    }
    // Keeps only the type tag, which shows whether the argument arrived with its own type or was
    // converted on the way.
    void SetAnything(const VARIANT& v) { Count = v.vt; }
    void Poke() { ++Calls; }

protected:
    HRESULT GetTypeLib(LCID, ITypeLib**) override { return TYPE_E_LIBNOTREGISTERED; }
    void OnDraw(CDC*, const CRect&, const CRect&) override {}
    UINT GetUserTypeNameID() override { return 0; }
    DWORD GetMiscStatus() override { return 0; }

private:
    static const DispatchEntry entries[];
};

using T = CTestCtrl;
// A nullptr in place of a getter or setter marks a side that the property lacks. The raw tests use
// these DISPIDs as plain numbers, so renumbering an entry means changing those calls too.
const DispatchEntry CTestCtrl::entries[] = {
    DispNotify<T, &T::Address, &T::OnAddressChanged>("Address", 1),
    DispNotify<T, &T::Path, &T::OnPathChanged>("Path", 2),
    DispProperty<T, &T::GetCount, &T::SetCount>("Count", 3),
    DispProperty<T, &T::GetReadOnly, nullptr>("ReadOnly", 4),
    DispProperty<T, nullptr, &T::SetWriteOnly>("WriteOnly", 5),
    DispProperty<T, &T::GetAnything, &T::SetAnything>("Anything", 6),
    DispMethod<T, &T::Poke>("Poke", 7),
};
// The size can be taken only here, after the array's definition, because the class declares
// entries without a bound. Computing it keeps the map right when entries are added.
const DispatchMap CTestCtrl::map = {entries, sizeof entries / sizeof entries[0]};

class DispatchMapTest : public ::testing::Test {
protected:
    // The control is reference counted, so the test gives up its reference instead of deleting the
    // object.
    void TearDown() override { ctl->Release(); }
    HRESULT RawInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                      UINT* argErr = nullptr) {
        return ctl->Invoke(id, IID_NULL, 0, flags, params, result, info, argErr);
    }
    // Must be declared before driver: members are initialized in declaration order, and driver is
    // built from this pointer.
    CTestCtrl* ctl = new CTestCtrl;
    CDispatchDriver driver{ctl};
};

TEST_F(DispatchMapTest, NamesAreFoundWithoutRegardToCase) {
    DISPID id = 0;
    EXPECT_EQ(driver.GetIDOfName("cOuNt", &id), S_OK);
    EXPECT_EQ(id, 3);
    // One letter too many and one too few both fail, so a name has to match over its whole length.
    EXPECT_EQ(driver.GetIDOfName("Counts", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(driver.GetIDOfName("Coun", &id), DISP_E_UNKNOWNNAME);

    OLECHAR first[] = u"poke";
    OLECHAR second[] = u"arg";
    LPOLESTR names[] = {first, second};
    DISPID ids[2] = {0, 0};
    // The call fails as a whole, yet the id array is still filled: the member name resolves to 7
    // and the argument name gets DISPID_UNKNOWN.
    EXPECT_EQ(ctl->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME) << "no named arguments";
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The name alone would resolve, so this failure comes only from an interface id other than
    // IID_NULL.
    EXPECT_EQ(ctl->GetIDsOfNames(other, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchMapTest, NotifyMembersAreStoredBeforeTheirHandlerRuns) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;  // converted to the member's 64-bit type
    v.lVal = -2;
    ASSERT_EQ(driver.PutProperty("Address", v), S_OK);
    EXPECT_EQ(ctl->Address, -2);
    EXPECT_EQ(ctl->Calls, 1);
    ASSERT_EQ(driver.GetProperty("Address", &v), S_OK);
    // Reading gives the member's own 64-bit type, although the value was put as VT_I4.
    EXPECT_EQ(v.vt, VT_I8);
    EXPECT_EQ(v.llVal, -2);

    ASSERT_EQ(driver.PutString("Path", "a\xE9.bmp"), S_OK);
    EXPECT_EQ(ctl->PathSeenByHandler, "a\xE9.bmp");
    VariantInit(&v);
    v.vt = VT_BSTR;
    // 0x3042 is a Japanese letter with no place in the 8-bit code page, so the whole text is
    // refused, not just that character.
    const OLECHAR bad[] = {'b', 0x3042};
    v.bstrVal = SysAllocStringLen(bad, 2);
    EXPECT_EQ(driver.PutProperty("Path", v), DISP_E_TYPEMISMATCH);
    // The test made this string and still owns it after the failed put, so it is freed here.
    VariantClear(&v);
    EXPECT_EQ(ctl->Path, "a\xE9.bmp") << "a text that does not convert is not stored";
}

TEST_F(DispatchMapTest, MissingSidesAndRaisedErrorsComeBackAsExceptions) {
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO info{};
    // A raw call returns the general DISP_E_EXCEPTION and puts the real code in info.scode. The
    // driver calls below return that inner code directly.
    EXPECT_EQ(RawInvoke(5, DISPATCH_PROPERTYGET, &none, &result, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, CTL_E_GETNOTSUPPORTED);
    // The description string passes to the caller, who has to free it.
    SysFreeString(info.bstrDescription);
    EXPECT_EQ(driver.PutLong("ReadOnly", 1), CTL_E_SETNOTSUPPORTED);
    EXPECT_EQ(driver.PutLong("WriteOnly", 4), S_OK);
    EXPECT_EQ(ctl->Count, -4);

    EXPECT_EQ(driver.PutLong("Count", -1), E_INVALIDARG);
    EXPECT_EQ(ctl->Count, -4);
    EXPECT_EQ(driver.PutLong("Count", 9), S_OK);
    LONG count = 0;
    EXPECT_EQ(driver.GetLong("Count", &count), S_OK);
    EXPECT_EQ(count, 9);
}

TEST_F(DispatchMapTest, ArgumentCountsFlagsAndTypesAreChecked) {
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_I4;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS two = {args, nullptr, 2, 0};
    // A property put must carry its value as an argument named DISPID_PROPERTYPUT. The misnamed
    // set below differs only in that id and is refused.
    DISPPARAMS one = {args, &named, 1, 1};
    DISPID wrongName = 5;
    DISPPARAMS misnamed = {args, &wrongName, 1, 1};
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    EXCEPINFO info{};
    EXPECT_EQ(RawInvoke(3, DISPATCH_PROPERTYPUT, &two, nullptr, &info), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(3, DISPATCH_PROPERTYPUT, &none, nullptr, &info), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(3, DISPATCH_PROPERTYGET, &one, &result, &info), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(3, DISPATCH_PROPERTYPUT, &misnamed, nullptr, &info), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(RawInvoke(99, DISPATCH_PROPERTYGET, &none, &result, &info), DISP_E_MEMBERNOTFOUND);
    // Id 7 exists but is a method, so a plain property get gives the same answer as the unknown id
    // 99.
    EXPECT_EQ(RawInvoke(7, DISPATCH_PROPERTYGET, &none, &result, &info), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(RawInvoke(7, DISPATCH_METHOD, &one, nullptr, &info), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(7, DISPATCH_METHOD, &none, nullptr, &info), S_OK);
    // Exactly one call counted, so the two refused calls on id 7 never ran Poke.
    EXPECT_EQ(ctl->Calls, 1);
    EXPECT_EQ(RawInvoke(3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, &info), S_OK)
        << "a get may come flagged as a method call too";

    args[0].vt = VT_BSTR;
    args[0].bstrVal = AnsiToBstr("twelve");
    // Starts at a value that no index here could have, so the 0 checked below proves that Invoke
    // wrote the position of the bad argument.
    UINT argErr = 99;
    EXPECT_EQ(RawInvoke(3, DISPATCH_PROPERTYPUT, &one, nullptr, &info, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    VariantClear(&args[0]);

    // A VARIANT property takes the argument as it comes.
    args[0].vt = VT_ARRAY | VT_UI1;
    // A null array is enough, because SetAnything looks only at the type tag.
    args[0].parray = nullptr;
    EXPECT_EQ(RawInvoke(6, DISPATCH_PROPERTYPUT, &one, nullptr, &info), S_OK);
    EXPECT_EQ(ctl->Count, VT_ARRAY | VT_UI1);
}

}  // namespace
