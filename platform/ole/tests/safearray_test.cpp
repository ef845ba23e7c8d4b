/*
 * Checks SafeArray creation, bounds, element access, locking and copying, mostly on
 * two-dimensional arrays. The live counters show that elements the array owns are freed with it
 * and that a failed creation leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <ole2.h>

#include "ole/testing.h"
#include "ole/text.h"

namespace {

// A rows x columns array with the given lower bounds, destroyed at the end.
struct Array {
    // Each bound is listed as element count then lower bound, rows first; psa is null when
    // creation fails, and the destructor passes it to SafeArrayDestroy regardless.
    Array(VARTYPE vt, ULONG rows, ULONG columns, LONG rowLower = 0, LONG columnLower = 0) {
        SAFEARRAYBOUND bounds[2] = {{rows, rowLower}, {columns, columnLower}};
        psa = SafeArrayCreate(vt, 2, bounds);
    }
    ~Array() { SafeArrayDestroy(psa); }
    SAFEARRAY* psa;
};

}  // namespace

TEST(SafeArray, BoundsFollowDimensionOrderWithTheirLowerBounds) {
    // Rows 3 from 1 give bounds 1..3 and columns 2 from 5 give 5..6, since upper is lower plus
    // count minus one.
    Array a(VT_VARIANT, 3, 2, 1, 5);
    ASSERT_NE(a.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 2u);
    EXPECT_EQ(SafeArrayGetElemsize(a.psa), sizeof(VARIANT));
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 2, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &upper), S_OK);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 6);
    // Dimensions are numbered from 1, so 0 and 3 are out of range for a two-dimensional array.
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 0, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 3, &upper), DISP_E_BADINDEX);
    // Stored the platform's way round: the last dimension first.
    EXPECT_EQ(a.psa->rgsabound[0].cElements, 2u);
    EXPECT_EQ(a.psa->rgsabound[0].lLbound, 5);
}

TEST(SafeArray, EmptyDimensionHasUpperBoundBelowLower) {
    Array a(VT_R8, 4, 0);
    ASSERT_NE(a.psa, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &upper), S_OK);
    // With no columns, upper = 0 + 0 - 1 = -1, so no index can lie inside the bounds.
    EXPECT_EQ(upper, -1);
    LONG index[2] = {0, 0};
    double value = 1;
    EXPECT_EQ(SafeArrayPutElement(a.psa, index, &value), DISP_E_BADINDEX);
}

TEST(SafeArray, NewElementsAreEmptyAndIndicesOutsideTheBoundsFail) {
    Array a(VT_VARIANT, 2, 2, 1, 1);
    LONG index[2] = {2, 2};
    VARIANT v;
    ASSERT_EQ(SafeArrayGetElement(a.psa, index, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    // One index just below and one just above the 1..2 range in each dimension, with the other
    // index valid.
    const LONG outside[][2] = {{0, 1}, {3, 1}, {1, 0}, {1, 3}};
    for (const auto& o : outside) {
        LONG at[2] = {o[0], o[1]};
        EXPECT_EQ(SafeArrayGetElement(a.psa, at, &v), DISP_E_BADINDEX) << o[0] << "," << o[1];
        EXPECT_EQ(SafeArrayPutElement(a.psa, at, &v), DISP_E_BADINDEX) << o[0] << "," << o[1];
    }
}

TEST(SafeArray, FirstDimensionVariesFastestInMemory) {
    Array a(VT_R8, 3, 2);
    for (LONG r = 0; r < 3; ++r) {
        for (LONG c = 0; c < 2; ++c) {
            LONG index[2] = {r, c};
            double value = 10 * r + c;
            ASSERT_EQ(SafeArrayPutElement(a.psa, index, &value), S_OK);
        }
    }
    double* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.psa, reinterpret_cast<void**>(&data)), S_OK);
    // Element (r, c) sits at r + 3 * c, so the second column starts at offset 3: (0,1) holds 1 at
    // data[3].
    const double expected[] = {0, 10, 20, 1, 11, 21};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data[i], expected[i]) << i;
    // Access locks the array; destroying it while locked is refused and leaves it intact for the
    // destructor.
    EXPECT_EQ(SafeArrayDestroy(a.psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a.psa), S_OK);
    // The lock count is back to zero, so a second unlock has nothing to undo.
    EXPECT_EQ(SafeArrayUnaccessData(a.psa), E_UNEXPECTED);
}

TEST(SafeArray, PutAndGetCopyTextsAndVariants) {
    const long bstrs = ole_testing::liveBstrCount();
    {
        Array texts(VT_BSTR, 1, 1);
        LONG index[2] = {0, 0};
        BSTR mine = SysAllocString(u"mine");
        ASSERT_EQ(SafeArrayPutElement(texts.psa, index, mine), S_OK);
        SysFreeString(mine);  // the array holds its own copy
        BSTR first = nullptr;
        BSTR second = nullptr;
        ASSERT_EQ(SafeArrayGetElement(texts.psa, index, &first), S_OK);
        ASSERT_EQ(SafeArrayGetElement(texts.psa, index, &second), S_OK);
        // Each get hands out a fresh copy that the caller must free.
        EXPECT_NE(first, second);
        EXPECT_EQ(ole::narrowBstr(first), "mine");
        SysFreeString(first);
        SysFreeString(second);

        Array variants(VT_VARIANT, 2, 1);
        VARIANT text;
        VariantInit(&text);
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"a");
        ASSERT_EQ(SafeArrayPutElement(variants.psa, index, &text), S_OK);
        VariantClear(&text);
        // Putting again replaces and frees the old element.
        VARIANT number;
        VariantInit(&number);
        number.vt = VT_R8;
        number.dblVal = -99;
        ASSERT_EQ(SafeArrayPutElement(variants.psa, index, &number), S_OK);
        VARIANT got;
        ASSERT_EQ(SafeArrayGetElement(variants.psa, index, &got), S_OK);
        EXPECT_EQ(got.vt, VT_R8);
        EXPECT_EQ(got.dblVal, -99);
        LONG second_row[2] = {1, 0};
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"b");
        // This second-row text stays in the array, so the final count shows that destroying the
        // array frees BSTRs held inside its VARIANT elements.
        ASSERT_EQ(SafeArrayPutElement(variants.psa, second_row, &text), S_OK);
        VariantClear(&text);
    }
    // Back to the starting count: every text copied into either array was freed when the arrays
    // were destroyed.
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs);
}

TEST(SafeArray, CreateRefusesWhatItCannotHoldAndFailsWithoutMemory) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    // VT_EMPTY cannot be an element type, and an array needs at least one dimension.
    EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 2, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_R8, 0, bounds), nullptr);
    SAFEARRAYBOUND huge[2] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    // The element count times the element size is far beyond what can be allocated, so creation
    // fails instead.
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
    const long arrays = ole_testing::liveSafeArrayCount();
    // With no allocations allowed the create fails, and the unchanged count shows nothing partial
    // was left behind.
    ole_testing::FailAllocations fail;
    EXPECT_EQ(SafeArrayCreate(VT_R8, 2, bounds), nullptr);
    EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays);
}
