#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mx/host.h"
#include "ole/testing.h"
#include "valueArrays.h"

namespace {

using mx_host::Array;
using mx_host::Element;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

mxArray* int8Scalar(signed char value) {
    mxArray* a = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
    *static_cast<signed char*>(mxGetData(a)) = value;
    return a;
}

mxArray* row(std::initializer_list<double> values) {
    mxArray* a = mxCreateDoubleMatrix(1, values.size(), mxREAL);
    double* p = mxGetPr(a);
    for (double v : values) *p++ = v;
    return a;
}

COleVariant elementAt(COleSafeArray& array, LONG i, LONG j) {
    LONG index[2] = {i, j};
    COleVariant element;
    array.GetElement(index, &element);
    return element;
}

double doubleAt(COleSafeArray& array, LONG i, LONG j) {
    LONG index[2] = {i, j};
    double value = -1;
    array.GetElement(index, &value);
    return value;
}

std::u16string textIn(const VARIANT& v) { return v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"<not a text>"; }

class ValueArraysTest : public testing::Test {
protected:
    void SetUp() override {
        mx_host::resetTotals();
        bstrsBefore = ole_testing::liveBstrCount();
        arraysBefore = ole_testing::liveSafeArrayCount();
    }
    // Every text the conversions took was given back, nothing the real host
    // refuses was asked of it, and nothing of the platform's is left over.
    void expectNothingLeft() {
        EXPECT_EQ(mx_host::totals().textsMade, mx_host::totals().textsFreed);
        EXPECT_TRUE(mx_host::faults().empty()) << mx_host::faults().front();
        EXPECT_EQ(ole_testing::liveBstrCount(), bstrsBefore);
        EXPECT_EQ(ole_testing::liveSafeArrayCount(), arraysBefore);
    }
    long bstrsBefore = 0;
    long arraysBefore = 0;
};

TEST_F(ValueArraysTest, VariantArrayTakesNumbersTextsAndEmptiesByTheElementRules) {
    Array matrix = mx_host::cellMatrix(2, 3, {1.0, "a", Element(), nan, inf, true});
    {
        COleSafeArray array;
        variantArrayFromCellMatrix(array, matrix.get(), 2, 3, -99.0);
        EXPECT_EQ(array.vt, VT_ARRAY | VT_VARIANT);
        ASSERT_EQ(array.GetDim(), 2u);
        LONG bound = -1;
        array.GetLBound(1, &bound);
        EXPECT_EQ(bound, 0);
        array.GetLBound(2, &bound);
        EXPECT_EQ(bound, 0);
        array.GetUBound(1, &bound);
        EXPECT_EQ(bound, 1);
        array.GetUBound(2, &bound);
        EXPECT_EQ(bound, 2);

        COleVariant e = elementAt(array, 0, 0);
        EXPECT_EQ(e.vt, VT_R8);
        EXPECT_EQ(e.dblVal, 1.0);
        EXPECT_EQ(textIn(elementAt(array, 0, 1)), u"a");
        EXPECT_EQ(elementAt(array, 0, 2).vt, VT_EMPTY);
        e = elementAt(array, 1, 0);
        EXPECT_EQ(e.vt, VT_R8);
        EXPECT_EQ(e.dblVal, -99.0);
        e = elementAt(array, 1, 1);
        EXPECT_EQ(e.vt, VT_R8);
        EXPECT_EQ(e.dblVal, inf);
        // A logical is neither numeric nor text.
        EXPECT_EQ(textIn(elementAt(array, 1, 2)), u"");
    }
    expectNothingLeft();
}

struct ElementCase {
    const char* name;
    std::function<mxArray*()> make;
    VARTYPE type;
    double number;
    std::u16string text;
};

TEST_F(ValueArraysTest, VariantArrayElementsOfEveryClass) {
    const ElementCase cases[] = {
        {"[4 5 6]", [] { return row({4, 5, 6}); }, VT_R8, 4.0, u""},
        {"int8(7)", [] { return int8Scalar(7); }, VT_R8, 7.0, u""},
        {"-Inf", [] { return mxCreateDoubleScalar(-inf); }, VT_R8, -inf, u""},
        {"'abc'", [] { return mxCreateString("abc"); }, VT_BSTR, 0, u"abc"},
        {"UTF-8 text", [] { return mxCreateString("Grüße €"); }, VT_BSTR, 0, u"Grüße €"},
        {"''", [] { return mxCreateString(""); }, VT_EMPTY, 0, u""},
        {"zeros(0,3)", [] { return mxCreateDoubleMatrix(0, 3, mxREAL); }, VT_EMPTY, 0, u""},
        {"false", [] { return mxCreateLogicalScalar(false); }, VT_BSTR, 0, u""},
        {"{1}", [] {
             mxArray* c = mxCreateCellMatrix(1, 1);
             mxSetCell(c, 0, mxCreateDoubleScalar(1));
             return c;
         }, VT_BSTR, 0, u""},
        {"{}", [] { return mxCreateCellMatrix(0, 0); }, VT_EMPTY, 0, u""},
        {"struct", [] { return mxCreateStructMatrix(1, 1, 0, nullptr); }, VT_BSTR, 0, u""},
        {"unset element", [] { return nullptr; }, VT_EMPTY, 0, u""},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Array matrix(mxCreateCellMatrix(1, 1));
        if (mxArray* e = c.make()) mxSetCell(matrix.get(), 0, e);
        COleSafeArray array;
        variantArrayFromCellMatrix(array, matrix.get(), 1, 1, -99.0);
        const COleVariant e = elementAt(array, 0, 0);
        EXPECT_EQ(e.vt, c.type);
        if (c.type == VT_R8) {
            EXPECT_EQ(e.dblVal, c.number);
        } else if (c.type == VT_BSTR) {
            EXPECT_EQ(textIn(e), c.text);
        }
    }
    expectNothingLeft();
}

TEST_F(ValueArraysTest, ElementsKeepTheirRowAndColumn) {
    // 3 x 2: column-major linear index k = i + j * 3.
    Array matrix = mx_host::cellMatrix(3, 2, {11.0, 12.0, 21.0, 22.0, 31.0, 32.0});
    COleSafeArray variants;
    variantArrayFromCellMatrix(variants, matrix.get(), 3, 2, 0.0);
    COleSafeArray doubles;
    doubleArrayFromCellMatrix(doubles, matrix.get(), 3, 2);
    for (LONG i = 0; i < 3; ++i) {
        for (LONG j = 0; j < 2; ++j) {
            const double expected = 10.0 * (i + 1) + (j + 1);
            EXPECT_EQ(elementAt(variants, i, j).dblVal, expected) << i << "," << j;
            EXPECT_EQ(doubleAt(doubles, i, j), expected) << i << "," << j;
        }
    }
}

TEST_F(ValueArraysTest, RowsWithoutColumnsGiveAnArrayWithNoColumns) {
    Array matrix(mxCreateCellMatrix(4, 0));
    COleSafeArray array;
    variantArrayFromCellMatrix(array, matrix.get(), 4, 0, 0.0);
    LONG lower = 0, upper = 0;
    array.GetLBound(2, &lower);
    array.GetUBound(2, &upper);
    EXPECT_EQ(upper - lower + 1, 0);
    array.GetUBound(1, &upper);
    EXPECT_EQ(upper, 3);
}

TEST_F(ValueArraysTest, DoubleArrayTakesFirstValuesAndLeavesTheRestZero) {
    mxArray* nested = mxCreateCellMatrix(1, 1);
    mxSetCell(nested, 0, mxCreateDoubleScalar(5));
    Array matrix = mx_host::cellMatrix(
        2, 4, {Element(), "B", nan, true, 1.5, Element(nested), Element(mxCreateStructMatrix(1, 1, 0, nullptr)), -inf});
    {
        COleSafeArray array;
        doubleArrayFromCellMatrix(array, matrix.get(), 2, 4);
        EXPECT_EQ(array.vt, VT_ARRAY | VT_R8);
        EXPECT_EQ(doubleAt(array, 0, 0), 0.0);
        EXPECT_EQ(doubleAt(array, 0, 1), 66.0);
        EXPECT_TRUE(std::isnan(doubleAt(array, 0, 2)));
        EXPECT_EQ(doubleAt(array, 0, 3), 1.0);
        EXPECT_EQ(doubleAt(array, 1, 0), 1.5);
        EXPECT_EQ(doubleAt(array, 1, 1), 0.0);  // a cell has no first value
        EXPECT_EQ(doubleAt(array, 1, 2), 0.0);  // nor has a struct
        EXPECT_EQ(doubleAt(array, 1, 3), -inf);
    }
    expectNothingLeft();
}

TEST_F(ValueArraysTest, ArrayIsReleasedWhenMemoryRunsOutWhileFilling) {
    Array matrix = mx_host::cellMatrix(1, 3, {"one", "two", "three"});
    {
        COleSafeArray array;
        ole_testing::FailAllocations failing(2);  // the array and one text
        EXPECT_THROW(
            {
                try {
                    variantArrayFromCellMatrix(array, matrix.get(), 1, 3, 0.0);
                } catch (CException* e) {
                    e->Delete();
                    throw std::runtime_error("framework exception");
                }
            },
            std::runtime_error);
    }
    expectNothingLeft();
}

// A block as Range.Value returns it: VARIANTs with lower bounds 1.
VARIANT block(LONG rows, LONG columns, const std::function<void(VARIANT&, LONG, LONG)>& fill, LONG lower = 1) {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), lower}, {static_cast<ULONG>(columns), lower}};
    COleSafeArray array;
    array.Create(VT_VARIANT, 2, bounds);
    for (LONG r = lower; r < lower + rows; ++r) {
        for (LONG c = lower; c < lower + columns; ++c) {
            COleVariant element;
            fill(element, r, c);
            LONG index[2] = {r, c};
            array.PutElement(index, &element);
        }
    }
    return array.Detach();
}

TEST_F(ValueArraysTest, BlockBecomesACellMatrixInColumnMajorOrder) {
    VARIANT value = block(3, 2, [](VARIANT& e, LONG r, LONG c) {
        e.vt = VT_R8;
        e.dblVal = 10.0 * r + c;
    });
    Array out(cellMatrixFromValueBlock(value));
    EXPECT_EQ(value.vt, VT_EMPTY);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(mxGetM(out.get()), 3u);
    ASSERT_EQ(mxGetN(out.get()), 2u);
    const double expected[] = {11, 21, 31, 12, 22, 32};
    for (mwIndex k = 0; k < 6; ++k) {
        const mxArray* e = mxGetCell(out.get(), k);
        ASSERT_TRUE(mxIsDouble(e));
        ASSERT_EQ(mxGetNumberOfElements(e), 1u);
        EXPECT_EQ(mxGetPr(e)[0], expected[k]) << k;
    }
    expectNothingLeft();
}

TEST_F(ValueArraysTest, BlockElementsOfEveryKindGiveANumber) {
    VARIANT value = block(1, 8, [](VARIANT& e, LONG, LONG c) {
        switch (c) {
        case 1: break;  // empty cell
        case 2: e.vt = VT_BOOL; e.boolVal = VARIANT_TRUE; break;
        case 3: e.vt = VT_BSTR; e.bstrVal = CString("12").AllocSysString(); break;
        case 4: e.vt = VT_ERROR; e.scode = static_cast<SCODE>(0x800A07E7); break;
        case 5: e.vt = VT_R8; e.dblVal = -inf; break;
        case 6: e.vt = VT_I4; e.lVal = 7; break;
        case 7: e.vt = VT_DATE; e.date = 45292.5; break;
        case 8: e.vt = VT_CY; e.cyVal.int64 = -12345; break;
        }
    });
    Array out(cellMatrixFromValueBlock(value));
    ASSERT_NE(out, nullptr);
    auto at = [&](mwIndex k) { return mxGetPr(mxGetCell(out.get(), k))[0]; };
    EXPECT_EQ(at(0), 0.0);
    EXPECT_EQ(at(1), 1.0);
    EXPECT_TRUE(std::isnan(at(2)));
    EXPECT_TRUE(std::isnan(at(3)));
    EXPECT_EQ(at(4), -inf);
    EXPECT_EQ(at(5), 7.0);
    EXPECT_EQ(at(6), 45292.5);
    EXPECT_EQ(at(7), -1.2345);
    expectNothingLeft();
}

TEST_F(ValueArraysTest, SingleCellValueGivesAOneByOneCell) {
    struct {
        VARTYPE type;
        double number;
        double expected;
    } cases[] = {{VT_R8, 12.5, 12.5}, {VT_EMPTY, 0, 0.0}};
    for (const auto& c : cases) {
        VARIANT value;
        VariantInit(&value);
        value.vt = c.type;
        if (c.type == VT_R8) value.dblVal = c.number;
        Array out(cellMatrixFromValueBlock(value));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(mxGetM(out.get()), 1u);
        EXPECT_EQ(mxGetN(out.get()), 1u);
        EXPECT_EQ(mxGetPr(mxGetCell(out.get(), 0))[0], c.expected);
    }
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = CString("x").AllocSysString();
    Array out(cellMatrixFromValueBlock(text));
    EXPECT_TRUE(std::isnan(mxGetPr(mxGetCell(out.get(), 0))[0]));
    expectNothingLeft();
}

TEST_F(ValueArraysTest, BlockOfAnyLowerBoundAndBlockWithoutRows) {
    VARIANT zeroBased = block(2, 1, [](VARIANT& e, LONG r, LONG) {
        e.vt = VT_R8;
        e.dblVal = r;
    }, 0);
    Array out(cellMatrixFromValueBlock(zeroBased));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(mxGetPr(mxGetCell(out.get(), 1))[0], 1.0);

    VARIANT noRows = block(0, 2, [](VARIANT&, LONG, LONG) {});
    EXPECT_EQ(cellMatrixFromValueBlock(noRows), nullptr);
    expectNothingLeft();
}

TEST_F(ValueArraysTest, ArraysOfOtherThanTwoDimensionsAreRefused) {
    for (UINT dimensions : {1u, 3u}) {
        SCOPED_TRACE(dimensions);
        SAFEARRAYBOUND bounds[3] = {{2, 1}, {2, 1}, {2, 1}};
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_ARRAY | VT_VARIANT;
        value.parray = SafeArrayCreate(VT_VARIANT, dimensions, bounds);
        try {
            cellMatrixFromValueBlock(value);
            ADD_FAILURE() << "no exception";
        } catch (COleException* e) {
            EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
            e->Delete();
        }
    }
    expectNothingLeft();
}

}  // namespace
