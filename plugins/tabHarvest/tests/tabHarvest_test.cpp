// tabHarvest against the spreadsheet application and real workbook files:
// the outputs for the cases that matter, the slots each failure leaves
// filled, and that nothing is ever written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "win32/testing.h"
#include "workbookFiles.h"

namespace {

using mx_host::Array;

// Sheet 1 of the layout with a little of everything, then two numeric sheets.
std::vector<std::string> layoutItems(const std::vector<std::string>& sizeNotes = {"G1:n=2", "G2:n=2", "G3:n=1",
                                                                                  "G4:n=3"}) {
    std::vector<std::string> items = {"sheet=Input", "B6:s=Title",  "C6:s=not read", "B7:s=Operator",
                                      "B8:n=12.5",   "B9:s=Site",   "B10:s=Remark",  "D7:s=kg",
                                      "D8:s=B-12",   "D9:s=Lab",    "B11:n=4",       "A14:s=first A",
                                      "B15:s=B15",   "D16:s=D16",   "C14:s=first C", "A513:s=last A",
                                      "C513:s=last C", "A514:s=below", "C514:s=below", "D514:s=below"};
    items.insert(items.end(), sizeNotes.begin(), sizeNotes.end());
    const std::vector<std::string> numeric = {"sheet=Data", "A1:n=1",  "B1:n=2",  "A2:n=3",  "C3:n=99",
                                              "sheet=Old",  "A1:n=10", "C1:n=30", "A2:n=77"};
    items.insert(items.end(), numeric.begin(), numeric.end());
    return items;
}

std::string textAt(const mxArray* cell, mwIndex k) {
    const mxArray* element = mxGetCell(cell, k);
    return element != nullptr && mxIsChar(element) ? mx_host::textOf(element) : "<not a text>";
}

double numberAt(const mxArray* cell, mwIndex k) {
    const mxArray* element = mxGetCell(cell, k);
    if (element == nullptr || !mxIsDouble(element) || mxGetNumberOfElements(element) != 1) return -12345.0;
    return *mxGetPr(element);
}

class TabHarvestTest : public testing::Test {
protected:
    void SetUp() override {
        excel_testing::reset();
        mx_host::resetTotals();
    }

    void makeWorkbook(const std::vector<std::string>& items) {
        workbook_files::write(path, items);
        bytes = workbook_files::bytes(path);
    }

    // Calls tabHarvest on the workbook, or on the path given; checks what must
    // hold on every path.
    mx_host::CallResult call(int nlhs = 7, Array workbookPath = Array()) {
        std::vector<Array> in;
        in.push_back(workbookPath ? std::move(workbookPath) : mx_host::text(path));
        mx_host::CallResult result = plugin_call::withInputs(in, nlhs);
        EXPECT_EQ(workbook_files::bytes(path), bytes) << "the workbook was written";
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, result.counts().textsFreed);
        EXPECT_EQ(result.counts().arraysReclaimed, 0u) << "an array was left behind";
        // Only reads: nothing put, cleared, marked or saved, never quit or shown.
        for (const auto& entry : excel_testing::journal()) {
            EXPECT_NE(entry.flags, DISPATCH_PROPERTYPUT) << entry.member;
            EXPECT_NE(entry.member, "Range.ClearContents");
            EXPECT_NE(entry.member, "_Workbook.SaveCopyAs");
            EXPECT_NE(entry.member, "_Application.Quit");
        }
        EXPECT_EQ(excel_testing::outstandingReferences(), 0u);
        if (!excel_testing::releaseOrder().empty()) {
            EXPECT_EQ(excel_testing::releaseOrder().back().kind, "Application");
        }
        return result;
    }

    // A call that reads everything and closes the workbooks.
    mx_host::CallResult read(int nlhs = 7) {
        mx_host::CallResult result = call(nlhs);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        EXPECT_EQ(excel_testing::applicationCount(), 1u);
        if (excel_testing::applicationCount() == 1) {
            EXPECT_TRUE(excel_testing::application(0).workbooks.empty());
            EXPECT_FALSE(excel_testing::application(0).quit);
        }
        return result;
    }

    workbook_files::TempFolder folder;
    const std::string path = folder.file("input.xlsx");
    std::string bytes;
    win32_testing::MessageBoxRecorder boxes;
};

TEST_F(TabHarvestTest, ReadsHeaderCellsListsAndBlocks) {
    makeWorkbook(layoutItems());
    const mx_host::CallResult result = read();

    const mxArray* fixedFields = result.output(0);
    ASSERT_NE(fixedFields, nullptr);
    EXPECT_EQ(mxGetM(fixedFields), 1u);
    EXPECT_EQ(mxGetN(fixedFields), 7u);
    EXPECT_EQ(textAt(fixedFields, 0), "Title");
    EXPECT_EQ(numberAt(fixedFields, 1), 12.5);
    EXPECT_EQ(textAt(fixedFields, 2), "Site");
    EXPECT_EQ(textAt(fixedFields, 3), "kg");
    EXPECT_EQ(textAt(fixedFields, 4), "B-12");
    EXPECT_EQ(textAt(fixedFields, 5), "Lab");
    EXPECT_EQ(numberAt(fixedFields, 6), 4.0);
    EXPECT_EQ(textAt(result.output(2), 0), "Operator");
    EXPECT_EQ(textAt(result.output(4), 0), "Remark");

    // The whole window, empty rows as empty texts; nothing below row 513.
    const mxArray* abd = result.output(1);
    ASSERT_EQ(mxGetM(abd), 500u);
    ASSERT_EQ(mxGetN(abd), 3u);
    EXPECT_EQ(textAt(abd, 0), "first A");
    EXPECT_EQ(textAt(abd, 1), "");
    EXPECT_EQ(textAt(abd, 499), "last A");
    EXPECT_EQ(textAt(abd, 500 + 1), "B15");
    EXPECT_EQ(textAt(abd, 1000 + 2), "D16");
    EXPECT_EQ(textAt(abd, 1499), "");
    const mxArray* c = result.output(3);
    ASSERT_EQ(mxGetM(c), 500u);
    ASSERT_EQ(mxGetN(c), 1u);
    EXPECT_EQ(textAt(c, 0), "first C");
    EXPECT_EQ(textAt(c, 250), "");
    EXPECT_EQ(textAt(c, 499), "last C");
    // 9 header cells, 2,000 list cells and 4 size notes, one request each.
    EXPECT_EQ(excel_testing::journalOf("Range.Value", DISPATCH_PROPERTYGET).size(), 9u + 2000u + 4u + 2u);

    // G1:G2 = 2 x 2 of Data, G3:G4 = 1 x 3 of Old; the cells around are not read.
    const mxArray* sheet2 = result.output(5);
    ASSERT_EQ(mxGetM(sheet2), 2u);
    ASSERT_EQ(mxGetN(sheet2), 2u);
    EXPECT_EQ(numberAt(sheet2, 0), 1.0);
    EXPECT_EQ(numberAt(sheet2, 1), 3.0);
    EXPECT_EQ(numberAt(sheet2, 2), 2.0);
    EXPECT_EQ(numberAt(sheet2, 3), 0.0);
    const mxArray* sheet3 = result.output(6);
    ASSERT_EQ(mxGetM(sheet3), 1u);
    ASSERT_EQ(mxGetN(sheet3), 3u);
    EXPECT_EQ(numberAt(sheet3, 0), 10.0);
    EXPECT_EQ(numberAt(sheet3, 1), 0.0);
    EXPECT_EQ(numberAt(sheet3, 2), 30.0);

    // The workbooks are closed, the last call; Excel stays hidden and unquit.
    EXPECT_EQ(excel_testing::journal().back().member, "Workbooks.Close");
    EXPECT_FALSE(excel_testing::application(0).visible);
}

TEST_F(TabHarvestTest, CellsOfTheOtherKindGiveWhatTheSheetShows) {
    makeWorkbook({"sheet=Input", "B6:n=42", "B7:b=1", "B8:s=3", "B9:n=0.1", "B10:s=#N/A", "D7:n=1234567.891234",
                  "B11:s=twelve", "A14:n=7", "C14:b=0", "G1:s=#DIV/0!", "G3:b=1", "G4:s= 2 ", "sheet=Data",
                  "sheet=Old", "A1:n=5", "B1:n=6"});
    const mx_host::CallResult result = read();
    const mxArray* fixedFields = result.output(0);
    EXPECT_EQ(textAt(fixedFields, 0), "42");
    EXPECT_EQ(numberAt(fixedFields, 1), 3.0);
    EXPECT_EQ(textAt(fixedFields, 2), "0.1");
    EXPECT_EQ(textAt(fixedFields, 3), "1234567.891");
    EXPECT_TRUE(std::isnan(numberAt(fixedFields, 6)));
    EXPECT_EQ(textAt(result.output(2), 0), "TRUE");
    EXPECT_EQ(textAt(result.output(4), 0), "#N/A");
    EXPECT_EQ(textAt(result.output(1), 0), "7");
    EXPECT_EQ(textAt(result.output(3), 0), "FALSE");
    // An error value in G1 gives no rows; a boolean TRUE in G3 one row, and
    // " 2 " in G4 two columns.
    EXPECT_EQ(mx_host::describe(result.output(5)), "{0}");
    EXPECT_EQ(mx_host::describe(result.output(6)), "{5,6}");
}

TEST_F(TabHarvestTest, DatesAndCurrencyAmountsReadAsNumbers) {
    // The spreadsheet hands these cells over as dates and currency amounts; a
    // text slot shows their number in General form, a number slot takes it.
    makeWorkbook({"sheet=Input", "B6:n=45292.5", "B6:fmt=mm-dd-yy h:mm", "B8:n=45292", "B8:fmt=d-mmm-yy",
                  "B9:n=1234.56789", "B9:fmt=\"$\"#,##0.00", "B11:n=-5.25", "B11:fmt=[$\u20ac-407]#,##0.00",
                  "D7:n=0.75", "D7:fmt=h:mm", "D8:n=30", "D8:fmt=yyyy-mm-dd", "A14:n=2.5", "A14:fmt=$0.00",
                  "G1:n=2", "G1:fmt=\"$\"0", "G2:n=2", "sheet=Data", "A1:n=45292", "A1:fmt=mm-dd-yy", "B1:n=2.5",
                  "B1:fmt=$#,##0.00", "A2:n=7", "B2:n=0.25", "B2:fmt=h:mm", "sheet=Old"});
    const mx_host::CallResult result = read();
    const mxArray* fixedFields = result.output(0);
    EXPECT_EQ(textAt(fixedFields, 0), "45292.5");
    EXPECT_EQ(numberAt(fixedFields, 1), 45292.0);
    EXPECT_EQ(textAt(fixedFields, 2), "1234.5679");  // a currency amount keeps four decimals
    EXPECT_EQ(numberAt(fixedFields, 6), -5.25);
    EXPECT_EQ(textAt(fixedFields, 3), "0.75");
    // A date before March 1900 is the day it names, one more than the sheet's serial.
    EXPECT_EQ(textAt(fixedFields, 4), "31");
    EXPECT_EQ(textAt(result.output(1), 0), "2.5");
    EXPECT_EQ(mx_host::describe(result.output(5)), "{45292,2.5;7,0.25}");
}

TEST_F(TabHarvestTest, DatesOfAWorkbookCountingFrom1904ReadAsTheDaysTheyName) {
    makeWorkbook({"dates=1904", "sheet=Input", "B6:n=0", "B6:fmt=yyyy-mm-dd", "B8:n=100", "B8:fmt=yyyy-mm-dd",
                  "B11:n=100", "sheet=Data", "sheet=Old"});
    const mx_host::CallResult result = read();
    const mxArray* fixedFields = result.output(0);
    EXPECT_EQ(textAt(fixedFields, 0), "1462");    // 1 January 1904
    EXPECT_EQ(numberAt(fixedFields, 1), 1562.0);  // 10 April 1904
    EXPECT_EQ(numberAt(fixedFields, 6), 100.0);   // no date format: the serial itself
}

struct SizeCase {
    const char* name;
    std::vector<std::string> notes;
    std::string sheet2;
    std::string sheet3;
    const char* lastCell2;  // of the block requested on worksheet 2, or null when none
};

TEST_F(TabHarvestTest, SizeNotesDecideTheBlocks) {
    const SizeCase cases[] = {
        {"G1 0.9", {"G1:n=0.9", "G2:n=2", "G3:n=1", "G4:n=1"}, "{0}", "{10}", nullptr},
        {"G1 negative", {"G1:n=-3", "G2:n=2", "G3:n=0", "G4:n=0"}, "{0}", "{0}", nullptr},
        {"G1 empty, G3 2 x 2", {"G3:n=2", "G4:n=2"}, "{0}", "{10,0;77,0}", nullptr},
        {"G1 2.7, G2 3", {"G1:n=2.7", "G2:n=3", "G3:n=0"}, "{1,2,0;3,0,0}", "{0}", "C2"},
        {"one cell", {"G1:n=1", "G2:n=1", "G3:n=1.5", "G4:n=1.2"}, "{1}", "{10}", "A1"},
        {"26 columns", {"G1:n=1", "G2:n=26"}, "", "{0}", "Z1"},
        {"27 columns", {"G1:n=1", "G2:n=27"}, "", "{0}", "AA1"},
        {"702 columns, the last with an address", {"G1:n=1", "G2:n=702"}, "", "{0}", "ZZ1"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        makeWorkbook(layoutItems(c.notes));
        const mx_host::CallResult result = read();
        ASSERT_NE(result.output(5), nullptr);
        if (!c.sheet2.empty()) {
            EXPECT_EQ(mx_host::describe(result.output(5)), c.sheet2);
        }
        EXPECT_EQ(mx_host::describe(result.output(6)), c.sheet3);
        EXPECT_EQ(textAt(result.output(4), 0), "Remark");
        // Worksheet 2 is reached only for a block; its range is A1 to the last cell.
        bool requested = false;
        for (const auto& entry : excel_testing::journalOf("_Worksheet.Range", DISPATCH_PROPERTYGET)) {
            if (c.lastCell2 != nullptr && entry.arguments.at(0).text() == "A1" &&
                entry.arguments.at(1).text() == c.lastCell2)
                requested = true;
        }
        EXPECT_EQ(requested, c.lastCell2 != nullptr);
        if (c.lastCell2 == nullptr) {
            for (const auto& entry : excel_testing::journalOf("Sheets.Item", DISPATCH_PROPERTYGET))
                EXPECT_NE(entry.arguments.at(0).number(), 2.0);
        }
    }
}

TEST_F(TabHarvestTest, FailuresInABlockKeepTheSlotsStoredBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        const char* text;  // the report's beginning
        std::size_t slotsStored;
    } cases[] = {
        {"two worksheets and G3 of 1",
         {"sheet=Input", "B7:s=b7", "G1:n=1", "G2:n=1", "G3:n=1", "G4:n=1", "sheet=Data", "A1:n=1"},
         "COleException. SCODE: 8002000b.", 6},
        {"no columns",
         {"sheet=Input", "G1:n=2", "G2:n=0", "sheet=Data", "sheet=Old"},
         "COleDispatchException. SCODE: 8002000b, Description: \"Worksheet 2: a block of 0 columns has no address; "
         "blocks have 1 to 702 columns.\".",
         5},
        {"703 columns on worksheet 3",
         {"sheet=Input", "G3:n=1", "G4:n=703", "sheet=Data", "sheet=Old"},
         "COleDispatchException. SCODE: 8002000b, Description: \"Worksheet 3: a block of 703 columns has no address; "
         "blocks have 1 to 702 columns.\".",
         6},
        {"rows beyond 32 bits",
         {"sheet=Input", "G1:n=1e10", "G2:n=2", "sheet=Data", "sheet=Old"},
         "COleDispatchException. SCODE: 800a03ec, Description: \"", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder caseBoxes;
        makeWorkbook(c.items);
        const mx_host::CallResult result = call();
        ASSERT_EQ(caseBoxes.boxes().size(), 1u);
        EXPECT_EQ(caseBoxes.boxes()[0].text.rfind(c.text, 0), 0u) << caseBoxes.boxes()[0].text;
        EXPECT_EQ(caseBoxes.boxes()[0].caption, std::string("KZV Quorvel 5.0 ") +
                                                     (std::string(c.text).rfind("COleException", 0) == 0 ? "COleException" : "COleDispatchException"));
        for (std::size_t slot = 0; slot < 7; ++slot)
            EXPECT_EQ(result.output(slot) != nullptr, slot < c.slotsStored) << "slot " << slot;
        // The workbook stays open: nothing is closed on a failure.
        EXPECT_EQ(excel_testing::application(0).workbooks.size(), 1u);
        EXPECT_FALSE(excel_testing::application(0).quit);
    }
}

// In a child process, under an address-space limit of what it takes already and 512 MiB
// more: 0 when tabHarvest reads the worksheet-2 block, 1 when it refuses it as memory running
// out with the outputs before it stored, anything else otherwise.
int harvestUnderLimit(const std::string& path) {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    win32_testing::MessageBoxRecorder boxes;
    const mx_host::CallResult result = plugin_call::withInputs(plugin_call::inputs(mx_host::text(path)), 7);
    if (boxes.boxes().empty()) return result.output(5) != nullptr ? 0 : 3;
    // In the test's output, should the outcome not be the one expected.
    std::fprintf(stderr, "box: %s\n", boxes.boxes()[0].text.c_str());
    const bool refused = boxes.boxes().size() == 1 && boxes.boxes()[0].text == "COleException. SCODE: 8007000e.";
    return refused && result.output(4) != nullptr && result.output(5) == nullptr ? 1 : 4;
}

// What a block costs the host is known before it is read: one that cannot be held is refused
// before anything of its size is made, not after the host has run out of memory.
TEST_F(TabHarvestTest, ABlockTheProcessCannotHoldIsRefusedAsMemoryRunningOut) {
    const struct {
        const char* rows;
        const char* columns;
        int outcome;
    } cases[] = {{"2000", "100", 0}, {"65536", "256", 1}, {"65536", "702", 1}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
        makeWorkbook({"sheet=Input", std::string("G1:n=") + c.rows, std::string("G2:n=") + c.columns, "sheet=Data",
                      "sheet=Old"});
        EXPECT_EXIT(std::exit(harvestUnderLimit(path)), testing::ExitedWithCode(c.outcome), "");
    }
}

// A path that is no text is the empty text, which Excel cannot open either.
TEST_F(TabHarvestTest, AWorkbookThatCannotBeOpenedGivesNoOutputs) {
    const std::pair<const char*, std::function<Array()>> cases[] = {
        {"no file", [] { return Array(); }},
        {"numeric path", [] { return mx_host::number(5); }},
        {"cell path", [this] { return mx_host::cellMatrix(1, 1, {path.c_str()}); }},
    };
    bytes = "";  // there is no file
    for (const auto& [name, workbookPath] : cases) {
        SCOPED_TRACE(name);
        win32_testing::MessageBoxRecorder caseBoxes;
        const mx_host::CallResult result = call(7, workbookPath());
        ASSERT_EQ(caseBoxes.boxes().size(), 1u);
        EXPECT_EQ(caseBoxes.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
        if (std::string(name) != "no file") {
            EXPECT_EQ(caseBoxes.boxes()[0].text, "COleDispatchException. SCODE: 800a03ec, Description: "
                                                 "\"Workbooks.Open was given an empty file name.\".");
        }
        for (std::size_t slot = 0; slot < 7; ++slot) EXPECT_EQ(result.output(slot), nullptr);
    }
}

TEST_F(TabHarvestTest, AFailedCloseLeavesAllSevenOutputs) {
    makeWorkbook(layoutItems());
    excel_testing::failCall(0x115, DISPATCH_METHOD, 1, E_FAIL);
    const mx_host::CallResult result = call();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "COleException. SCODE: 80004005.");
    for (std::size_t slot = 0; slot < 7; ++slot) EXPECT_NE(result.output(slot), nullptr) << slot;
}

TEST_F(TabHarvestTest, OnlyTheOutputsAskedForAreReturnedButAllIsRead) {
    makeWorkbook(layoutItems());
    std::size_t journalLength[2] = {};
    for (int nlhs : {1, 7}) {
        SCOPED_TRACE(nlhs);
        excel_testing::reset();
        const mx_host::CallResult result = read(nlhs);
        EXPECT_EQ(result.slots(), static_cast<std::size_t>(nlhs));
        ASSERT_NE(result.output(0), nullptr);
        EXPECT_EQ(textAt(result.output(0), 0), "Title");
        for (int slot = 1; slot < nlhs; ++slot) EXPECT_NE(result.output(slot), nullptr) << slot;
        journalLength[nlhs == 1 ? 0 : 1] = excel_testing::journal().size();
    }
    EXPECT_EQ(journalLength[0], journalLength[1]);
}

}  // namespace
