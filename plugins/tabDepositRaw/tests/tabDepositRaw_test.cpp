// tabDepositRaw against the spreadsheet application and real template files:
// what the copy holds for the cases that matter, what each failure leaves
// behind, and that the template is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "refusedSaveTargets.h"
#include "tabDepositRawInputs.h"
#include "win32/testing.h"
#include "workbookFiles.h"

namespace {

using mx_host::Array;
using workbook_files::Sheet;

// Old content wherever the writer may write or clear, so that both show.
std::vector<std::string> templateItems(int worksheets = 4) {
    std::vector<std::string> items = {
        "sheet=Input", "A1:s=Caption",   "B6:s=old",       "C6:s=old",       "D6:s=old",
        "B7:s=old",    "B8:s=old",       "B9:s=old",       "B10:s=old",      "B11:s=old",
        "D7:s=old",    "D8:s=old",       "D9:s=old",       "A14:s=old A14",  "B14:s=old B14",
        "C14:s=old C14", "D14:s=old D14", "A17:s=old A17", "B17:s=old B17", "C17:s=old C17",
        "D17:s=old D17", "A500:s=old A500", "B500:s=old B500", "A501:s=old A501", "B501:s=old B501",
    };
    const char* names[] = {"Data", "Old", "Extra"};
    for (int k = 1; k < worksheets; ++k) {
        items.push_back(std::string("sheet=") + names[k - 1]);
        items.push_back("A1:n=" + std::to_string(100 * k + 1));
        items.push_back("C3:n=" + std::to_string(100 * k + 33));
    }
    return items;
}

Array cell(mwSize rows, mwSize columns, std::initializer_list<mx_host::Element> rowByRow) {
    return mx_host::cellMatrix(rows, columns, rowByRow);
}

// A table of `rows` rows whose every cell names its column and row.
Array textTable(mwSize rows, mwSize columns, const char* prefix) {
    Array table(mxCreateCellMatrix(rows, columns));
    for (mwSize j = 0; j < columns; ++j)
        for (mwSize i = 0; i < rows; ++i)
            mxSetCell(table.get(), i + j * rows,
                      mx_host::text(prefix + std::to_string(j + 1) + "-" + std::to_string(i + 1)).release());
    return table;
}

class TabDepositRawTest : public testing::Test {
protected:
    void SetUp() override {
        excel_testing::reset();
        mx_host::resetTotals();
        makeTemplate(templateItems());
    }

    void makeTemplate(const std::vector<std::string>& items) {
        workbook_files::write(templatePath, items);
        templateBytes = workbook_files::bytes(templatePath);
    }

    // Ten valid inputs: a one-row table and small matrices.
    std::vector<Array> inputs() const {
        std::vector<Array> in;
        in.push_back(mx_host::text(templatePath));
        in.push_back(cell(1, 7, {"h0", "h1", "h2", "h3", "h4", "h5", "h6"}));
        in.push_back(cell(1, 3, {"a", "b", "d"}));
        in.push_back(cell(1, 1, {"b7"}));
        in.push_back(cell(1, 1, {"c"}));
        in.push_back(cell(1, 1, {"b10"}));
        in.push_back(cell(1, 1, {1.0}));
        in.push_back(cell(1, 1, {2.0}));
        in.push_back(cell(1, 1, {3.0}));
        in.push_back(mx_host::text(copyFile));
        return in;
    }

    mx_host::CallResult call(const std::vector<Array>& in) {
        mx_host::CallResult result = plugin_call::withInputs(in);
        EXPECT_EQ(workbook_files::bytes(templatePath), templateBytes) << "the template was written";
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, result.counts().textsFreed);
        EXPECT_EQ(excel_testing::outstandingReferences(), 0u);
        if (!excel_testing::releaseOrder().empty()) {
            EXPECT_EQ(excel_testing::releaseOrder().back().kind, "Application");
        }
        return result;
    }

    // A successful call, and the copy it wrote.
    std::vector<Sheet> written(const std::vector<Array>& in) {
        const mx_host::CallResult result = call(in);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        EXPECT_EQ(mx_host::describe(result.output(0)), "{'Success'}");
        EXPECT_EQ(excel_testing::applicationCount(), 1u);
        if (excel_testing::applicationCount() == 1) {
            EXPECT_TRUE(excel_testing::application(0).quit);
        }
        return workbook_files::read(copyFile);
    }

    // A call that fails with the frame's report: no "Success", no copy,
    // Excel not quit and the template still open in it, unsaved.
    void expectReport(const std::vector<Array>& in, const std::string& text) {
        const mx_host::CallResult result = call(in);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, text);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_FALSE(std::filesystem::exists(copyFile));
        ASSERT_EQ(excel_testing::applicationCount(), 1u);
        EXPECT_FALSE(excel_testing::application(0).quit);
        EXPECT_FALSE(excel_testing::application(0).visible);
        EXPECT_EQ(excel_testing::application(0).workbooks.size(), 1u);
    }

    workbook_files::TempFolder folder;
    const std::string templatePath = folder.file("template.xlsx");
    const std::string copyFile = folder.file("copy.xlsx");
    std::string templateBytes;
    win32_testing::MessageBoxRecorder boxes;
};

std::string textIn(const Sheet& sheet, const std::string& address) {
    const auto found = sheet.cells.find(address);
    if (found == sheet.cells.end()) return "<empty>";
    return found->second.kind == 's' ? found->second.value : std::string("<") + found->second.kind + " " + found->second.value + ">";
}

// ---- what the copy holds ----

struct HeaderCase {
    const char* name;
    std::function<void(std::vector<Array>&)> change;
    std::vector<std::pair<const char*, const char*>> cells;  // address, text ("<empty>" when blank)
};

TEST_F(TabDepositRawTest, HeaderEntriesAreClearedAndWrittenOnlyFromTexts) {
    const HeaderCase cases[] = {
        {"texts",
         [](std::vector<Array>& in) { in[headerTexts] = cell(1, 7, {"h0", "0", "h2", "h3", "h4", "h5", "h6"}); },
         {{"B6", "h0"}, {"C6", "h0"}, {"D6", "h0"}, {"B7", "b7"}, {"B9", "h2"}, {"B10", "b10"}, {"D7", "h3"},
          {"D8", "h4"}, {"D9", "h5"}, {"B8", "<n 0.0>"}}},
        {"numbers",
         [](std::vector<Array>& in) {
             in[headerTexts] = cell(1, 7, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0});
             in[cellB7Text] = cell(1, 1, {8.0});
             in[cellB10Text] = cell(1, 1, {true});
         },
         {{"B6", "<empty>"}, {"C6", "<empty>"}, {"D6", "<empty>"}, {"B7", "<empty>"}, {"B8", "<empty>"},
          {"B9", "<empty>"}, {"B10", "<empty>"}, {"D7", "<empty>"}, {"D8", "<empty>"}, {"D9", "<empty>"},
          {"B11", "<empty>"}}},
        {"empty char arrays",
         [](std::vector<Array>& in) {
             in[headerTexts] = cell(1, 7, {"", "", "", "", "", "", ""});
             in[cellB7Text] = cell(1, 1, {""});
             in[cellB10Text] = cell(1, 1, {""});
         },
         // B6:D6 receives the empty text, which leaves it blank too.
         {{"B6", "<empty>"}, {"C6", "<empty>"}, {"D6", "<empty>"}, {"B7", "<empty>"}, {"B8", "<empty>"},
          {"B10", "<empty>"}, {"D9", "<empty>"}, {"B11", "<empty>"}}},
        {"empty numeric arrays",
         [](std::vector<Array>& in) {
             in[headerTexts] = cell(1, 7, {mx_host::Element(), mx_host::Element(), mx_host::Element(),
                                           mx_host::Element(), mx_host::Element(), mx_host::Element(),
                                           mx_host::Element()});
             in[cellB7Text] = cell(1, 1, {mx_host::Element()});
         },
         {{"B6", "<empty>"}, {"B7", "<empty>"}, {"B8", "<empty>"}, {"D8", "<empty>"}, {"B11", "<empty>"}}},
        {"texts that read as numbers",
         [](std::vector<Array>& in) { in[headerTexts] = cell(1, 7, {"1", "3", "x", "y", "z", "w", "12.5"}); },
         {{"B6", "<n 1.0>"}, {"D6", "<n 1.0>"}, {"B8", "<n 3.0>"}, {"B11", "<n 12.5>"}}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Array> in = inputs();
        c.change(in);
        const std::vector<Sheet> copy = written(in);
        ASSERT_EQ(copy.size(), 4u);
        for (const auto& [address, text] : c.cells) EXPECT_EQ(textIn(copy[0], address), text) << address;
        std::filesystem::remove(copyFile);
        excel_testing::reset();
    }
}

struct TableCase {
    mwSize rows;
    std::vector<std::pair<std::string, std::string>> cells;
};

TEST_F(TabDepositRawTest, TableRowsAreWrittenAfterOnlyA14ToB500IsCleared) {
    const TableCase cases[] = {
        {0, {{"A14", "<empty>"}, {"B14", "<empty>"}, {"C14", "old C14"}, {"D14", "old D14"}, {"A501", "old A501"}}},
        {3,
         {{"A14", "t1-1"}, {"B16", "t2-3"}, {"D16", "t3-3"}, {"C14", "c1-1"}, {"C16", "c1-3"}, {"A17", "<empty>"},
          {"B17", "<empty>"}, {"C17", "old C17"}, {"D17", "old D17"}, {"A500", "<empty>"}, {"B501", "old B501"}}},
        {600,
         {{"A14", "t1-1"}, {"D17", "t3-4"}, {"A500", "t1-487"}, {"B501", "t2-488"}, {"D613", "t3-600"},
          {"C613", "c1-600"}, {"A614", "<empty>"}, {"C614", "<empty>"}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<Array> in = inputs();
        in[tableTexts] = textTable(c.rows, 3, "t");
        in[columnCTexts] = textTable(c.rows, 1, "c");
        const std::vector<Sheet> copy = written(in);
        ASSERT_EQ(copy.size(), 4u);
        for (const auto& [address, text] : c.cells) EXPECT_EQ(textIn(copy[0], address), text) << address;
        // One request per table cell, and the one clear of A14:B500.
        const auto ranges = excel_testing::journalOf("_Worksheet.Range", DISPATCH_PROPERTYGET);
        std::size_t tableRequests = 0;
        for (const auto& entry : ranges) {
            const std::string first = entry.arguments.at(0).text();
            const int row = first.size() > 1 ? std::atoi(first.c_str() + 1) : 0;
            if (row >= 14 && first == entry.arguments.at(1).text()) ++tableRequests;
        }
        EXPECT_EQ(tableRequests, 4 * c.rows);
        std::filesystem::remove(copyFile);
        excel_testing::reset();
    }
}

TEST_F(TabDepositRawTest, TableElementsThatAreNoTextsAreSkipped) {
    std::vector<Array> in = inputs();
    in[tableTexts] = cell(2, 3, {1.0, true, mx_host::Element(), "", "kept", cell(1, 1, {"x"}).release()});
    in[columnCTexts] = cell(2, 1, {2.0, "c2"});
    const std::vector<Sheet> copy = written(in);
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(textIn(copy[0], "A14"), "<empty>");
    EXPECT_EQ(textIn(copy[0], "B14"), "<empty>");
    EXPECT_EQ(textIn(copy[0], "D14"), "old D14");
    EXPECT_EQ(textIn(copy[0], "A15"), "<empty>");
    EXPECT_EQ(textIn(copy[0], "B15"), "kept");
    EXPECT_EQ(textIn(copy[0], "D15"), "<empty>");
    EXPECT_EQ(textIn(copy[0], "C14"), "old C14");
    EXPECT_EQ(textIn(copy[0], "C15"), "c2");
}

struct MatrixCase {
    const char* name;
    std::function<Array()> matrix;
    const char* rowNote;
    const char* columnNote;
    std::vector<std::pair<std::string, std::string>> cells;  // of the Data sheet
};

// A matrix whose element k holds the number k.
Array numbered(mwSize rows, mwSize columns) {
    Array m(mxCreateCellMatrix(rows, columns));
    for (mwIndex k = 0; k < rows * columns; ++k) mxSetCell(m.get(), k, mx_host::number(static_cast<double>(k)).release());
    return m;
}

TEST_F(TabDepositRawTest, NumericBlocksGoInOnePutWithTheirSizeNotes) {
    const MatrixCase cases[] = {
        // No rows: the sheet is not even requested; its template content stays.
        {"0 x 5", [] { return Array(mxCreateCellMatrix(0, 5)); }, "0.0", "5.0",
         {{"A1", "<n 101.0>"}, {"C3", "<n 133.0>"}}},
        {"2 x 27", [] { return numbered(2, 27); }, "2.0", "27.0",
         {{"A1", "<n 0.0>"}, {"A2", "<n 1.0>"}, {"AA2", "<n 53.0>"}, {"C3", "<n 133.0>"}}},
        // Three digits of a column count are all kept: 123 does not come back as 120.
        {"1 x 123", [] { return numbered(1, 123); }, "1.0", "123.0", {{"A1", "<n 0.0>"}, {"DS1", "<n 122.0>"}}},
        // An empty element is 0, a text its first character's code, and a
        // nested cell is 0 too: it has no first value to take.
        {"3 x 1", [] { return cell(3, 1, {1.5, mx_host::Element(), "B"}); }, "3.0", "1.0",
         {{"A1", "<n 1.5>"}, {"A2", "<n 0.0>"}, {"A3", "<n 66.0>"}, {"C3", "<n 133.0>"}}},
        {"cell element", [] { return cell(1, 2, {cell(1, 1, {4.0}).release(), 5.0}); }, "1.0", "2.0",
         {{"A1", "<n 0.0>"}, {"B1", "<n 5.0>"}}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Array> in = inputs();
        in[inputData] = c.matrix();
        const std::vector<Sheet> copy = written(in);
        ASSERT_EQ(copy.size(), 4u);
        EXPECT_EQ(textIn(copy[0], "G1"), std::string("<n ") + c.rowNote + ">");
        EXPECT_EQ(textIn(copy[0], "G2"), std::string("<n ") + c.columnNote + ">");
        for (const auto& [address, text] : c.cells) EXPECT_EQ(textIn(copy[1], address), text) << address;
        // The count texts are the runtime's form.
        const auto puts = excel_testing::journalOf("Range.Value", DISPATCH_PROPERTYPUT);
        bool countPut = false;
        for (const auto& entry : puts)
            if (entry.arguments.back().text() == std::string(c.rowNote, std::strlen(c.rowNote) - 1)) countPut = true;
        EXPECT_TRUE(countPut) << "no put of " << c.rowNote;
        // One array put per matrix with rows; sheets 3 and 4 have one row each.
        std::size_t arrayPuts = 0;
        for (const auto& entry : puts)
            if (entry.arguments.back().type() == (VT_ARRAY | VT_R8)) ++arrayPuts;
        EXPECT_EQ(arrayPuts, std::string(c.name) == "0 x 5" ? 2u : 3u);
        std::filesystem::remove(copyFile);
        excel_testing::reset();
    }
}

TEST_F(TabDepositRawTest, SharedFormulaCellsNeitherWrittenNorClearedKeepTheirFormulas) {
    // Filled down on sheet 2, the block written over its first two cells; and from A14 of sheet 1
    // down past the clear of A14:B500.
    std::vector<std::string> items = templateItems();
    items.insert(std::find(items.begin(), items.end(), "sheet=Data"), "shared:A14:A503=C14*2");
    items.insert(std::find(items.begin(), items.end(), "sheet=Old"), "shared:A1:A10=B1*2");
    makeTemplate(items);
    std::vector<Array> in = inputs();
    in[inputData] = cell(2, 1, {5.0, 6.0});
    const std::vector<Sheet> copy = written(in);
    ASSERT_EQ(copy.size(), 4u);
    const std::pair<const char*, const char*> data[] = {{"A1", "<n 5.0>"},     {"A2", "<n 6.0>"},
                                                        {"A3", "<f =B3*2>"},   {"A10", "<f =B10*2>"},
                                                        {"A11", "<empty>"}};
    for (const auto& [address, text] : data) EXPECT_EQ(textIn(copy[1], address), text) << address;
    const std::pair<const char*, const char*> input[] = {{"A14", "a"},          {"A15", "<empty>"},
                                                         {"A500", "<empty>"},   {"A501", "<f =C501*2>"},
                                                         {"A503", "<f =C503*2>"}};
    for (const auto& [address, text] : input) EXPECT_EQ(textIn(copy[0], address), text) << address;
}

TEST_F(TabDepositRawTest, PartOfAnArrayFormulaOrOfAMergedAreaIsNeverChanged) {
    struct Case {
        const char* name;
        std::vector<std::string> items;  // added to sheet 1 or, after "sheet=Data", to sheet 2
        const char* report;              // null: covered whole, written
    } cases[] = {
        {"array partly under the block", {"sheet=Data", "array:B1:B3=C1:C3*2"}, "You can't change part of an array."},
        {"merged area partly under the clear", {"merge=B500:C501"}, "Cannot change part of a merged cell."},
        {"array under the block whole", {"sheet=Data", "array:B1:B1=C1*2"}, nullptr},
        {"merged area under the clear whole", {"merge=A20:B21"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        std::filesystem::remove(copyFile);
        win32_testing::MessageBoxRecorder caseBoxes;
        std::vector<std::string> items = templateItems();
        const char* before = "sheet=Data";
        for (const std::string& item : c.items) {
            if (item == "sheet=Data")
                before = "sheet=Old";
            else
                items.insert(std::find(items.begin(), items.end(), before), item);
        }
        makeTemplate(items);
        std::vector<Array> in = inputs();
        in[inputData] = cell(1, 2, {5.0, 6.0});
        const mx_host::CallResult result = call(in);
        if (c.report) {
            ASSERT_EQ(caseBoxes.boxes().size(), 1u);
            EXPECT_EQ(caseBoxes.boxes()[0].text,
                      std::string("COleDispatchException. SCODE: 800a03ec, Description: \"") + c.report + "\".");
            EXPECT_EQ(result.output(0), nullptr);
            EXPECT_FALSE(std::filesystem::exists(copyFile));
        } else {
            EXPECT_TRUE(caseBoxes.boxes().empty());
            const std::vector<Sheet> copy = workbook_files::read(copyFile);
            EXPECT_EQ(textIn(copy[1], "A1"), "<n 5.0>");
            EXPECT_EQ(textIn(copy[1], "B1"), "<n 6.0>");
        }
    }
}

// ---- failures ----

// The last steps: the template marked saved, the copy written, then
// "Success" for MATLAB, then Excel quit.
TEST_F(TabDepositRawTest, SuccessIsStoredOnlyOnceTheCopyIsWritten) {
    const std::vector<Sheet> copy = written(inputs());
    ASSERT_EQ(copy.size(), 4u);
    std::vector<std::string> last;
    for (const auto& entry : excel_testing::journal()) last.push_back(entry.member);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
              (std::vector<std::string>{"_Workbook.Saved", "_Workbook.SaveCopyAs", "_Application.Quit"}));
    EXPECT_EQ(excel_testing::journalOf("_Application.Visible", DISPATCH_PROPERTYPUT).size(), 0u);
}

TEST_F(TabDepositRawTest, ACopyThatCannotBeWrittenIsNoSuccess) {
    std::vector<Array> in = inputs();
    const std::string missingFolderCopy = folder.file("missing/copy.xlsx");
    in[copyPath] = mx_host::text(missingFolderCopy);
    const mx_host::CallResult result = call(in);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
    EXPECT_EQ(boxes.boxes()[0].text.rfind("COleDispatchException. SCODE: 800a03ec, Description: \"", 0), 0u)
        << boxes.boxes()[0].text;
    EXPECT_EQ(result.output(0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1)
        << "only the template is left";
    ASSERT_EQ(excel_testing::applicationCount(), 1u);
    EXPECT_FALSE(excel_testing::application(0).quit);
}

TEST_F(TabDepositRawTest, ACopyPathThatIsNoRegularFileOrIsReadOnlyIsRefusedAndLeftAsItWas) {
    refused_save_targets::expectEachSaveRefused(folder.file("nodes"), [this](const std::string& path) {
        std::vector<Array> in = inputs();
        in[copyPath] = mx_host::text(path);
        EXPECT_EQ(call(in).output(0), nullptr);
    });
}

// A path that is no text is the empty text, which Excel can neither open nor
// save to: the frame's report, no "Success", no copy.
TEST_F(TabDepositRawTest, PathsThatAreNoTextsEndInExcelsRefusal) {
    const struct {
        Input input;
        const char* text;
    } cases[] = {
        {workbookPath, "COleDispatchException. SCODE: 800a03ec, Description: \"Workbooks.Open was given an empty file "
                       "name.\"."},
        {copyPath, "COleDispatchException. SCODE: 800a03ec, Description: \"SaveCopyAs was given an empty file name.\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder caseBoxes;
        std::vector<Array> in = inputs();
        in[c.input] = mx_host::number(5);
        const mx_host::CallResult result = call(in);
        ASSERT_EQ(caseBoxes.boxes().size(), 1u);
        EXPECT_EQ(caseBoxes.boxes()[0].text, c.text);
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_FALSE(std::filesystem::exists(copyFile));
        EXPECT_FALSE(excel_testing::application(0).quit);
    }
}

TEST_F(TabDepositRawTest, AFailedSaveLeavesTheStatusUnassigned) {
    struct Case {
        DISPID dispid;
        WORD kind;
        const char* member;
    } cases[] = {{0x12A, DISPATCH_PROPERTYPUT, "Saved"}, {0xAF, DISPATCH_METHOD, "SaveCopyAs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder caseBoxes;
        excel_testing::failCall(c.dispid, c.kind, 1, E_FAIL);
        const mx_host::CallResult result = call(inputs());
        ASSERT_EQ(caseBoxes.boxes().size(), 1u);
        EXPECT_EQ(caseBoxes.boxes()[0].text, "COleException. SCODE: 80004005.");
        EXPECT_EQ(caseBoxes.boxes()[0].caption, "KZV Quorvel 5.0 COleException");
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_FALSE(std::filesystem::exists(copyFile));
        EXPECT_FALSE(excel_testing::application(0).quit);
    }
}

TEST_F(TabDepositRawTest, AFailedQuitStillLeavesSuccessAndTheCopy) {
    excel_testing::raiseOnCall(0x12E, DISPATCH_METHOD, 1, excel_testing::kExcelErrorCode, 0, "Quit refused");
    const mx_host::CallResult result = call(inputs());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "COleDispatchException. SCODE: 800a03ec, Description: \"Quit refused\".");
    EXPECT_EQ(mx_host::describe(result.output(0)), "{'Success'}");
    EXPECT_TRUE(std::filesystem::exists(copyFile));
}

TEST_F(TabDepositRawTest, AWorkbookWithTooFewSheetsEndsInTheReport) {
    makeTemplate(templateItems(3));
    const mx_host::CallResult result = call(inputs());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 COleException");
    EXPECT_EQ(boxes.boxes()[0].text, "COleException. SCODE: 8002000b.");
    EXPECT_EQ(result.output(0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(copyFile));
    // Excel is left with the template open, unsaved, not quit.
    ASSERT_EQ(excel_testing::applicationCount(), 1u);
    EXPECT_FALSE(excel_testing::application(0).quit);
    ASSERT_EQ(excel_testing::application(0).workbooks.size(), 1u);
    EXPECT_FALSE(excel_testing::application(0).workbooks[0]->saved);
}

TEST_F(TabDepositRawTest, ABlockWithoutColumnLettersIsRefusedBeforeItsSheetIsTouched) {
    struct Case {
        mwSize columns;
        const char* text;
    } cases[] = {
        {0, "COleDispatchException. SCODE: 8002000b, Description: \"Worksheet 2: a block of 0 columns has no "
            "address; blocks have 1 to 702 columns.\"."},
        {703, "COleDispatchException. SCODE: 8002000b, Description: \"Worksheet 2: a block of 703 columns has no "
              "address; blocks have 1 to 702 columns.\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder caseBoxes;
        std::vector<Array> in = inputs();
        Array matrix(mxCreateCellMatrix(2, c.columns));
        for (mwIndex k = 0; k < 2 * c.columns; ++k) mxSetCell(matrix.get(), k, mx_host::number(1.0).release());
        in[inputData] = std::move(matrix);
        const mx_host::CallResult result = call(in);
        ASSERT_EQ(caseBoxes.boxes().size(), 1u);
        EXPECT_EQ(caseBoxes.boxes()[0].text, c.text);
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_FALSE(std::filesystem::exists(copyFile));
        EXPECT_EQ(excel_testing::journalOf("Sheets.Item", DISPATCH_PROPERTYGET).size(), 1u);
    }
}

}  // namespace
