/*
 * Checks the lock counting and bounds of SAFEARRAY, what VariantClear frees, and how
 * VariantChangeType converts between integers and text. The parts meet in ownership: a variant
 * holding an array or a string frees it when cleared, unless a lock or VT_BYREF prevents that. The
 * conversion tests run from tables of input, expected HRESULT and expected value, and look at the
 * value only on success.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bstr.h"
#include "platform/codepage.h"
#include "platform/safearray.h"
#include "platform/variant.h"

namespace {

TEST(SafeArray, CannotBeDestroyedWhileLocked) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 10);
    ASSERT_NE(psa, nullptr);
    void* data = nullptr;
    // Access takes a lock of its own, so the explicit lock below brings the count to 2, and both
    // must be undone before the array can be destroyed.
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data)[9], 0) << "zero-filled";
    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(psa->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED) << "not locked";
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, DescribesItsDimensionsAndRefusesWhatItCannotHold) {
    // Each bound is a count followed by the lowest index: {5, -2} runs from -2 to -2 + 5 - 1 = 2.
    // The queries number dimensions from 1, so 0 and 3 are both out of range.
    SAFEARRAYBOUND bounds[2] = {{3, 1}, {5, -2}};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 2u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 2, &hi), S_OK);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 2);
    EXPECT_EQ(SafeArrayGetUBound(psa, 3, &hi), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 0, &hi), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 4), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 0, bounds), nullptr);
    // The element count is 2^32, which wraps to 0 in 32 bits, so the size has to be checked before
    // it is used for an allocation.
    SAFEARRAYBOUND huge[2] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, huge), nullptr);
}

TEST(Variant, ClearFreesWhatItOwnsButNotALockedArrayOrAReference) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    SafeArrayLock(v.parray);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1) << "left as it was";
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    BSTR owned = AnsiToBstr("x");
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = &owned;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(SysStringLen(owned), 1u) << "a reference owns nothing";
    // The same string is now held by value, so this second clear does free it and owned must not
    // be used afterwards.
    v.vt = VT_BSTR;
    v.bstrVal = owned;
    EXPECT_EQ(VariantClear(&v), S_OK);
}

struct ChangeCase {
    VARIANT From;
    VARTYPE To;
    HRESULT Result;
    LONGLONG Value;  // for integer results
};

// Sets the payload for three types only. For any other tag the number is ignored, which suits the
// VT_EMPTY and VT_VARIANT cases.
VARIANT Int(VARTYPE vt, LONGLONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    if (vt == VT_I4) v.lVal = static_cast<LONG>(n);
    if (vt == VT_I8) v.llVal = n;
    if (vt == VT_UI1) v.bVal = static_cast<BYTE>(n);
    return v;
}

TEST(Variant, ChangeTypeConvertsIntegersAndDecimalText) {
    // The limits are tested from both sides: 2^31 is one more than a LONG can hold, while -2^31
    // just fits. The byte 200 must come out as 200, not as the negative number a signed byte would
    // give.
    const ChangeCase cases[] = {
        {Int(VT_I8, 7), VT_I4, S_OK, 7},
        {Int(VT_I8, 1LL << 31), VT_I4, DISP_E_OVERFLOW, 0},
        {Int(VT_I8, -(1LL << 31)), VT_I4, S_OK, -(1LL << 31)},
        {Int(VT_I4, -1), VT_I8, S_OK, -1},
        {Int(VT_UI1, 200), VT_I4, S_OK, 200},
        {Int(VT_I4, 256), VT_UI1, DISP_E_OVERFLOW, 0},
        {Int(VT_EMPTY, 0), VT_I4, S_OK, 0},
        {Int(VT_VARIANT, 0), VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const ChangeCase& c : cases) {
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &c.From, 0, c.To), c.Result) << c.From.vt << "->" << c.To;
        if (c.Result == S_OK) {
            EXPECT_EQ(out.vt, c.To);
            // Choosing between two fields is enough because the successful cases convert only to
            // VT_I4 or VT_I8. A successful case with another target type would need its own field
            // here.
            EXPECT_EQ(c.To == VT_I4 ? out.lVal : out.llVal, c.Value);
        }
    }

    struct TextCase {
        const char* Text;
        HRESULT Result;
        LONG Value;
    };
    // Blanks around the number and a leading sign are accepted, but a sign alone or trailing
    // letters are not. Of the two overflows, the first still fits in 64 bits and the second does
    // not, so both the range check and the digit loop's own limit are covered.
    const TextCase texts[] = {{"42", S_OK, 42},        {"  -17 ", S_OK, -17}, {"+3", S_OK, 3},
                              {"", DISP_E_TYPEMISMATCH, 0}, {"4x", DISP_E_TYPEMISMATCH, 0},
                              {"-", DISP_E_TYPEMISMATCH, 0}, {"99999999999", DISP_E_OVERFLOW, 0},
                              {"999999999999999999999", DISP_E_OVERFLOW, 0}};
    for (const TextCase& t : texts) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = AnsiToBstr(t.Text);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), t.Result) << t.Text;
        if (t.Result == S_OK) {
            EXPECT_EQ(out.lVal, t.Value) << t.Text;
        }
        // Only v owns a string; out holds an integer or nothing, so it needs no clearing.
        VariantClear(&v);
    }
}

TEST(Variant, ChangeTypeReadsThroughReferencesAndWritesText) {
    LONGLONG n = -5;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I8;
    // The variant points at the local n and does not own it, so n has to outlive the conversion.
    ref.pllVal = &n;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    std::string text;
    ASSERT_TRUE(OleTextToAnsi(out.bstrVal, SysStringLen(out.bstrVal), &text));
    EXPECT_EQ(text, "-5");
    // In place: the text becomes the number and the string is freed.
    ASSERT_EQ(VariantChangeType(&out, &out, 0, VT_I4), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, -5);
}

}  // namespace
