// tabProof against the spreadsheet application and real workbook files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mergedTemplates.h"
#include "ole/testing.h"
#include "pluginExcelTest.h"

namespace {

using excel_model::CellValue;
using mx_host::Array;
using mx_host::Element;

const double nan = std::numeric_limits<double>::quiet_NaN();

// A rows x columns cell of the numbers 1, 2, ... in column-major order.
Array numbers(mwSize rows, mwSize columns) {
    Array data(mxCreateCellMatrix(rows, columns));
    for (mwIndex k = 0; k < rows * columns; ++k) mxSetCell(data.get(), k, mxCreateDoubleScalar(k + 1.0));
    return data;
}

class TabProofTest : public PluginExcelTest {
protected:
    mx_host::CallResult proof(Array data, double printMode, double nanReplacement = -1) {
        return plugin_call::withInputs(plugin_call::inputs(mx_host::text(templatePath), std::move(data),
                                                           mx_host::number(printMode), mx_host::number(nanReplacement)));
    }

    std::vector<std::string> openingTrace() const {
        return {"_Application.Visible=false", "_Application.Workbooks()",
                "Workbooks.Open(\"" + templatePath + "\",-,-,-,-,-,-,-,-,-,-,-,-)", "_Workbook.Sheets()"};
    }

    // The work on the data sheet for a block ending at `last`.
    static std::vector<std::string> writingTrace(int sheet, const std::string& last, bool widths) {
        std::vector<std::string> lines = {"Sheets.Item(short " + std::to_string(sheet) + ")",
                                          "_Worksheet.Range(\"A1\",\"IV65536\")",
                                          "Range.ClearContents()",
                                          "_Worksheet.Range(\"A1\",\"" + last + "\")",
                                          "Range.Value=array 2x3 from 0",
                                          "_Worksheet.Range(\"B1\",\"" + last + "\")",
                                          "Range.EntireColumn()",
                                          "Range.NumberFormat=\"0.000\""};
        if (widths) {
            for (const std::string& line : {"_Worksheet.Range(\"A1\",\"" + last + "\")", std::string("Range.EntireColumn()"),
                                            std::string("Range.ColumnWidth=double 13")})
                lines.push_back(line);
        }
        return lines;
    }
};

const std::vector<std::string> printing = {"_Workbook.PrintOut(-,-,-,-,-,-,-)"};
const std::vector<std::string> previewing = {"_Application.Visible=true", "_Workbook.PrintPreview(short 0)",
                                             "_Application.Visible=false"};

struct ModeCase {
    double printMode;
    int dataSheet;
    bool widths;
    std::vector<std::string> action;
};

TEST_F(TabProofTest, PrintModesChooseTheSheetTheWidthsAndTheOutputAction) {
    const ModeCase cases[] = {
        {0, 1, true, printing},      {0.9, 1, true, printing},  {-0.5, 1, true, printing}, {1, 1, true, previewing},
        {1.7, 1, true, previewing},  {2.3, 2, false, printing}, {2, 2, false, printing},   {3, 1, true, {}},
        {-1, 1, true, {}},           {nan, 1, true, {}},        {1e12, 1, true, {}},
    };
    std::size_t jobs = 0;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.printMode);
        excel_testing::reset();
        const auto result = proof(mx_host::cellMatrix(2, 3, {1.0, "a", Element(), nan, 2.5, "b"}), c.printMode, -7);
        // PrintOut hands exactly one job to the default printer; nothing else prints.
        if (c.action == printing) ++jobs;
        EXPECT_EQ(printer->jobs().size(), jobs);
        expectCleanCall(result);
        EXPECT_TRUE(holdsSuccess(result));
        EXPECT_TRUE(recorder.boxes().empty());

        std::vector<std::string> expected = openingTrace();
        for (const std::string& line : writingTrace(c.dataSheet, "C2", c.widths)) expected.push_back(line);
        for (const std::string& line : c.action) expected.push_back(line);
        expected.push_back("_Workbook.Saved=true");
        expected.push_back("_Application.Quit()");
        EXPECT_EQ(excel_trace::lines(), expected);

        // Excel quit, hidden at the end; every reference released, the application's last.
        EXPECT_TRUE(excelState().quit);
        EXPECT_FALSE(excelState().visible);
        expectEveryReferenceReleased();
        EXPECT_EQ(workbook_files::bytes(templatePath), templateBytes);
    }
}

TEST_F(TabProofTest, TheDataSheetGetsTheBlockAndItsFormatsWhileTheOtherStaysAsItWas) {
    struct {
        double mode;
        std::size_t sheet;
        std::size_t other;
    } cases[] = {{0, 0, 1}, {2, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        excel_testing::reset();
        // The workbook stays open until Quit: look at it just before.
        excel_testing::failCall(0x12E, DISPATCH_METHOD, 1, E_FAIL);
        win32_testing::MessageBoxRecorder boxes;
        const auto result = proof(mx_host::cellMatrix(2, 3, {1.0, "a", Element(), nan, 2.5, "b"}), c.mode, -7);
        expectCleanCall(result);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(result.output(0), nullptr);  // Quit failed: the status was not yet handed over
        EXPECT_TRUE(excelState().workbooks.at(0)->saved);

        const excel_model::Worksheet& sheet = openSheet(c.sheet);
        EXPECT_EQ(sheet.cell(1, 1), CellValue::fromNumber(1));
        EXPECT_EQ(sheet.cell(1, 2), CellValue::fromText("a"));
        EXPECT_EQ(sheet.cell(1, 3), CellValue::empty());
        EXPECT_EQ(sheet.cell(2, 1), CellValue::fromNumber(-7));
        EXPECT_EQ(sheet.cell(2, 2), CellValue::fromNumber(2.5));
        EXPECT_EQ(sheet.cell(2, 3), CellValue::fromText("b"));
        EXPECT_EQ(sheet.cell(20, 10), CellValue::empty());  // the whole sheet was cleared
        EXPECT_EQ(sheet.numberFormat(1, 1), "General");
        EXPECT_EQ(sheet.numberFormat(100, 2), "0.000");
        EXPECT_EQ(sheet.numberFormat(1, 3), "0.000");
        EXPECT_EQ(sheet.numberFormat(1, 4), "General");
        // Mode 2 sets no widths: the second sheet keeps the standard ones.
        const double width = c.mode == 2 ? excel_model::Worksheet::kStandardWidth : 13.0;
        EXPECT_EQ(sheet.columnWidth(1), width);
        EXPECT_EQ(sheet.columnWidth(3), width);
        EXPECT_EQ(sheet.columnWidth(4), excel_model::Worksheet::kStandardWidth);

        const excel_model::Worksheet& other = openSheet(c.other);
        EXPECT_EQ(other.numberFormat(1, 2), "General");
        if (c.other == 0) {
            EXPECT_EQ(other.cell(20, 10), CellValue::fromText("old far"));
        } else {
            EXPECT_EQ(other.cell(3, 3), CellValue::fromNumber(3.5));
        }
    }
}

struct ColumnCase {
    mwSize columns;
    const char* last;
    int formattedTo;  // last column with "0.000"
    int widenedTo;    // last column with width 13
};

TEST_F(TabProofTest, ColumnsFromOneToZZAreFormattedUpToTheBlocksLastColumn) {
    // One column: "B1" to "A2" is the rectangle over A and B, so both get the format; the width goes to A.
    // Beyond IV the grid goes on: the plug-in names columns up to ZZ.
    const ColumnCase cases[] = {{1, "A2", 2, 1},           {26, "Z2", 26, 26},     {27, "AA2", 27, 27},
                                {256, "IV2", 256, 256}, {257, "IW2", 257, 257}, {702, "ZZ2", 702, 702}};
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.columns);
        excel_testing::reset();
        excel_testing::failCall(0x12E, DISPATCH_METHOD, 1, E_FAIL);  // keep the workbook open to look at
        win32_testing::MessageBoxRecorder boxes;
        const auto result = proof(numbers(2, c.columns), 3);
        expectCleanCall(result);
        const std::vector<std::string> trace = excel_trace::lines();
        EXPECT_NE(std::find(trace.begin(), trace.end(), std::string("_Worksheet.Range(\"B1\",\"") + c.last + "\")"),
                  trace.end());
        const excel_model::Worksheet& sheet = openSheet(0);
        const int columns = static_cast<int>(c.columns);
        EXPECT_EQ(sheet.cell(2, columns), CellValue::fromNumber(2.0 * columns));
        EXPECT_EQ(sheet.numberFormat(1, 1), columns == 1 ? "0.000" : "General");
        EXPECT_EQ(sheet.numberFormat(1, c.formattedTo), "0.000");
        EXPECT_EQ(sheet.columnWidth(c.widenedTo), 13.0);
        EXPECT_EQ(sheet.numberFormat(1, c.formattedTo + 1), "General");
        EXPECT_EQ(sheet.columnWidth(c.widenedTo + 1), excel_model::Worksheet::kStandardWidth);
    }
}

TEST_F(TabProofTest, BlocksBeyondColumnZZAreRefusedByExcelAfterTheClear) {
    // The plug-in has no name for a column beyond ZZ: the address it asks for is a row number alone.
    for (mwSize columns : {mwSize{703}, mwSize{16384}}) {
        SCOPED_TRACE(columns);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder boxes;
        const auto result = proof(numbers(1, columns), 0);
        expectCleanCall(result);
        EXPECT_EQ(result.output(0), nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
        const std::vector<std::string> trace = excel_trace::lines();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Range.ClearContents()"), trace.end());
        EXPECT_EQ(trace.back().rfind("_Worksheet.Range(\"A1\",", 0), 0u) << trace.back();
        EXPECT_EQ(openSheet(0).cell(20, 10), CellValue::empty());
        EXPECT_FALSE(excelState().quit);
        expectEveryReferenceReleased();
    }
}

TEST_F(TabProofTest, ABlockOverMergedTitlesIsWrittenAndPrintedAndTheMergesStay) {
    for (const merged_templates::Case& c : merged_templates::cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder boxes;
        workbook_files::write(templatePath, merged_templates::templateItems(c));
        const std::size_t jobsBefore = printer->jobs().size();
        const auto result = proof(merged_templates::block(c), 0);
        expectCleanCall(result);
        expectEveryReferenceReleased();
        if (!c.cleared) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, merged_templates::refusal);
            EXPECT_FALSE(holdsSuccess(result));
            EXPECT_EQ(printer->jobs().size(), jobsBefore);
            continue;
        }
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(holdsSuccess(result));
        ASSERT_EQ(printer->jobs().size(), jobsBefore + 1);
        // The page shows the values that the areas do not cover (in whatever number format).
        std::vector<double> printed;
        for (const auto& page : printer->jobs().back().pages)
            for (const auto& drawing : page.drawings)
                if (drawing.kind == printing::Drawing::Kind::Text) printed.push_back(std::atof(drawing.text.c_str()));
        for (const auto& [row, column] : c.shown) {
            const double value = merged_templates::valueAt(row, column);
            EXPECT_NE(std::find(printed.begin(), printed.end(), value), printed.end()) << value;
        }
    }
}

TEST_F(TabProofTest, EmptyDataEndsTheCallOnceTheWorkbookIsOpen) {
    for (auto size : {std::pair<mwSize, mwSize>{0, 3}, {3, 0}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        excel_testing::reset();
        Array data(mxCreateCellMatrix(size.first, size.second));
        for (mwIndex k = 0; k < size.first * size.second; ++k) mxSetCell(data.get(), k, mxCreateDoubleScalar(1));
        const auto result = proof(std::move(data), 0);
        expectCleanCall(result);
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(recorder.boxes().empty());
        EXPECT_EQ(excel_trace::lines(), openingTrace());
        EXPECT_FALSE(excelState().quit);
        EXPECT_FALSE(excelState().visible);
        EXPECT_EQ(openSheet(0).cell(20, 10), CellValue::fromText("old far"));
        expectEveryReferenceReleased();
    }
}

// Inputs as the host reads them: a workbookPath that is no text is the empty
// text, which Excel cannot open; printMode and nanReplacement may be any array
// whose first element mxGetScalar reads, and anything else is refused only
// where it is read.
struct InputCase {
    const char* name;
    std::function<void(std::vector<Array>&)> change;
    const char* box;  // the one box shown, or none
    const char* caption;
    bool success;
    std::size_t printed;
};

TEST_F(TabProofTest, InputsAreReadAsTheHostReadsThem) {
    const char* wrongInput = "KZV Borathe 2.0 Wrong Input";
    const char* badMode = "printMode must be a numeric, logical or char array of at least one element.";
    const char* badReplacement = "nanReplacement must be a numeric, logical or char array of at least one element.";
    auto empty = [] { return Array(mxCreateDoubleMatrix(0, 0, mxREAL)); };
    const InputCase cases[] = {
        {"numeric workbookPath", [](std::vector<Array>& in) { in[0] = mx_host::number(5); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"Workbooks.Open was given an empty file name.\".",
         "KZV Quorvel 5.0 COleDispatchException", false, 0},
        // '3' reads as 51, a mode without output action.
        {"text printMode", [](std::vector<Array>& in) { in[2] = mx_host::text("3"); }, nullptr, nullptr, true, 0},
        // [0 0] reads as 0: print.
        {"row printMode", [](std::vector<Array>& in) { in[2] = Array(mxCreateDoubleMatrix(1, 2, mxREAL)); },
         nullptr, nullptr, true, 1},
        {"empty printMode", [&](std::vector<Array>& in) { in[2] = empty(); }, badMode, wrongInput, false, 0},
        {"cell printMode", [](std::vector<Array>& in) { in[2] = mx_host::cellMatrix(1, 1, {3.0}); }, badMode,
         wrongInput, false, 0},
        {"struct printMode", [](std::vector<Array>& in) { in[2] = Array(mxCreateStructMatrix(1, 1, 0, nullptr)); },
         badMode, wrongInput, false, 0},
        {"empty nanReplacement", [&](std::vector<Array>& in) { in[3] = empty(); }, badReplacement, wrongInput, false,
         0},
        // Empty data ends the call before the replacement is read.
        {"empty nanReplacement, empty data",
         [&](std::vector<Array>& in) {
             in[1] = Array(mxCreateCellMatrix(0, 0));
             in[3] = empty();
         },
         nullptr, nullptr, false, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        const std::size_t jobsBefore = printer->jobs().size();
        win32_testing::MessageBoxRecorder boxes;
        std::vector<Array> in = plugin_call::inputs(mx_host::text(templatePath), mx_host::cellMatrix(1, 1, {nan}),
                                                    mx_host::number(3), mx_host::number(-7));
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
            EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
            EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        }
        EXPECT_EQ(printer->jobs().size() - jobsBefore, c.printed);
        EXPECT_EQ(excelState().quit, c.success);
        expectEveryReferenceReleased();
    }
}

TEST_F(TabProofTest, AReplacementOfAnyReadableClassReplacesNaN) {
    const std::pair<const char*, std::function<Array()>> cases[] = {
        {"text", [] { return mx_host::text("a"); }},  // its first character's code, 97
        {"logical", [] { return Array(mxCreateLogicalScalar(true)); }},
        {"row", [] {
             Array row(mxCreateDoubleMatrix(1, 2, mxREAL));
             mxGetPr(row.get())[0] = 97;
             return row;
         }},
    };
    for (const auto& [name, replacement] : cases) {
        SCOPED_TRACE(name);
        excel_testing::reset();
        // The workbook stays open until Quit: look at it just before.
        excel_testing::failCall(0x12E, DISPATCH_METHOD, 1, E_FAIL);
        win32_testing::MessageBoxRecorder boxes;
        plugin_call::withInputs(plugin_call::inputs(mx_host::text(templatePath), mx_host::cellMatrix(1, 1, {nan}),
                                                    mx_host::number(3), replacement()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(openSheet(0).cell(1, 1), CellValue::fromNumber(std::string(name) == "logical" ? 1.0 : 97.0));
    }
}

TEST_F(TabProofTest, RowLimitIs65536AndTheBoxComesAfterTheClear) {
    {
        const auto result = proof(numbers(65536, 1), 3);
        expectCleanCall(result);
        EXPECT_TRUE(holdsSuccess(result));
        EXPECT_TRUE(recorder.boxes().empty());
        const std::vector<std::string> trace = excel_trace::lines();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Range.Value=array 65536x1 from 0"), trace.end());
    }
    excel_testing::reset();
    const auto result = proof(numbers(65537, 1), 0);
    expectCleanCall(result);
    EXPECT_EQ(result.output(0), nullptr);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].owner, nullptr);
    EXPECT_EQ(recorder.boxes()[0].text, "Too many rows (max. allowed: 65536)");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Borathe 2.0 Exceeds Maximum");
    EXPECT_EQ(recorder.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
    std::vector<std::string> expected = openingTrace();
    expected.push_back("Sheets.Item(short 1)");
    expected.push_back("_Worksheet.Range(\"A1\",\"IV65536\")");
    expected.push_back("Range.ClearContents()");
    EXPECT_EQ(excel_trace::lines(), expected);
    EXPECT_EQ(openSheet(0).cell(20, 10), CellValue::empty());
    EXPECT_FALSE(excelState().quit);
    EXPECT_FALSE(excelState().workbooks.at(0)->saved);
    expectEveryReferenceReleased();
}

TEST_F(TabProofTest, AFailureDuringThePreviewLeavesExcelVisible) {
    excel_testing::raiseOnCall(0x119, DISPATCH_METHOD, 1, 0x800A03EC, 1004, "Preview failed.");
    const auto result = proof(numbers(2, 3), 1);
    expectCleanCall(result);
    EXPECT_EQ(result.output(0), nullptr);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "COleDispatchException. SCODE: 800a03ec, Description: \"Preview failed.\".");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
    EXPECT_TRUE(excelState().visible);
    EXPECT_FALSE(excelState().quit);
    expectEveryReferenceReleased();
}

TEST_F(TabProofTest, AFailedPrintIsReportedAndNothingIsSavedOrQuit) {
    excel_testing::failCall(0x389, DISPATCH_METHOD, 1, DISP_E_TYPEMISMATCH);
    const auto result = proof(numbers(2, 3), 0);
    expectCleanCall(result);
    EXPECT_EQ(result.output(0), nullptr);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "COleException. SCODE: 80020005.");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 COleException");
    EXPECT_FALSE(excelState().workbooks.at(0)->saved);
    EXPECT_FALSE(excelState().quit);
    expectEveryReferenceReleased();
}

TEST_F(TabProofTest, MemoryRunningOutGivesTheCatchAllReport) {
    ole_testing::FailAllocations failing(0);
    const auto result = proof(numbers(2, 3), 0);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "General Exception caught.");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel 5.0 Catch-All");
    EXPECT_EQ(result.output(0), nullptr);
    EXPECT_FALSE(excelState().quit);
    expectEveryReferenceReleased();
}

}  // namespace
