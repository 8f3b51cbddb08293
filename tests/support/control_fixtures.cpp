/*
 * Creates the control through the module's class factory and drives it through IDispatch, keeping
 * a CVistrelCtrl pointer to the same object for direct looks at its state. SetUp obtains the
 * reference, and ReleaseControl gives it up and clears every pointer to the object, so nothing
 * here may be used after it. The getters turn VARIANT results into plain values and report a
 * mismatch as a non-fatal failure, so a test goes on with whatever was read.
 */
#include "tests/support/control_fixtures.h"

#include "control/vistrel_guids.h"
#include "platform/class_factory.h"
#include "platform/module_exports.h"
#include "platform/safearray.h"

namespace vistrel {
namespace fixtures {

namespace {

template <class T> std::vector<T> Elements(const VARIANT& v, VARTYPE vt) {
    std::vector<T> out;
    EXPECT_EQ(v.vt, VT_ARRAY | vt);
    if (v.vt != (VT_ARRAY | vt) || !v.parray) return out;
    EXPECT_EQ(SafeArrayGetDim(v.parray), 1u);
    // If both bound calls fail, these start values make hi - lo + 1 zero and the copy stays empty.
    LONG lo = 1, hi = 0;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    EXPECT_EQ(lo, 0);
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(v.parray, &data))) {
        out.assign(static_cast<T*>(data), static_cast<T*>(data) + (hi - lo + 1));
        SafeArrayUnaccessData(v.parray);
    }
    return out;
}

}  // namespace

void ControlTest::SetUp() {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_Vistrel, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch_)), S_OK);
    factory->Release();
    // This pointer is borrowed: it takes no reference of its own and dangles once dispatch_ is
    // released.
    ctl_ = dynamic_cast<CVistrelCtrl*>(dispatch_);
    ASSERT_NE(ctl_, nullptr);
    driver_.Attach(dispatch_);
}

void ControlTest::TearDown() { ReleaseControl(); }

void ControlTest::ReleaseControl() {
    // The null check lets TearDown run after a test has already released the control.
    if (dispatch_) dispatch_->Release();
    dispatch_ = nullptr;
    ctl_ = nullptr;
    driver_.Attach(nullptr);
}

LONG ControlTest::Get(const std::string& name) const {
    LONG v = -12345;
    EXPECT_EQ(driver_.GetLong(name, &v), S_OK) << name;
    return v;
}

std::string ControlTest::GetText(const std::string& name) const {
    VARIANT v;
    EXPECT_EQ(driver_.GetProperty(name, &v), S_OK) << name;
    std::string text;
    if (v.vt == VT_BSTR) {
        EXPECT_TRUE(OleTextToAnsi(v.bstrVal, SysStringLen(v.bstrVal), &text));
    }
    VariantClear(&v);
    return text;
}

HRESULT ControlTest::PutAddress(const std::string& name, const void* address) const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I8;
    v.llVal = reinterpret_cast<intptr_t>(address);
    return driver_.PutProperty(name, v);
}

LONGLONG ControlTest::GetAddress(const std::string& name) const {
    VARIANT v;
    EXPECT_EQ(driver_.GetProperty(name, &v), S_OK) << name;
    EXPECT_EQ(v.vt, VT_I8) << name;
    return v.llVal;
}

std::vector<uint8_t> ControlTest::GetBytes(const std::string& name) const {
    VARIANT v;
    EXPECT_EQ(driver_.GetProperty(name, &v), S_OK) << name;
    std::vector<uint8_t> out = Elements<uint8_t>(v, VT_UI1);
    EXPECT_EQ(VariantClear(&v), S_OK);
    return out;
}

std::vector<LONG> ControlTest::GetLongs(const std::string& name) const {
    VARIANT v;
    EXPECT_EQ(driver_.GetProperty(name, &v), S_OK) << name;
    std::vector<LONG> out = Elements<LONG>(v, VT_I4);
    EXPECT_EQ(VariantClear(&v), S_OK);
    return out;
}

std::string ControlTest::DecodeBmp(const std::string& bmp, LONG codeKind, std::vector<LONG>& records) const {
    EXPECT_EQ(Put("CodeKind", codeKind), S_OK);
    EXPECT_EQ(PutText("LoadBMPFile", bmp), S_OK);
    EXPECT_EQ(Put("Start", 0), S_OK);
    // The records are fetched before the status check, so the caller gets them even when "" is
    // returned.
    records = GetLongs("InfDataV");
    if (Get("Status") != 1) return "";
    const std::vector<uint8_t> bytes = GetBytes("DecDataV");
    // The last byte of the array is left out of the text, so the array must hold at least one byte
    // here.
    return std::string(bytes.begin(), bytes.end() - 1);
}

}  // namespace fixtures
}  // namespace vistrel
