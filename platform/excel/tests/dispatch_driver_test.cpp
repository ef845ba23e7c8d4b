// The application driven as the plug-ins drive it: through the framework's
// dispatch driver, whose InvokeHelper builds the argument lists.
#include <afxdisp.h>

#include <gtest/gtest.h>

#include "excel/testing.h"
#include "workbooks.h"

namespace excel_tests {
namespace {

// The thirteen parameter types of Workbooks.Open are a BSTR path and twelve VARIANTs, which
// openFixture fills with the omitted marker. The journal check later expects exactly these
// thirteen arguments.
constexpr BYTE kOpenArguments[] = VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
    VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;

class DispatchDriver : public ::testing::Test {
protected:
    void SetUp() override {
        excel_testing::reset();
        VariantInit(&omitted_);
        // A VT_ERROR VARIANT holding DISP_E_PARAMNOTFOUND is the usual automation marker for an
        // optional argument that is left out.
        omitted_.vt = VT_ERROR;
        omitted_.scode = DISP_E_PARAMNOTFOUND;
    }
    void TearDown() override {
        // Every dispatch object created by the test must be released by now. The test's local
        // drivers go out of scope, and release what they auto-release, before TearDown runs.
        EXPECT_EQ(excel_testing::outstandingObjects(), 0u);
        excel_testing::reset();
    }

    // Workbooks.Open of the fixture into `workbook`, as every plug-in does it.
    void openFixture(COleDispatchDriver& application, COleDispatchDriver& workbook) {
        ASSERT_TRUE(application.CreateDispatch("Excel.Application"));
        LPDISPATCH result = nullptr;
        // 0x23C is the Workbooks property, as the fixture header names it. The returned pointer
        // goes to a driver with auto-release, so it is released exactly once.
        application.InvokeHelper(0x23C, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, reinterpret_cast<const BYTE*>(VTS_NONE));
        COleDispatchDriver workbooks(result, TRUE);
        const VARIANT* o = &omitted_;
        // 0x2AA is Open. The path goes as a narrow string into the VTS_BSTR slot, and all twelve
        // optional VARIANT slots point at the same omitted marker.
        workbooks.InvokeHelper(0x2AA, DISPATCH_METHOD, VT_DISPATCH, &result, kOpenArguments, fixturePath().c_str(),
                               o, o, o, o, o, o, o, o, o, o, o, o);
        workbook.AttachDispatch(result, TRUE);
    }

    // Reads a property that takes two VARIANT arguments, here Range(first, last). It returns the
    // dispatch pointer with its reference, which the caller must attach or release.
    LPDISPATCH get(COleDispatchDriver& from, DISPID dispid, const VARIANT& a, const VARIANT& b) {
        static const BYTE two[] = VTS_VARIANT VTS_VARIANT;
        LPDISPATCH result = nullptr;
        from.InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, two, &a, &b);
        return result;
    }

    VARIANT omitted_;
};

TEST_F(DispatchDriver, APlugInsCallsReachTheServerInTheirForms) {
    COleDispatchDriver application, workbook, worksheet, sheets, range;
    openFixture(application, workbook);
    LPDISPATCH result = nullptr;
    // 0x1E5 is Sheets. Its first item is then fetched through 0xAA, Item, with a VT_I2 index.
    workbook.InvokeHelper(0x1E5, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, reinterpret_cast<const BYTE*>(VTS_NONE));
    sheets.AttachDispatch(result, TRUE);
    COleVariant one(SHORT(1));
    static const BYTE oneVariant[] = VTS_VARIANT;
    sheets.InvokeHelper(0xAA, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, oneVariant, &one);
    worksheet.AttachDispatch(result, TRUE);

    COleVariant first("B5"), last("A4");
    // The corners are given out of order, B5 then A4. The assertions below show the range still
    // covers rows 4 and 5 of columns A and B.
    range.AttachDispatch(get(worksheet, 0xC5, first, last), TRUE);
    COleSafeArray values;
    DWORD bounds[2] = {2, 2};
    // This is a 2 by 2 array with zero lower bounds. Element [r][c] is expected in sheet row 4 +
    // r, column 1 + c.
    values.Create(VT_VARIANT, 2, bounds);
    // The string "42" is expected to land as the number 42, and the empty COleVariant leaves its
    // cell Empty.
    COleVariant elements[4] = {COleVariant(1.5), COleVariant("text"), COleVariant("42"), COleVariant()};
    for (LONG r = 0; r < 2; ++r)
        for (LONG c = 0; c < 2; ++c) {
            LONG indexes[2] = {r, c};
            values.PutElement(indexes, &elements[r * 2 + c]);
        }
    // 0x6 is Value, and a property put of the whole array writes all four cells in one call.
    range.InvokeHelper(0x6, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, oneVariant, static_cast<const VARIANT*>(&values));

    static const BYTE boolean[] = VTS_BOOL;
    // 0x22E is Visible and 0x12A is Saved. VTS_BOOL takes a plain integer, so 1 and 0 travel as
    // VARIANT_TRUE and VARIANT_FALSE.
    application.InvokeHelper(0x22E, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, boolean, 1);
    workbook.InvokeHelper(0x12A, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, boolean, 0);

    const auto& state = excel_testing::application(0);
    const auto& sheet = state.workbooks.at(0)->model->worksheetAt(0);
    EXPECT_EQ(sheet.cell(4, 1), excel_model::CellValue::fromNumber(1.5));
    EXPECT_EQ(sheet.cell(4, 2), excel_model::CellValue::fromText("text"));
    EXPECT_EQ(sheet.cell(5, 1), excel_model::CellValue::fromNumber(42));
    EXPECT_EQ(sheet.cell(5, 2).kind, excel_model::CellKind::Empty);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.workbooks.at(0)->saved);

    VARIANT block;
    VariantInit(&block);
    // Reading Value back from a multi-cell range yields a VARIANT array, which VariantClear then
    // frees.
    range.InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_VARIANT, &block, reinterpret_cast<const BYTE*>(VTS_NONE));
    EXPECT_EQ(block.vt, VT_ARRAY | VT_VARIANT);
    VariantClear(&block);

    // The server journal records each call with its arguments as they were received. It therefore
    // shows what the driver actually marshalled: thirteen arguments for Open and a VT_BOOL true
    // for Visible.
    auto opens = excel_testing::journalOf("Workbooks.Open", DISPATCH_METHOD);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].arguments.size(), 13u);
    EXPECT_EQ(opens[0].arguments[0].text(), fixturePath());
    auto visible = excel_testing::journalOf("_Application.Visible", DISPATCH_PROPERTYPUT);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].arguments.at(0).type(), VT_BOOL);
    EXPECT_EQ(visible[0].arguments.at(0).variant().boolVal, VARIANT_TRUE);
}

TEST_F(DispatchDriver, RefusalsArriveAsTheFrameworksTwoExceptions) {
    COleDispatchDriver application, workbook, worksheet;
    openFixture(application, workbook);
    LPDISPATCH result = nullptr;
    // 0x1EE is Worksheets. Asking for item 5 must fail with DISP_E_BADINDEX, which the framework
    // raises as a COleException carrying that code.
    workbook.InvokeHelper(0x1EE, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, reinterpret_cast<const BYTE*>(VTS_NONE));
    COleDispatchDriver worksheets(result, TRUE);

    COleVariant five(SHORT(5));
    static const BYTE oneVariant[] = VTS_VARIANT;
    try {
        worksheets.InvokeHelper(0xAA, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, oneVariant, &five);
        ADD_FAILURE() << "a fifth worksheet";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_BADINDEX);
        // Framework exceptions are heap objects and are freed with Delete, not with delete.
        e->Delete();
    }
    COleVariant one(SHORT(1));
    worksheets.InvokeHelper(0xAA, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, oneVariant, &one);
    worksheet.AttachDispatch(result, TRUE);
    // XFD1048577 lies one row past the last row of the grid. Range therefore refuses it through
    // DISP_E_EXCEPTION, which the framework raises as a COleDispatchException.
    COleVariant beyond("XFD1048577"), a1("A1");
    try {
        get(worksheet, 0xC5, a1, beyond);
        ADD_FAILURE() << "a range beyond the sheet";
    } catch (COleDispatchException* e) {
        // The error travels in scode, so wCode stays 0, since EXCEPINFO carries only one of the
        // two. The description must name the refused address.
        EXPECT_EQ(e->m_scError, excel_testing::kExcelErrorCode);
        EXPECT_EQ(e->m_wCode, 0);
        EXPECT_EQ(std::string(e->m_strSource), "Microsoft Excel");
        EXPECT_NE(std::string(e->m_strDescription).find("XFD1048577"), std::string::npos);
        e->Delete();
    }
}

}  // namespace
}  // namespace excel_tests
