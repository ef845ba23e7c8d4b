// Workbooks, workbooks' members and sheet collections.
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "excel_fixture.h"
#include "printing/testing.h"

namespace excel_tests {
namespace {

using excel_testing::kDisconnected;
using excel_testing::kExcelErrorCode;

class Workbooks : public ExcelTest {};

// Opening the same file twice gives two separate workbooks, and a workbook that has just been
// opened counts as saved.
TEST_F(Workbooks, OpenLoadsTheFileAndCloseClosesEveryWorkbookUnsaved) {
    Ref first = open(fixturePath());
    Ref second = open(fixturePath());
    ASSERT_TRUE(first && second);
    ASSERT_EQ(state().workbooks.size(), 2u);
    EXPECT_TRUE(state().workbooks[0]->saved);
    EXPECT_EQ(modelSheet(0).cell(1, 1).text, "Caption");

    Ref worksheet = sheet(first.get(), 1);
    Ref cells = range(worksheet.get(), "A1", "A1");
    ASSERT_EQ(call(cells.get(), dispid::Value, kPut, {text("changed")}).status, S_OK);
    // The snapshot is taken after the edit but before Close. Unchanged bytes afterwards show that
    // Close discards the change without writing it.
    std::string before = fileBytes(fixturePath());
    ASSERT_EQ(call(workbooks_.get(), dispid::Close, kMethod).status, S_OK);
    EXPECT_TRUE(state().workbooks.empty());
    EXPECT_EQ(fileBytes(fixturePath()), before);
    // The closed workbook's objects answer no more; the application does.
    EXPECT_EQ(call(first.get(), dispid::Sheets, kGet).status, kDisconnected);
    // A range object from the closed workbook is cut off as well, not only the workbook itself.
    EXPECT_EQ(call(cells.get(), dispid::Value, kGet).status, kDisconnected);
    // After Close the application still answers, and a new Open succeeds.
    EXPECT_EQ(call(app_.get(), dispid::Visible, kPut, {boolean(false)}).status, S_OK);
    EXPECT_TRUE(open(fixturePath()));
}

// A missing file, a file that is not a zip archive, and a directory must each be refused with the
// same error shape: Excel's scode, code 0, the source "Microsoft Excel", the path in the
// description and an empty result.
TEST_F(Workbooks, OpenRefusesFilesItCannotReadNamingThem) {
    ScratchFolder folder;
    std::string missing = folder.file("missing.xlsx");
    std::string notZip = folder.file("not-a-zip.xlsx");
    std::ofstream(notZip) << "plain text, no workbook";
    std::string directory = folder.path().string();
    for (const std::string& path : {missing, notZip, directory}) {
        std::vector<Var> arguments{text(path)};
        // Open gets the path followed by twelve omitted optional arguments, so refusal is tested
        // with the full argument list here and with the path alone below.
        for (int i = 0; i < 12; ++i) arguments.push_back(omitted());
        Outcome outcome = call(workbooks_.get(), dispid::Open, kMethod, arguments);
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION) << path;
        EXPECT_EQ(outcome.scode, kExcelErrorCode);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.source, "Microsoft Excel");
        EXPECT_NE(outcome.description.find(path), std::string::npos) << outcome.description;
        EXPECT_EQ(outcome.result.get().vt, VT_EMPTY);
    }
    // The empty name is refused too, and no workbook is left open after any refusal.
    Outcome empty = call(workbooks_.get(), dispid::Open, kMethod, {text("")});
    EXPECT_EQ(empty.status, DISP_E_EXCEPTION);
    EXPECT_TRUE(state().workbooks.empty());
}

TEST_F(Workbooks, ARelativeNameIsTakenFromTheWorkingDirectory) {
    ScratchFolder folder;
    std::filesystem::copy_file(fixturePath(), folder.path() / "relative.xlsx");
    auto previous = std::filesystem::current_path();
    // The working directory is restored before the assertion, so a failure cannot leak it into
    // later tests.
    std::filesystem::current_path(folder.path());
    Ref workbook = open("relative.xlsx");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(workbook);
}

class SheetCollections : public ExcelTest {};

// VT_I2, VT_I4 and double indexes are all accepted. Sheets counts the chart at position 2, while
// Worksheets skips it. So Sheets(3) and Worksheets(2) reach the same worksheet, whose A1 is
// "Data2", and Sheets(5) matches Worksheets(4).
TEST_F(SheetCollections, SheetsCountEverySheetAndWorksheetsOnlyWorksheets) {
    Ref workbook = open(fixturePath());
    struct Case {
        DISPID collection;
        Var index;
        const char* kind;
        const char* a1;  // A1 of the worksheet; none for the chart
    } cases[] = {
        {dispid::Sheets, i2(1), "Worksheet", "Caption"}, {dispid::Sheets, i2(2), "Chart", nullptr},
        {dispid::Sheets, i4(3), "Worksheet", "Data2"},   {dispid::Sheets, number(5), "Worksheet", "Data4"},
        {dispid::Worksheets, i2(2), "Worksheet", "Data2"}, {dispid::Worksheets, number(4.0), "Worksheet", "Data4"},
        {dispid::Worksheets, i4(1), "Worksheet", "Caption"},
    };
    for (Case& c : cases) {
        Ref collection(object(workbook.get(), c.collection));
        Ref item(object(collection.get(), dispid::Item, {c.index}));
        ASSERT_TRUE(item);
        // The last live object is taken to be the item just fetched, and its kind is checked.
        auto live = excel_testing::liveObjects();
        EXPECT_EQ(live.back().kind, c.kind);
        Outcome a1 = call(item.get(), dispid::Range, kGet, {text("A1"), text("A1")});
        if (!c.a1) {
            EXPECT_EQ(a1.status, DISP_E_MEMBERNOTFOUND);  // a chart sheet has no cells
            continue;
        }
        Ref cells(a1.result.release().pdispVal);
        Outcome value = call(cells.get(), dispid::Value, kGet);
        EXPECT_EQ(textOf(value.result.get()), c.a1);
    }
}

// Sheets has five members, so 0 and 6 are out of range. Worksheets has four, so 5 and -1 are out
// of range. A sheet name is a type mismatch rather than a lookup, an omitted index is a missing
// parameter, and every refusal leaves the result empty.
TEST_F(SheetCollections, AnIndexOutsideTheCollectionIsABadIndex) {
    Ref workbook = open(fixturePath());
    Ref sheets(object(workbook.get(), dispid::Sheets));
    Ref worksheets(object(workbook.get(), dispid::Worksheets));
    struct Case {
        IDispatch* collection;
        Var index;
        HRESULT status;
    } cases[] = {
        {sheets.get(), i2(0), DISP_E_BADINDEX},      {sheets.get(), i2(6), DISP_E_BADINDEX},
        {worksheets.get(), i2(5), DISP_E_BADINDEX},  {worksheets.get(), i4(-1), DISP_E_BADINDEX},
        {sheets.get(), text("Header"), DISP_E_TYPEMISMATCH}, {sheets.get(), omitted(), DISP_E_PARAMNOTOPTIONAL},
    };
    for (Case& c : cases) {
        Outcome outcome = call(c.collection, dispid::Item, kGet, {c.index});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.result.get().vt, VT_EMPTY);
    }
}

class WorkbookMembers : public ExcelTest {};

TEST_F(WorkbookMembers, SavedIsSetByThePutAndClearedByChanges) {
    Ref workbook = open(fixturePath());
    EXPECT_TRUE(state().workbooks[0]->saved);
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cells = range(worksheet.get(), "B3", "B3");
    ASSERT_EQ(call(cells.get(), dispid::Value, kPut, {number(1)}).status, S_OK);
    EXPECT_FALSE(state().workbooks[0]->saved);
    ASSERT_EQ(call(workbook.get(), dispid::Saved, kPut, {boolean(true)}).status, S_OK);
    EXPECT_TRUE(state().workbooks[0]->saved);
    // The put also accepts a VT_I2 zero, which clears the flag like false.
    ASSERT_EQ(call(workbook.get(), dispid::Saved, kPut, {i2(0)}).status, S_OK);
    EXPECT_FALSE(state().workbooks[0]->saved);
}

// Seven omitted arguments fill PrintOut's optional parameters explicitly. The single job is named
// after the file, and its drawn texts must include what the worksheets display.
TEST_F(WorkbookMembers, PrintOutPrintsEveryWorksheetAsShownOnTheDefaultPrinter) {
    printing_testing::PrinterEnvironment printers;
    auto printer = printers.addRecordingPrinter("Recorder");
    printers.setDefaultPrinter("Recorder");
    Ref workbook = open(fixturePath());
    std::vector<Var> seven;
    for (int i = 0; i < 7; ++i) seven.push_back(omitted());
    ASSERT_EQ(call(workbook.get(), dispid::PrintOut, kMethod, seven).status, S_OK);
    ASSERT_EQ(printer->jobs().size(), 1u);
    const auto& job = printer->jobs()[0];
    EXPECT_EQ(job.name, "fixture.xlsx");
    std::vector<std::string> texts;
    for (const auto& page : job.pages)
        for (const auto& drawing : page.drawings) texts.push_back(drawing.text);
    for (const char* shown : {"Caption", "12.5", "TRUE", "#N/A", "3.142", "Data2", "Data4"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    // Left out by position, the options are omitted all the same.
    ASSERT_EQ(call(workbook.get(), dispid::PrintOut, kMethod).status, S_OK);
    EXPECT_EQ(printer->jobs().size(), 2u);
    EXPECT_EQ(excel_testing::journalOf("_Workbook.PrintOut", kMethod).at(0).arguments.size(), 7u);
    // Printing twice does not clear the Saved flag.
    EXPECT_TRUE(state().workbooks[0]->saved);
}

// A Copies value in the third position is refused, with a description naming it. A default printer
// that does not exist, or no default printer at all, is refused with the file path in the
// description. No job reaches the recorder in either case.
TEST_F(WorkbookMembers, PrintOutRefusesOptionsAndMissingPrinters) {
    printing_testing::PrinterEnvironment printers;
    auto printer = printers.addRecordingPrinter("Recorder");
    printers.setDefaultPrinter("Recorder");
    Ref workbook = open(fixturePath());
    Outcome copies = call(workbook.get(), dispid::PrintOut, kMethod, {omitted(), omitted(), i4(2)});
    EXPECT_EQ(copies.status, DISP_E_EXCEPTION);
    EXPECT_NE(copies.description.find("Copies"), std::string::npos) << copies.description;

    for (std::optional<std::string> missing : {std::optional<std::string>("Nowhere"), std::optional<std::string>()}) {
        printers.setDefaultPrinter(missing);
        Outcome refused = call(workbook.get(), dispid::PrintOut, kMethod);
        EXPECT_EQ(refused.status, DISP_E_EXCEPTION);
        EXPECT_EQ(refused.scode, excel_testing::kExcelErrorCode);
        EXPECT_NE(refused.description.find(fixturePath()), std::string::npos) << refused.description;
    }
    EXPECT_TRUE(printer->jobs().empty());
}

// PrintPreview is only journalled, with an omitted argument recorded as omitted, and it sends no
// job to the printer.
TEST_F(WorkbookMembers, PrintPreviewIsRecorded) {
    printing_testing::PrinterEnvironment printers;
    auto printer = printers.addRecordingPrinter("Recorder");
    printers.setDefaultPrinter("Recorder");
    Ref workbook = open(fixturePath());
    ASSERT_EQ(call(workbook.get(), dispid::PrintPreview, kMethod, {omitted()}).status, S_OK);
    ASSERT_EQ(call(workbook.get(), dispid::PrintPreview, kMethod, {boolean(false)}).status, S_OK);
    auto previews = excel_testing::journalOf("_Workbook.PrintPreview", kMethod);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(previews[0].arguments.at(0).omitted());
    EXPECT_TRUE(printer->jobs().empty());
}

}  // namespace
}  // namespace excel_tests
