/*
 * Exercises COleSafeArray and COleVariant as the plug-ins rely on them: bounds and element copies,
 * failures raised as COleException or CMemoryException, ownership moved by Destroy, Detach and
 * Attach, and the variant constructors and conversions. Each test runs under a fixture that notes
 * the live counts of framework exceptions, BSTRs and safe arrays before the body and checks
 * afterwards that all three are back where they started. A leaked or doubly released object
 * therefore fails the test even when every EXPECT in the body passes. oleExceptionOf turns a
 * thrown COleException into its SCODE, so a failure can be checked in one EXPECT.
 */
#include <gtest/gtest.h>

#include <afxdisp.h>

#include "mfc/testing.h"
#include "ole/testing.h"
#include "ole/text.h"

namespace {

class FrameworkValues : public testing::Test {
protected:
    // Taken before the body, so objects that other tests left alive do not count against this one.
    void SetUp() override {
        exceptions_ = mfc_testing::liveExceptionCount();
        bstrs_ = ole_testing::liveBstrCount();
        arrays_ = ole_testing::liveSafeArrayCount();
    }
    // A BSTR that the body forgets to free leaves the BSTR count one above the snapshot and fails
    // here.
    void TearDown() override {
        EXPECT_EQ(mfc_testing::liveExceptionCount(), exceptions_);
        EXPECT_EQ(ole_testing::liveBstrCount(), bstrs_);
        EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays_);
    }

private:
    long exceptions_ = 0, bstrs_ = 0, arrays_ = 0;
};

// Returns the SCODE of a COleException thrown by call and deletes it, so the exception count
// balances. Returns S_OK when nothing is thrown. Any other exception type passes through.
template <typename Call>
SCODE oleExceptionOf(Call call) {
    try {
        call();
    } catch (COleException* e) {
        const SCODE sc = e->m_sc;
        e->Delete();
        return sc;
    }
    return S_OK;
}

}  // namespace

TEST_F(FrameworkValues, SafeArrayHasLowerBoundsZeroAndCopiesElements) {
    COleSafeArray block;
    // Two elements along dimension 1 and three along dimension 2. With lower bounds of 0, the
    // upper bounds are 1 and 2.
    DWORD counts[2] = {2, 3};
    block.Create(VT_VARIANT, 2, counts);
    EXPECT_EQ(block.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(block.GetDim(), 2u);
    LONG lower = -1, upper = -1;
    block.GetLBound(1, &lower);
    block.GetUBound(1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    block.GetLBound(2, &lower);
    block.GetUBound(2, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);

    // The last element in both dimensions.
    LONG index[2] = {1, 2};
    {
        COleVariant text("a");
        block.PutElement(index, (LPVARIANT)text);
    }  // the array keeps its own copy
    VARIANT got;
    VariantInit(&got);
    block.GetElement(index, &got);
    EXPECT_EQ(got.vt, VT_BSTR);
    EXPECT_EQ(ole::narrowBstr(got.bstrVal), "a");
    VariantClear(&got);
    // An element that was never written reads as VT_EMPTY, because Create starts every element
    // empty.
    LONG untouched[2] = {0, 0};
    block.GetElement(untouched, &got);
    EXPECT_EQ(got.vt, VT_EMPTY);

    COleSafeArray numbers;
    numbers.Create(VT_R8, 2, counts);
    double value = -99.0;
    numbers.PutElement(index, &value);
    double read = 0;
    numbers.GetElement(index, &read);
    EXPECT_EQ(read, -99.0);
    // The unwritten double reads as 0.0.
    numbers.GetElement(untouched, &read);
    EXPECT_EQ(read, 0.0);
}

TEST_F(FrameworkValues, SafeArrayFailuresRaiseOleException) {
    COleSafeArray block;
    // With 0 elements along dimension 2, its upper bound is the lower bound minus 1, which is -1.
    // Every index into that dimension is then out of range.
    DWORD counts[2] = {2, 0};
    block.Create(VT_R8, 2, counts);
    LONG upper = 0;
    block.GetUBound(2, &upper);
    EXPECT_EQ(upper, -1);
    LONG index[2] = {0, 0};
    double value = 1;
    EXPECT_EQ(oleExceptionOf([&] { block.PutElement(index, &value); }), DISP_E_BADINDEX);
    // A two-dimensional array has no dimension 3.
    EXPECT_EQ(oleExceptionOf([&] { block.GetLBound(3, &upper); }), DISP_E_BADINDEX);

    // A default-constructed holder has no array: it reports 0 dimensions, and asking it for bounds
    // gives E_INVALIDARG rather than DISP_E_BADINDEX.
    COleSafeArray empty;
    EXPECT_EQ(empty.GetDim(), 0u);
    EXPECT_EQ(oleExceptionOf([&] { empty.GetUBound(1, &upper); }), E_INVALIDARG);
    COleVariant notArray(1.0);
    EXPECT_EQ(oleExceptionOf([&] { COleSafeArray copy(notArray); }), DISP_E_TYPEMISMATCH);
}

TEST_F(FrameworkValues, SafeArrayWithoutMemoryRaisesTheMemoryException) {
    COleSafeArray block;
    // 65536 times 256 is 16,777,216 variants. Creating them cannot succeed while allocations are
    // made to fail.
    DWORD counts[2] = {65536, 256};
    bool caught = false;
    {
        // Allocations fail only until the closing brace, so the checks after it can allocate
        // again.
        ole_testing::FailAllocations fail;
        try {
            block.Create(VT_VARIANT, 2, counts);
        } catch (CMemoryException* e) {
            caught = true;
            e->Delete();  // the preallocated one: Delete leaves it alone
        }
    }
    EXPECT_TRUE(caught);
    // A failed Create leaves the holder empty, with no half-made array.
    EXPECT_EQ(block.vt, VT_EMPTY);
    // Thrown twice, it is the same object, still usable.
    CMemoryException* first = nullptr;
    CMemoryException* second = nullptr;
    try {
        AfxThrowMemoryException();
    } catch (CMemoryException* e) {
        first = e;
        e->Delete();
    }
    try {
        AfxThrowMemoryException();
    } catch (CException* e) {
        second = dynamic_cast<CMemoryException*>(e);
        e->Delete();
    }
    // The same pointer both times shows that the memory exception is one shared object that Delete
    // does not free.
    EXPECT_EQ(first, second);
}

TEST_F(FrameworkValues, SafeArrayIsReleasedOnceThroughDestroyAndDetach) {
    const long arrays = ole_testing::liveSafeArrayCount();
    DWORD counts[2] = {1, 1};
    {
        COleSafeArray block;
        block.Create(VT_VARIANT, 2, counts);
        block.Create(VT_R8, 2, counts);  // a new array replaces the old
        // Only one more array than before, so the replaced array was released.
        EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays + 1);
        block.Destroy();
        EXPECT_EQ(block.vt, VT_EMPTY);
        EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays);
        block.Create(VT_R8, 2, counts);
        // Detach hands the array over without freeing it. The live count is checked after the
        // Attach below.
        VARIANT taken = block.Detach();
        EXPECT_EQ(block.vt, VT_EMPTY);
        COleSafeArray other;
        other.Attach(taken);
        EXPECT_EQ(taken.vt, VT_EMPTY);
        EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays + 1);
        // The copy constructor makes a separate array. Both copies are released at the closing
        // brace, which is why the count drops back to arrays.
        COleSafeArray copy(other);
        EXPECT_NE(copy.parray, other.parray);
    }
    EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays);
}

TEST_F(FrameworkValues, VariantConstructorsGiveThePlatformTypes) {
    COleVariant omitted(DISP_E_PARAMNOTFOUND, VT_ERROR);
    EXPECT_EQ(omitted.vt, VT_ERROR);
    EXPECT_EQ(omitted.scode, DISP_E_PARAMNOTFOUND);
    COleVariant sheet((SHORT)2);
    EXPECT_EQ(sheet.vt, VT_I2);
    EXPECT_EQ(sheet.iVal, 2);
    // A value of 1 with VT_BOOL becomes VARIANT_TRUE, not 1.
    COleVariant yes((SHORT)1, VT_BOOL);
    EXPECT_EQ(yes.vt, VT_BOOL);
    EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
    COleVariant rows((LONG)65536);
    EXPECT_EQ(rows.vt, VT_I4);
    EXPECT_EQ(rows.lVal, 65536);
    COleVariant width(12.5);
    EXPECT_EQ(width.vt, VT_R8);
    COleVariant address("IV65536");
    EXPECT_EQ(address.vt, VT_BSTR);
    EXPECT_EQ(ole::narrowBstr(address.bstrVal), "IV65536");
    // The lone byte 0xE9 is not valid UTF-8. It becomes U+FFFD, so the BSTR still has 4
    // characters.
    COleVariant bad("caf\xE9");
    EXPECT_EQ(SysStringLen(bad.bstrVal), 4u);
    EXPECT_EQ(bad.bstrVal[3], u'\uFFFD');
    // A SHORT paired with VT_R8 is a type pairing the constructor refuses.
    EXPECT_EQ(oleExceptionOf([] { COleVariant wrong((SHORT)1, VT_R8); }), DISP_E_BADVARTYPE);
}

TEST_F(FrameworkValues, VariantCopiesAssignsAndConverts) {
    COleVariant text("12");
    COleVariant copy(text);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    copy = 3.5;
    EXPECT_EQ(copy.vt, VT_R8);
    copy = text;
    EXPECT_EQ(ole::narrowBstr(copy.bstrVal), "12");
    // The text "12" converts in place to the VT_I4 value 12.
    copy.ChangeType(VT_I4);
    EXPECT_EQ(copy.vt, VT_I4);
    EXPECT_EQ(copy.lVal, 12);
    COleVariant word("twelve");
    EXPECT_EQ(oleExceptionOf([&] { word.ChangeType(VT_R8); }), DISP_E_TYPEMISMATCH);
    // Detach passes ownership of the BSTR on, and Attach takes it over, so it is freed exactly
    // once and the fixture's BSTR count balances.
    VARIANT detached = text.Detach();
    EXPECT_EQ(text.vt, VT_EMPTY);
    COleVariant owner;
    owner.Attach(detached);
    EXPECT_EQ(ole::narrowBstr(owner.bstrVal), "12");
}
