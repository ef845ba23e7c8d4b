/*
 * Tests VariantInit, VariantClear, VariantCopy and VariantChangeType, counting BSTRs, SAFEARRAYs
 * and object references to show what each call frees, copies or adds. A table drives the
 * conversions. Helpers build a VARIANT of a given type from a double and read numeric results back
 * as a double.
 */
#include <gtest/gtest.h>

#include <ole2.h>

#include <cmath>
#include <limits>
#include <string>

#include "ole/testing.h"
#include "ole/text.h"

namespace {

// A minimal object whose references the tests can count.
class CountedObject : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release never deletes, so instances can live on the stack and refs shows exactly how many
    // references the calls left.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Starts at one for the creating code's own reference.
    ULONG refs = 1;
};

// The returned VARIANT owns its BSTR; callers must clear it, and liveBstrCount includes it until
// then.
VARIANT textVariant(const char* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ole::allocBstrFromNarrow(text);
    return v;
}

}  // namespace

TEST(Variant, InitMakesEmptyAndClearFreesWhatItHolds) {
    const long bstrs = ole_testing::liveBstrCount();
    VARIANT v = textVariant("Success");
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs + 1);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs);

    CountedObject object;
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    EXPECT_EQ(VariantClear(&v), S_OK);
    // Clearing releases exactly one reference.
    EXPECT_EQ(object.refs, 0u);

    // A type VariantClear does not know is refused.
    v.vt = 0x7F;  // no such type
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyIsDeepAndClearsTheDestinationFirst) {
    const long bstrs = ole_testing::liveBstrCount();
    VARIANT source = textVariant("A1");
    VARIANT target = textVariant("old");
    ASSERT_EQ(VariantCopy(&target, &source), S_OK);
    EXPECT_EQ(target.vt, VT_BSTR);
    EXPECT_NE(target.bstrVal, source.bstrVal);
    EXPECT_EQ(ole::narrowBstr(target.bstrVal), "A1");
    // +2 is the source and its copy; the target's old text was freed before copying.
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs + 2);
    VariantClear(&target);
    VariantClear(&source);
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs);

    CountedObject object;
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_DISPATCH;
    holder.pdispVal = &object;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
    // Copying an object reference adds one reference rather than duplicating the object.
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&copy);
    EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, CopyOfArrayCopiesTheElements) {
    // Bounds are {count, lower}: dimension one is 1..2 and dimension two is 1..1, so {2, 1} is the
    // last element.
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {1, 1}};
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_ARRAY | VT_BSTR;
    source.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
    LONG index[2] = {2, 1};
    BSTR text = SysAllocString(u"cell");
    ASSERT_EQ(SafeArrayPutElement(source.parray, index, text), S_OK);
    SysFreeString(text);

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_NE(copy.parray, source.parray);
    // The source array is destroyed before the copy is read, showing the copy holds its own
    // elements.
    VariantClear(&source);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, index, &got), S_OK);
    EXPECT_EQ(ole::narrowBstr(got), "cell");
    SysFreeString(got);
    const long arrays = ole_testing::liveSafeArrayCount();
    VariantClear(&copy);
    EXPECT_EQ(ole_testing::liveSafeArrayCount(), arrays - 1);
}

namespace {

// The expected outcome of one VariantChangeType call: number is checked for numeric and boolean
// targets, text for VT_BSTR targets.
struct Conversion {
    const char* name;
    VARIANT source;
    VARTYPE target;
    HRESULT expected;
    double number;       // the expected value of a numeric or boolean result
    const char* text;    // the expected text of a VT_BSTR result
};

// VT_CY stores the value scaled by 10000, so -12.3456 becomes -123456; types not listed keep only
// vt.
VARIANT make(VARTYPE vt, double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
        case VT_I2: v.iVal = static_cast<SHORT>(value); break;
        case VT_I4: v.lVal = static_cast<LONG>(value); break;
        case VT_R8: v.dblVal = value; break;
        case VT_CY: v.cyVal.int64 = std::llround(value * 10000); break;
        case VT_DATE: v.date = value; break;
        case VT_BOOL: v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_ERROR: v.scode = static_cast<SCODE>(value); break;
        default: break;
    }
    return v;
}

// Gives NaN for any type it does not read, which equals no expected number.
double numberOf(const VARIANT& v) {
    switch (v.vt) {
        case VT_I2: return v.iVal;
        case VT_I4: return v.lVal;
        case VT_R8: return v.dblVal;
        case VT_BOOL: return v.boolVal;
        default: return std::nan("");
    }
}

}  // namespace

TEST(Variant, ChangeTypeConvertsNumbersBooleansAndTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    // True reads as -1 in both directions, and half-way values round to the even integer: 2.5
    // gives 2 and 3.5 gives 4.
    Conversion cases[] = {
        {"R8 to I4 rounds half to even", make(VT_R8, 2.5), VT_I4, S_OK, 2, nullptr},
        {"R8 to I4 rounds half to even upwards", make(VT_R8, 3.5), VT_I4, S_OK, 4, nullptr},
        {"negative R8 to I2", make(VT_R8, -2.6), VT_I2, S_OK, -3, nullptr},
        {"R8 beyond I2", make(VT_R8, 32768), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {"infinity to I4", make(VT_R8, inf), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {"I4 to R8", make(VT_I4, 65536), VT_R8, S_OK, 65536, nullptr},
        {"currency to R8", make(VT_CY, -12.3456), VT_R8, S_OK, -12.3456, nullptr},
        {"date to R8", make(VT_DATE, 45292.75), VT_R8, S_OK, 45292.75, nullptr},
        {"currency to I4 rounds", make(VT_CY, 2.5), VT_I4, S_OK, 2, nullptr},
        {"true to R8 is -1", make(VT_BOOL, 1), VT_R8, S_OK, -1, nullptr},
        {"nonzero to BOOL is VARIANT_TRUE", make(VT_R8, 0.5), VT_BOOL, S_OK, -1, nullptr},
        {"zero to BOOL", make(VT_I2, 0), VT_BOOL, S_OK, 0, nullptr},
        {"empty to R8 is zero", make(VT_EMPTY, 0), VT_R8, S_OK, 0, nullptr},
        {"empty to BSTR is empty text", make(VT_EMPTY, 0), VT_BSTR, S_OK, 0, ""},
        {"number text to R8", textVariant(" -1.5E3 "), VT_R8, S_OK, -1500, nullptr},
        {"True text to BOOL", textVariant("True"), VT_BOOL, S_OK, -1, nullptr},
        {"word to R8 fails", textVariant("abc"), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"empty text to R8 fails", textVariant(""), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"huge text to R8 overflows", textVariant("1e999"), VT_R8, DISP_E_OVERFLOW, 0, nullptr},
        {"R8 to BSTR", make(VT_R8, 0.1), VT_BSTR, S_OK, 0, "0.1"},
        {"large R8 to BSTR", make(VT_R8, 1e20), VT_BSTR, S_OK, 0, "1E+20"},
        {"I4 to BSTR", make(VT_I4, -42), VT_BSTR, S_OK, 0, "-42"},
        {"error value to R8 fails", make(VT_ERROR, DISP_E_PARAMNOTFOUND), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"number to DISPATCH fails", make(VT_R8, 1), VT_DISPATCH, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"empty to DISPATCH fails", make(VT_EMPTY, 0), VT_DISPATCH, DISP_E_TYPEMISMATCH, 0, nullptr},
    };
    // Taken after the table is built, so the five source texts already count in this snapshot.
    const long bstrs = ole_testing::liveBstrCount();
    for (auto& c : cases) {
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = VariantChangeType(&result, &c.source, 0, c.target);
        EXPECT_EQ(hr, c.expected) << c.name;
        // Values are checked only when the call succeeded as expected; any failure must leave
        // result VT_EMPTY.
        if (SUCCEEDED(hr) && hr == c.expected) {
            EXPECT_EQ(result.vt, c.target) << c.name;
            if (c.text) {
                EXPECT_EQ(ole::narrowBstr(result.bstrVal), c.text) << c.name;
            } else {
                EXPECT_EQ(numberOf(result), c.number) << c.name;
            }
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
        }
        VariantClear(&result);
        // Frees each source, including the five texts counted in the snapshot.
        VariantClear(&c.source);
    }
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs - 5);  // the five source texts made above
}

TEST(Variant, ChangeTypeInPlaceReplacesTheValue) {
    const long bstrs = ole_testing::liveBstrCount();
    VARIANT v = textVariant("12");
    // Converting in place frees the source text, so the count returns to its start.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs);

    VARIANT bad = textVariant("twelve");
    EXPECT_EQ(VariantChangeType(&bad, &bad, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad.vt, VT_BSTR);  // a failed conversion leaves it as it was
    VariantClear(&bad);
}

TEST(Variant, ChangeTypeGetsDispatchFromUnknown) {
    CountedObject object;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;
    // One reference for the stack object plus one owned by the VARIANT makes two.
    object.AddRef();
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(v.vt, VT_DISPATCH);
    // QueryInterface added a third reference, and clearing the old unknown value in place removed
    // one, leaving two.
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&v);
    EXPECT_EQ(object.refs, 1u);
}
