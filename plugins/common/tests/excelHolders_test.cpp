#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "excelHolders.h"
#include "fakeDispatch.h"
#include "ole/testing.h"

namespace {

class ExcelHoldersTest : public testing::Test {
protected:
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    LPDISPATCH newObject() { return FakeDispatch::create(world); }
};

// One row of the member table: how the plug-ins call the member, and what
// Excel must receive.
struct MemberRow {
    const char* name;
    std::function<void(LPDISPATCH object, LPDISPATCH& returned)> call;
    DISPID member;
    WORD kind;
    std::vector<VARTYPE> argumentTypes;
    bool returnsObject;
    bool resultAsked;
};

const COleVariant omitted = makeOmittedArgument();

std::vector<MemberRow> memberTable() {
    const COleVariant text("A1");
    const COleVariant number(15.0);
    const COleVariant index(static_cast<SHORT>(1));
    const COleVariant count(static_cast<LONG>(3));
    const std::vector<VARTYPE> thirteen = {VT_BSTR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR,
                                           VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR};
    const std::vector<VARTYPE> sevenOmitted(7, VT_ERROR);
    return {
        {"_Application.Workbooks", [](LPDISPATCH o, LPDISPATCH& r) { r = _Application(o).GetWorkbooks(); }, 0x23C,
         DISPATCH_PROPERTYGET, {}, true, true},
        {"_Application.Visible", [](LPDISPATCH o, LPDISPATCH&) { _Application(o).SetVisible(TRUE); }, 0x22E,
         DISPATCH_PROPERTYPUT, {VT_BOOL}, false, false},
        {"_Application.Quit", [](LPDISPATCH o, LPDISPATCH&) { _Application(o).Quit(); }, 0x12E, DISPATCH_METHOD, {},
         false, false},
        {"Workbooks.Open",
         [](LPDISPATCH o, LPDISPATCH& r) {
             r = Workbooks(o).Open("book.xlsx", omitted, omitted, omitted, omitted, omitted, omitted, omitted,
                                   omitted, omitted, omitted, omitted, omitted);
         },
         0x2AA, DISPATCH_METHOD, thirteen, true, true},
        {"Workbooks.Close", [](LPDISPATCH o, LPDISPATCH&) { Workbooks(o).Close(); }, 0x115, DISPATCH_METHOD, {},
         false, false},
        {"_Workbook.Sheets", [](LPDISPATCH o, LPDISPATCH& r) { r = _Workbook(o).GetSheets(); }, 0x1E5,
         DISPATCH_PROPERTYGET, {}, true, true},
        {"_Workbook.Worksheets", [](LPDISPATCH o, LPDISPATCH& r) { r = _Workbook(o).GetWorksheets(); }, 0x1EE,
         DISPATCH_PROPERTYGET, {}, true, true},
        {"_Workbook.PrintOut",
         [](LPDISPATCH o, LPDISPATCH&) {
             _Workbook(o).PrintOut(omitted, omitted, omitted, omitted, omitted, omitted, omitted);
         },
         0x389, DISPATCH_METHOD, sevenOmitted, false, false},
        {"_Workbook.PrintPreview",
         [](LPDISPATCH o, LPDISPATCH&) { _Workbook(o).PrintPreview(COleVariant(static_cast<SHORT>(0))); }, 0x119,
         DISPATCH_METHOD, {VT_I2}, false, false},
        {"_Workbook.SaveCopyAs", [text](LPDISPATCH o, LPDISPATCH&) { _Workbook(o).SaveCopyAs(text); }, 0xAF,
         DISPATCH_METHOD, {VT_BSTR}, false, false},
        {"_Workbook.Saved", [](LPDISPATCH o, LPDISPATCH&) { _Workbook(o).SetSaved(FALSE); }, 0x12A,
         DISPATCH_PROPERTYPUT, {VT_BOOL}, false, false},
        {"Sheets.Item", [index](LPDISPATCH o, LPDISPATCH& r) { r = Sheets(o).GetItem(index); }, 0xAA,
         DISPATCH_PROPERTYGET, {VT_I2}, true, true},
        {"_Worksheet.Range",
         [text](LPDISPATCH o, LPDISPATCH& r) { r = _Worksheet(o).GetRange(text, COleVariant("IV65536")); }, 0xC5,
         DISPATCH_PROPERTYGET, {VT_BSTR, VT_BSTR}, true, true},
        {"Range.Value get",
         [](LPDISPATCH o, LPDISPATCH&) {
             COleVariant value;
             VARIANT got = Range(o).GetValue();
             value.Attach(got);
             EXPECT_EQ(value.vt, VT_R8);
         },
         0x6, DISPATCH_PROPERTYGET, {}, false, true},
        {"Range.Value put", [number](LPDISPATCH o, LPDISPATCH&) { Range(o).SetValue(number); }, 0x6,
         DISPATCH_PROPERTYPUT, {VT_R8}, false, false},
        {"Range.ClearContents", [](LPDISPATCH o, LPDISPATCH&) { Range(o).ClearContents(); }, 0x71, DISPATCH_METHOD,
         {}, false, false},
        {"Range.Resize", [count](LPDISPATCH o, LPDISPATCH& r) { r = Range(o).GetResize(count, count); }, 0x100,
         DISPATCH_PROPERTYGET, {VT_I4, VT_I4}, true, true},
        {"Range.EntireColumn", [](LPDISPATCH o, LPDISPATCH& r) { r = Range(o).GetEntireColumn(); }, 0xF6,
         DISPATCH_PROPERTYGET, {}, true, true},
        {"Range.AutoFit", [](LPDISPATCH o, LPDISPATCH&) { Range(o).AutoFit(); }, 0xED, DISPATCH_METHOD, {}, false,
         false},
        {"Range.NumberFormat", [](LPDISPATCH o, LPDISPATCH&) { Range(o).SetNumberFormat(COleVariant("0.000")); },
         0xC1, DISPATCH_PROPERTYPUT, {VT_BSTR}, false, false},
        {"Range.ColumnWidth", [number](LPDISPATCH o, LPDISPATCH&) { Range(o).SetColumnWidth(number); }, 0xF2,
         DISPATCH_PROPERTYPUT, {VT_R8}, false, false},
    };
}

TEST_F(ExcelHoldersTest, EveryMemberIsOneCallWithItsIdentifierKindAndArguments) {
    const auto table = memberTable();
    ASSERT_EQ(table.size(), 21u);
    for (const MemberRow& row : table) {
        SCOPED_TRACE(row.name);
        world->calls.clear();
        LPDISPATCH object = newObject();
        object->AddRef();  // the holder made in the call takes one reference over
        LPDISPATCH returned = nullptr;
        row.call(object, returned);

        ASSERT_EQ(world->calls.size(), 1u);
        const RecordedCall& call = world->calls[0];
        EXPECT_EQ(call.member, row.member);
        EXPECT_EQ(call.kind, row.kind);
        std::vector<VARTYPE> types;
        for (const COleVariant& argument : call.arguments) types.push_back(argument.vt);
        EXPECT_EQ(types, row.argumentTypes);
        EXPECT_EQ(call.namedPut, row.kind == DISPATCH_PROPERTYPUT);
        EXPECT_EQ(call.resultAsked, row.resultAsked);
        EXPECT_EQ(returned != nullptr, row.returnsObject);
        if (returned != nullptr) returned->Release();
        object->Release();
        EXPECT_EQ(world->outstandingReferences, 0);
    }
}

TEST_F(ExcelHoldersTest, ArgumentsArriveInCallOrderWithTheirValues) {
    _Worksheet sheet(newObject());
    Range range(sheet.GetRange(COleVariant("B1"), COleVariant("H1")));
    range.AttachDispatch(range.GetResize(COleVariant(static_cast<LONG>(65536)), COleVariant(static_cast<LONG>(256))));
    ASSERT_EQ(world->calls.size(), 2u);
    EXPECT_EQ(CString(world->calls[0].arguments[0].bstrVal), "B1");
    EXPECT_EQ(CString(world->calls[0].arguments[1].bstrVal), "H1");
    EXPECT_EQ(world->calls[1].arguments[0].lVal, 65536);
    EXPECT_EQ(world->calls[1].arguments[1].lVal, 256);
}

TEST_F(ExcelHoldersTest, OpenWidensTheFileNameAndPassesTwelveOmittedArguments) {
    const long bstrsBefore = ole_testing::liveBstrCount();
    {
        Workbooks books(newObject());
        _Workbook book(books.Open("C:\\Daten\\Grüße.xlsx", omitted, omitted, omitted, omitted, omitted, omitted,
                                  omitted, omitted, omitted, omitted, omitted, omitted));
        const RecordedCall& call = world->calls.at(0);
        EXPECT_EQ(std::u16string(call.arguments[0].bstrVal), u"C:\\Daten\\Grüße.xlsx");
        for (std::size_t k = 1; k < call.arguments.size(); ++k) {
            EXPECT_EQ(call.arguments[k].vt, VT_ERROR);
            EXPECT_EQ(call.arguments[k].scode, DISP_E_PARAMNOTFOUND);
        }
        world->calls.clear();  // the recorded copies hold BSTRs of their own
    }
    // The BSTR made for the call was freed after it.
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrsBefore);
}

TEST_F(ExcelHoldersTest, BooleansPassAsVariantTrueAndFalse) {
    _Application application(newObject());
    application.SetVisible(1);
    application.SetVisible(0);
    application.SetVisible(7);
    ASSERT_EQ(world->calls.size(), 3u);
    EXPECT_EQ(world->calls[0].arguments[0].vt, VT_BOOL);
    EXPECT_EQ(world->calls[0].arguments[0].boolVal, VARIANT_TRUE);
    EXPECT_EQ(world->calls[1].arguments[0].boolVal, VARIANT_FALSE);
    EXPECT_EQ(world->calls[2].arguments[0].boolVal, VARIANT_TRUE);
}

TEST_F(ExcelHoldersTest, HandingAHolderNewObjectsKeepsExactlyOneReference) {
    _Worksheet sheet(newObject());
    Range range;
    for (int k = 0; k < 5; ++k) range.AttachDispatch(sheet.GetRange(COleVariant("A1"), COleVariant("A1")));
    // Through a temporary holder and assignment, as the other way of handing over.
    for (int k = 0; k < 3; ++k) range = Range(sheet.GetRange(COleVariant("A1"), COleVariant("A1")));
    EXPECT_EQ(world->liveObjects, 2);  // the sheet and the last range
    EXPECT_EQ(world->outstandingReferences, 2);
    range.ReleaseDispatch();
    sheet.ReleaseDispatch();
    EXPECT_EQ(world->liveObjects, 0);
}

TEST_F(ExcelHoldersTest, AFailedGetterLeavesTheReceivingHolderAsItWas) {
    Workbooks books(newObject());
    world->failingMember = 0x2AA;
    world->exceptionCode = static_cast<SCODE>(0x800A03EC);
    world->exceptionDescription = "cannot open";
    for (const bool holding : {false, true}) {
        for (const HRESULT failure : {DISP_E_EXCEPTION, DISP_E_BADPARAMCOUNT}) {
            SCOPED_TRACE(std::string(holding ? "holding an object, " : "empty, ") +
                         (failure == DISP_E_EXCEPTION ? "Excel's exception" : "bad argument count"));
            world->failure = failure;
            FakeDispatch* held = holding ? FakeDispatch::create(world) : nullptr;
            _Workbook opened;
            if (held) opened.AttachDispatch(held);
            HRESULT raised = S_OK;
            try {
                opened.AttachDispatch(books.Open("missing.xlsx", omitted, omitted, omitted, omitted, omitted,
                                                 omitted, omitted, omitted, omitted, omitted, omitted, omitted));
            } catch (COleDispatchException* e) {
                raised = DISP_E_EXCEPTION;
                EXPECT_EQ(e->m_scError, static_cast<SCODE>(0x800A03EC));
                EXPECT_EQ(e->m_strDescription, "cannot open");
                e->Delete();
            } catch (COleException* e) {
                raised = e->m_sc;
                e->Delete();
            }
            EXPECT_EQ(raised, failure);
            EXPECT_EQ(opened.m_lpDispatch, held);
            if (held) {
                EXPECT_EQ(held->references(), 1u);
            }
        }
    }
    EXPECT_EQ(world->liveObjects, 1);  // the collection alone
}

TEST(OmittedArgument, IsAnErrorVariantMarkingAParameterNotFound) {
    const COleVariant value = makeOmittedArgument();
    EXPECT_EQ(value.vt, VT_ERROR);
    EXPECT_EQ(static_cast<DWORD>(value.scode), 0x80020004u);
}

}  // namespace
