// tabDeposit against the spreadsheet application and real workbook files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "mergedTemplates.h"
#include "ole/testing.h"
#include "pluginExcelTest.h"
#include "refusedSaveTargets.h"

namespace {

using excel_model::CellKind;
using excel_model::CellValue;
using mx_host::Array;
using mx_host::Element;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// mxCreateNumericMatrix starts the element at zero, so the value is written through the data
// pointer afterwards.
mxArray* int8Scalar(signed char value) {
    mxArray* a = mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL);
    *static_cast<signed char*>(mxGetData(a)) = value;
    return a;
}

// A 1x1 cell holding 5, used as one element of data so that a cell sits inside the cell; the sheet
// is expected to show it as empty.
mxArray* nestedCell() {
    mxArray* c = mxCreateCellMatrix(1, 1);
    mxSetCell(c, 0, mxCreateDoubleScalar(5));
    return c;
}

class TabDepositTest : public PluginExcelTest {
protected:
    // Passes the template as workbookPath and a numeric nanReplacement, -99 by default, which is
    // what a NaN element turns into on the sheet.
    mx_host::CallResult deposit(Array data, const std::string& copyPath, double nanReplacement = -99) {
        return plugin_call::withInputs(plugin_call::inputs(mx_host::text(templatePath), std::move(data),
                                                           mx_host::text(copyPath), mx_host::number(nanReplacement)));
    }
    // Built from folder, which comes from the base fixture and is therefore constructed before
    // this member.
    const std::string copyPath = folder.file("copy.xlsx");

    // The calls up to the sheets collection, which every call that opens the workbook makes.
    std::vector<std::string> openingTrace() const {
        // Open is traced with the template path followed by twelve further arguments, each printed
        // as "-".
        return {"_Application.Visible=false", "_Application.Workbooks()",
                "Workbooks.Open(\"" + templatePath + "\",-,-,-,-,-,-,-,-,-,-,-,-)", "_Workbook.Sheets()"};
    }
};

TEST_F(TabDepositTest, WritesTheBlockFormatsSavesACopyAndLeavesExcelVisible) {
    // 3 x 4 with every kind of element: NaN, Inf, logical, empty, int8, char, nested cell.
    const auto result = deposit(mx_host::cellMatrix(3, 4,
                                                    {1.0, "a", Element(), nan,                                 //
                                                     inf, true, Element(int8Scalar(7)), "x",                    //
                                                     2.5, Element(nestedCell()), Element(mxCreateString("")), -3.0}),
                                copyPath);
    expectCleanCall(result);
    EXPECT_TRUE(holdsSuccess(result));
    EXPECT_TRUE(recorder.boxes().empty());

    std::vector<std::string> expected = openingTrace();
    // The expected calls clear A1:IV65536 and write the block as one array into A1 resized to 3x4.
    // The format range is then always B1:H1 as entire columns, which are autofit and given
    // "0.000", whatever the block's width; column A gets width 15.
    for (const char* line : {"Sheets.Item(short 1)", "_Worksheet.Range(\"A1\",\"IV65536\")", "Range.ClearContents()",
                             "_Worksheet.Range(\"A1\",\"A1\")", "Range.Resize(long 3,long 4)",
                             "Range.Value=array 3x4 from 0", "_Worksheet.Range(\"B1\",\"H1\")", "Range.EntireColumn()",
                             "Range.AutoFit()", "Range.NumberFormat=\"0.000\"", "_Worksheet.Range(\"A1\",\"A1\")",
                             "Range.EntireColumn()", "Range.ColumnWidth=double 15"})
        expected.push_back(line);
    // The copy is saved before the workbook is marked saved and before Excel is shown.
    expected.push_back("_Workbook.SaveCopyAs(\"" + copyPath + "\")");
    expected.push_back("_Workbook.Saved=true");
    expected.push_back("_Application.Visible=true");
    EXPECT_EQ(excel_trace::lines(), expected);

    // Excel is left running and visible, the workbook marked saved; no reference is left.
    ASSERT_EQ(excel_testing::applicationCount(), 1u);
    // Excel is left visible and not quit, with its one workbook still open.
    EXPECT_TRUE(excelState().visible);
    EXPECT_FALSE(excelState().quit);
    ASSERT_EQ(excelState().workbooks.size(), 1u);
    EXPECT_TRUE(excelState().workbooks[0]->saved);
    expectEveryReferenceReleased();

    // The open workbook: the block, nothing of the old sheet 1 content, the formats and widths.
    const excel_model::Worksheet& sheet = openSheet(0);
    EXPECT_EQ(sheet.cell(1, 1), CellValue::fromNumber(1));
    EXPECT_EQ(sheet.cell(1, 2), CellValue::fromText("a"));
    EXPECT_EQ(sheet.cell(1, 3), CellValue::empty());
    // D1 held NaN, so it shows the nanReplacement of -99.
    EXPECT_EQ(sheet.cell(1, 4), CellValue::fromNumber(-99));
    // Inf is not stored as a number; the cell holds the #NUM! error instead.
    EXPECT_EQ(sheet.cell(2, 1), CellValue::fromError(excel_model::ErrorValue::Num));  // Inf: no cell holds it
    EXPECT_EQ(sheet.cell(2, 2), CellValue::empty());                                   // logical: ""
    EXPECT_EQ(sheet.cell(2, 3), CellValue::fromNumber(7));
    EXPECT_EQ(sheet.cell(2, 4), CellValue::fromText("x"));
    EXPECT_EQ(sheet.cell(3, 1), CellValue::fromNumber(2.5));
    EXPECT_EQ(sheet.cell(3, 2), CellValue::empty());  // nested cell: ""
    EXPECT_EQ(sheet.cell(3, 3), CellValue::empty());  // '': empty
    EXPECT_EQ(sheet.cell(3, 4), CellValue::fromNumber(-3));
    // J20 and A300 lie inside A1:IV65536, which is cleared before the block is written.
    EXPECT_EQ(sheet.cell(20, 10), CellValue::empty());  // J20 was cleared
    EXPECT_EQ(sheet.cell(300, 1), CellValue::empty());  // A300 too
    EXPECT_EQ(sheet.numberFormat(1, 1), "General");
    // Row 65536 is checked to show that whole columns B to H were formatted, not just the block's
    // rows.
    for (int column = 2; column <= 8; ++column) EXPECT_EQ(sheet.numberFormat(65536, column), "0.000") << column;
    EXPECT_EQ(sheet.numberFormat(1, 9), "General");
    EXPECT_EQ(sheet.columnWidth(1), 15.0);
    EXPECT_EQ(sheet.columnWidth(9), excel_model::Workbook::open(templatePath)->worksheetAt(0).columnWidth(9));
    // Only sheet 1 is written; sheet 2 keeps its value.
    EXPECT_EQ(openSheet(1).cell(3, 3), CellValue::fromNumber(3.5));

    // The copy, as another program reads it; the opened file is unchanged.
    const std::vector<workbook_files::Sheet> copy = workbook_files::read(copyPath);
    // The copy keeps all three sheets, the third being a chart.
    ASSERT_EQ(copy.size(), 3u);
    const auto& cells = copy[0].cells;
    EXPECT_EQ(cells.at("A1").number(), 1.0);
    EXPECT_EQ(cells.at("B1").value, "a");
    EXPECT_EQ(cells.count("C1"), 0u);
    EXPECT_EQ(cells.at("D1").number(), -99.0);
    // Kind 'e' marks an error cell, here the #NUM! written for Inf.
    EXPECT_EQ(cells.at("A2").kind, 'e');
    EXPECT_EQ(cells.at("C2").number(), 7.0);
    EXPECT_EQ(cells.at("C2").format, "0.000");
    EXPECT_EQ(cells.at("D3").format, "0.000");
    EXPECT_EQ(cells.at("A3").format, "General");
    EXPECT_EQ(cells.count("J20"), 0u);
    EXPECT_EQ(cells.count("A300"), 0u);
    // The file holds widths with the cell padding added, as Excel writes them.
    EXPECT_NEAR(copy[0].widths.at("A"), 15.7109375, 1e-9);
    EXPECT_EQ(copy[0].widths.at("I"), 30.0);
    EXPECT_EQ(copy[1].cells.at("C3").number(), 3.5);
    EXPECT_TRUE(copy[2].chart);
    // SaveCopyAs writes only the copy, so the template file keeps its exact bytes.
    EXPECT_EQ(workbook_files::bytes(templatePath), templateBytes);
}

struct WidthCase {
    mwSize columns;
    const char* lastColumn;
};

TEST_F(TabDepositTest, AnyWidthIsWrittenInFullAndFormattedOnColumnsBToH) {
    // 1 column, 26 (Z, the last one-letter column), 27 (AA, the first two-letter one) and 256 (IV,
    // the last column the limit allows).
    for (const WidthCase& c : {WidthCase{1, "A"}, WidthCase{26, "Z"}, WidthCase{27, "AA"}, WidthCase{256, "IV"}}) {
        SCOPED_TRACE(c.columns);
        excel_testing::reset();
        Array data(mxCreateCellMatrix(2, c.columns));
        // Column-major filling puts 2*(c-1)+r at row r, column c; with 26 columns, Z1 holds 51 and
        // Z2 holds 52.
        for (mwIndex k = 0; k < 2 * c.columns; ++k) mxSetCell(data.get(), k, mxCreateDoubleScalar(k + 1.0));
        const auto result = deposit(std::move(data), copyPath);
        expectCleanCall(result);
        EXPECT_TRUE(holdsSuccess(result));
        const std::vector<std::string> trace = excel_trace::lines();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Range.Resize(long 2,long " + std::to_string(c.columns) + ")"),
                  trace.end());
        const excel_model::Worksheet& sheet = openSheet(0);
        const int last = static_cast<int>(c.columns);
        EXPECT_EQ(sheet.cell(2, last), CellValue::fromNumber(2.0 * last));
        EXPECT_EQ(sheet.cell(1, last), CellValue::fromNumber(2.0 * last - 1));
        // At 256 columns there is no column past the block to check.
        if (last < 256) {
            EXPECT_EQ(sheet.cell(1, last + 1), CellValue::empty());
        }
        // Data with one column is still formatted on B to H; column A gets no number format.
        EXPECT_EQ(sheet.numberFormat(1, 1), "General");
        EXPECT_EQ(sheet.numberFormat(1, 2), "0.000");
        EXPECT_EQ(sheet.numberFormat(1, 8), "0.000");
        EXPECT_EQ(sheet.numberFormat(1, 9), "General");
        EXPECT_EQ(sheet.columnWidth(1), 15.0);
        expectEveryReferenceReleased();
    }
}

TEST_F(TabDepositTest, AllOf65536RowsAreWritten) {
    Array data(mxCreateCellMatrix(65536, 2));
    // Element k is filled with k itself, so row 65536 holds 65535 in column 1 and 65535 + 65536 =
    // 131071 in column 2.
    for (mwIndex k = 0; k < 65536 * 2; ++k) mxSetCell(data.get(), k, mxCreateDoubleScalar(static_cast<double>(k)));
    const auto result = deposit(std::move(data), copyPath);
    expectCleanCall(result);
    EXPECT_TRUE(holdsSuccess(result));
    EXPECT_TRUE(recorder.boxes().empty());
    EXPECT_EQ(openSheet(0).cell(65536, 1), CellValue::fromNumber(65535));
    EXPECT_EQ(openSheet(0).cell(65536, 2), CellValue::fromNumber(65535 + 65536));
    EXPECT_TRUE(std::filesystem::exists(copyPath));
}

// With no rows there is no clear, no block, no formatting and no SaveCopyAs, yet the workbook is
// still marked saved and Excel shown. J20 keeps the template's "old far".
TEST_F(TabDepositTest, EmptyDataWithACopyPathShowsTheWorkbookUnchangedAndWritesNoCopy) {
    for (mwSize columns : {mwSize{0}, mwSize{3}}) {
        SCOPED_TRACE(columns);
        excel_testing::reset();
        const auto result = deposit(Array(mxCreateCellMatrix(0, columns)), copyPath);
        expectCleanCall(result);
        EXPECT_TRUE(holdsSuccess(result));
        EXPECT_TRUE(recorder.boxes().empty());
        std::vector<std::string> expected = openingTrace();
        expected.push_back("_Workbook.Saved=true");
        expected.push_back("_Application.Visible=true");
        EXPECT_EQ(excel_trace::lines(), expected);
        EXPECT_TRUE(excelState().visible);
        EXPECT_TRUE(excelState().workbooks.at(0)->saved);
        EXPECT_EQ(openSheet(0).cell(20, 10), CellValue::fromText("old far"));
        EXPECT_FALSE(std::filesystem::exists(copyPath));
        expectEveryReferenceReleased();
    }
}

// Three rows with no columns pass the refusals because copyPath is set; Excel then refuses the
// resize to zero columns, so Excel stays hidden and no copy is made.
TEST_F(TabDepositTest, RowsWithoutColumnsEndInExcelsRefusalOfTheResize) {
    const auto result = deposit(Array(mxCreateCellMatrix(3, 0)), copyPath);
    expectCleanCall(result);
    EXPECT_EQ(result.output(0), nullptr);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
    // rfind with position 0 can only match at the start, so a result of 0 is a starts-with check.
    EXPECT_EQ(recorder.boxes()[0].text.rfind("COleDispatchException. SCODE: 800a03ec, Description: \"", 0), 0u);
    const std::vector<std::string> trace = excel_trace::lines();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind("Range.Resize(long 3,long 0) -> ", 0), 0u) << trace.back();
    EXPECT_FALSE(excelState().visible);
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    expectEveryReferenceReleased();
}

// An automation failure at a chosen member: its report, what MATLAB keeps, what Excel is left with.
struct FailureCase {
    const char* name;
    std::function<void()> arm;
    std::string text;
    const char* caption;
    // When true, holdsSuccess reports a success even though a failure box follows.
    bool success;       // the status cell was already handed to MATLAB
    bool copyWritten;
    bool visible;
};

TEST_F(TabDepositTest, AnAutomationFailureIsReportedOnceAfterEveryReferenceIsReleased) {
    // The last two cases fail after SaveCopyAs, so the copy exists and success was already handed
    // over, but Excel is never made visible. Every earlier case fails before the copy is saved.
    const FailureCase cases[] = {
        {"first call fails", [] { excel_testing::failCall(0x22E, DISPATCH_PROPERTYPUT, 1, E_FAIL); },
         "COleException. SCODE: 80004005.", "KZV Quorvel 5.0 COleException", false, false, false},
        {"open refused",
         [] { excel_testing::raiseOnCall(0x2AA, DISPATCH_METHOD, 1, 0x800A03EC, 1004, "Cannot open the file."); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"Cannot open the file.\".",
         "KZV Quorvel 5.0 COleDispatchException", false, false, false},
        {"value put refused",
         [] { excel_testing::raiseOnCall(0x6, DISPATCH_PROPERTYPUT, 1, 0x800A03EC, 1004, "Value refused."); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"Value refused.\".",
         "KZV Quorvel 5.0 COleDispatchException", false, false, false},
        {"bad argument count", [] { excel_testing::failCall(0xC1, DISPATCH_PROPERTYPUT, 1, DISP_E_BADPARAMCOUNT); },
         "COleException. SCODE: 8002000e.", "KZV Quorvel 5.0 COleException", false, false, false},
        {"copy refused",
         [] { excel_testing::raiseOnCall(0xAF, DISPATCH_METHOD, 1, 0x800A03EC, 0, "Cannot save."); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"Cannot save.\".",
         "KZV Quorvel 5.0 COleDispatchException", false, false, false},
        {"saved flag refused", [] { excel_testing::failCall(0x12A, DISPATCH_PROPERTYPUT, 1, E_FAIL); },
         "COleException. SCODE: 80004005.", "KZV Quorvel 5.0 COleException", true, true, false},
        {"showing Excel fails", [] { excel_testing::failCall(0x22E, DISPATCH_PROPERTYPUT, 2, E_FAIL); },
         "COleException. SCODE: 80004005.", "KZV Quorvel 5.0 COleException", true, true, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        // The copy from the previous case is removed, so copyWritten reflects this case alone.
        std::filesystem::remove(copyPath);
        win32_testing::MessageBoxRecorder boxes;
        // What is still held when the user sees the report.
        std::optional<ULONG> referencesAtTheBox;
        // Records the number of references still held at the moment the box appears; 0 means
        // everything was released before the report.
        boxes.whenShown([&] { referencesAtTheBox = excel_testing::outstandingReferences(); });
        c.arm();
        const auto result = deposit(mx_host::cellMatrix(2, 2, {1.0, "a", 2.0, "b"}), copyPath);
        expectCleanCall(result);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(referencesAtTheBox, 0u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        EXPECT_EQ(holdsSuccess(result), c.success);
        if (!c.success) {
            EXPECT_EQ(result.output(0), nullptr);
        }
        EXPECT_EQ(std::filesystem::exists(copyPath), c.copyWritten);
        EXPECT_EQ(excelState().visible, c.visible);
        EXPECT_FALSE(excelState().quit);
        expectEveryReferenceReleased();
        // Even on a failure, the template file is never written.
        EXPECT_EQ(workbook_files::bytes(templatePath), templateBytes);
    }
}

TEST_F(TabDepositTest, ABlockOverMergedTitlesIsWrittenAndTheMergesStay) {
    for (const merged_templates::Case& c : merged_templates::cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        std::filesystem::remove(copyPath);
        win32_testing::MessageBoxRecorder boxes;
        workbook_files::write(templatePath, merged_templates::templateItems(c));
        const auto result = deposit(merged_templates::block(c), copyPath);
        expectCleanCall(result);
        expectEveryReferenceReleased();
        // A template the call may not clear gives the single refusal box, with no success and no
        // copy.
        if (!c.cleared) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, merged_templates::refusal);
            EXPECT_FALSE(holdsSuccess(result));
            EXPECT_FALSE(std::filesystem::exists(copyPath));
            continue;
        }
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(holdsSuccess(result));
        // The copy as another program reads it: the merges, and the cells it shows.
        const std::vector<workbook_files::Sheet> copy = workbook_files::read(copyPath);
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy[0].merges, c.merges);
        std::size_t shownInBlock = 0;
        // Counts every numeric cell that the reader finds on the first sheet, so a value the file
        // does not show, such as one under a merged area, would make this differ from shown.
        for (const auto& [address, cell] : copy[0].cells) shownInBlock += cell.kind == 'n';
        EXPECT_EQ(shownInBlock, c.shown.size());
        for (const auto& [row, column] : c.shown) {
            const std::string address = merged_templates::address(row, column);
            ASSERT_EQ(copy[0].cells.count(address), 1u) << address;
            EXPECT_EQ(copy[0].cells.at(address).number(), merged_templates::valueAt(row, column)) << address;
        }
        // As the application reads the copy back: every value written, those the areas cover too.
        const auto reread = excel_model::Workbook::open(copyPath);
        // Read back with the model, every written value is present across the block, including
        // those the merged areas cover.
        for (int row = 1; row <= c.rows; ++row)
            for (int column = 1; column <= c.columns; ++column)
                EXPECT_EQ(reread->worksheetAt(0).cell(row, column),
                          CellValue::fromNumber(merged_templates::valueAt(row, column)))
                    << row << "," << column;
    }
}

TEST_F(TabDepositTest, ACopyPathThatIsNoRegularFileOrIsReadOnlyIsRefusedAndLeftAsItWas) {
    // For each path the helper chooses, a save that is refused must still end cleanly, without
    // success, and with every reference released.
    refused_save_targets::expectEachSaveRefused(folder.file("nodes"), [this](const std::string& path) {
        const auto result = deposit(mx_host::cellMatrix(1, 1, {1.0}), path);
        expectCleanCall(result);
        EXPECT_FALSE(holdsSuccess(result));
        expectEveryReferenceReleased();
    });
}

// Inputs as the host reads them: a path that is no text is the empty text,
// which Excel can neither open nor save to; nanReplacement may be any array
// whose first element mxGetScalar reads, and anything else is refused only
// when the block is written, since only then is it read.
TEST_F(TabDepositTest, InputsAreReadAsTheHostReadsThem) {
    const char* badReplacement = "nanReplacement must be a numeric, logical or char array of at least one element.";
    struct Case {
        const char* name;
        std::function<void(std::vector<Array>&)> change;
        const char* box;  // the one box shown, or none
        bool success;
        // When empty, no copy is expected to exist.
        std::optional<double> a1;  // what the copy holds in A1, when one is written
    } cases[] = {
        {"numeric workbookPath", [](std::vector<Array>& in) { in[0] = mx_host::number(5); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"Workbooks.Open was given an empty file name.\".",
         false, {}},
        {"numeric copyPath", [](std::vector<Array>& in) { in[2] = mx_host::number(5); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"SaveCopyAs was given an empty file name.\".",
         false, {}},
        {"text nanReplacement", [](std::vector<Array>& in) { in[3] = mx_host::text("x"); }, nullptr, true, 120.0},
        {"logical nanReplacement", [](std::vector<Array>& in) { in[3] = Array(mxCreateLogicalScalar(true)); },
         nullptr, true, 1.0},
        {"empty nanReplacement", [](std::vector<Array>& in) { in[3] = Array(mxCreateDoubleMatrix(0, 0, mxREAL)); },
         badReplacement, false, {}},
        {"cell nanReplacement", [](std::vector<Array>& in) { in[3] = mx_host::cellMatrix(1, 1, {1.0}); },
         badReplacement, false, {}},
        // Data without rows writes no block and no copy: the replacement is never read.
        {"empty nanReplacement, empty data",
         [](std::vector<Array>& in) {
             // Data with no rows, so the empty replacement below never gets read.
             in[1] = Array(mxCreateCellMatrix(0, 0));
             in[3] = Array(mxCreateDoubleMatrix(0, 0, mxREAL));
         },
         nullptr, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        std::filesystem::remove(copyPath);
        win32_testing::MessageBoxRecorder boxes;
        // A1 of the block is NaN, so what the copy holds in A1 shows how nanReplacement was read.
        std::vector<Array> in = plugin_call::inputs(mx_host::text(templatePath), mx_host::cellMatrix(1, 1, {nan}),
                                                    mx_host::text(copyPath), mx_host::number(-99));
        c.change(in);
        const auto result = plugin_call::withInputs(in);
        expectCleanCall(result);
        EXPECT_EQ(holdsSuccess(result), c.success);
        if (!c.success) {
            EXPECT_EQ(result.output(0), nullptr);
        }
        ASSERT_EQ(boxes.boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
        }
        // A copy exists exactly in the cases that name a value for A1.
        ASSERT_EQ(std::filesystem::exists(copyPath), c.a1.has_value());
        if (c.a1) {
            EXPECT_EQ(workbook_files::read(copyPath)[0].cells.at("A1").number(), *c.a1);
        }
        expectEveryReferenceReleased();
    }
}

TEST_F(TabDepositTest, MemoryRunningOutGivesTheCatchAllReport) {
    // With allocations made to fail, the call ends in the catch-all report, yet it still produces
    // no output and releases every reference.
    ole_testing::FailAllocations failing(0);
    const auto result = deposit(mx_host::cellMatrix(1, 1, {1.0}), copyPath);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "General Exception caught.");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 Catch-All");
    EXPECT_EQ(result.output(0), nullptr);
    expectEveryReferenceReleased();
}

TEST_F(TabDepositTest, AMissingWorkbookIsReportedByExcel) {
    std::filesystem::remove(templatePath);
    const auto result = deposit(mx_host::cellMatrix(1, 1, {1.0}), copyPath);
    expectCleanCall(result);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
    // The report comes from Excel's Open refusal and names the missing file.
    EXPECT_NE(recorder.boxes()[0].text.find("template.xlsx"), std::string::npos) << recorder.boxes()[0].text;
    EXPECT_EQ(result.output(0), nullptr);
    EXPECT_FALSE(excelState().visible);
    expectEveryReferenceReleased();
}

TEST_F(TabDepositTest, TwoCallsShareNothing) {
    for (int call = 1; call <= 2; ++call) {
        const auto result = deposit(mx_host::cellMatrix(1, 1, {static_cast<double>(call)}), copyPath);
        EXPECT_TRUE(holdsSuccess(result));
    }
    // Each call starts its own application rather than reusing the one the first call left
    // visible.
    ASSERT_EQ(excel_testing::applicationCount(), 2u);
    // The first call left its Excel running and visible; the second made a new one.
    EXPECT_TRUE(excel_testing::application(0).visible);
    EXPECT_TRUE(excel_testing::application(1).visible);
    // The second application's workbook holds the second call's value.
    EXPECT_EQ(excel_testing::application(1).workbooks.at(0)->model->worksheetAt(0).cell(1, 1), CellValue::fromNumber(2));
    EXPECT_EQ(excel_testing::outstandingReferences(), 0u);
}

TEST_F(TabDepositTest, CellsAndColumnsBeyondTheClassicGridAreKept) {
    // KN is column 300; the clear of A1:IV65536 leaves KN1 and A70000 alone.
    workbook_files::write(templatePath, {"sheet=Data", "A1:s=old", "KN1:n=1", "A70000:s=far", "col:ZZ=20", "col:XFD=30",
                                         "sheet=Second", "KN1:n=2", "A70000:n=3"});
    ASSERT_TRUE(holdsSuccess(deposit(mx_host::cellMatrix(1, 2, {"new", 5.0}), copyPath)));
    const std::string report = workbook_files::runPython({R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
data, second = book["Data"], book["Second"]
print(data["A1"].value, data["KN1"].value, data["A70000"].value, second["KN1"].value, second["A70000"].value,
      data.column_dimensions["ZZ"].width, data.column_dimensions["XFD"].width)
)", copyPath});
    // Outside the clear, KN1 and A70000 on both sheets are unchanged, and so are the widths of ZZ
    // and XFD (20 and 30).
    EXPECT_EQ(report, "new 1 far 2 3 20.0 30.0\n");
}

TEST_F(TabDepositTest, TablesOnTheFirstSheetTakeTheirNewHeadersAsColumnNames) {
    // One table under the block, one beside it whose header row is only cleared.
    workbook_files::runPython({R"(
import sys, openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for row in [["Name", "Age", "City", "Note"], ["a", 1, "x", "n"], ["b", 2, "y", "m"]]:
    ws.append(row)
ws["F10"], ws["G10"], ws["F11"], ws["G11"] = "Key", "Value", "k", 3
ws.add_table(Table(displayName="People", ref="A1:D3"))
ws.add_table(Table(displayName="Far", ref="F10:G11"))
wb.save(sys.argv[1])
)", templatePath});
    // A number in a header becomes its text; a name taken already gets a number.
    const auto result = deposit(mx_host::cellMatrix(2, 3, {"Who", 5.0, "who", "Ann", 7.0, "Oslo"}), copyPath);
    // The 2x3 block overwrites A1:C2 of the People table, whose header row becomes Who, 5, who; D1
    // is inside the clear and is left empty.
    ASSERT_TRUE(holdsSuccess(result));
    const std::string report = workbook_files::runPython({R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for table in sorted(ws.tables.values(), key=lambda t: t.displayName):
    header = ws[table.ref][0]
    print(table.displayName, [c.name for c in table.tableColumns], [c.value for c in header])
)", copyPath});
    // Column names follow the new headers: 5 becomes "5", a second "who" becomes "who2" after
    // "Who", and the emptied D1 becomes "Column4". The cleared header of Far gives "Column1" and
    // "Column2".
    EXPECT_EQ(report,
              "Far ['Column1', 'Column2'] ['Column1', 'Column2']\n"
              "People ['Who', '5', 'who2', 'Column4'] ['Who', '5', 'who2', 'Column4']\n");
}

}  // namespace
