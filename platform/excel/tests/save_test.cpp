// SaveCopyAs, and the round trip through files that openpyxl writes and reads.
#include "excel_fixture.h"

namespace excel_tests {
namespace {

using excel_model::CellValue;

// Each test gets its own fixture object, and so its own scratch folder in folder_.
class SaveCopy : public ExcelTest {
protected:
    // Calls SaveCopyAs with the path as its only argument and returns the status. The full
    // outcome, including the exception code and description, is moved into *outcome only when the
    // caller passes one, so the error tests can inspect the description.
    HRESULT saveCopy(IDispatch* workbook, const std::string& path, Outcome* outcome = nullptr) {
        Outcome result = call(workbook, dispid::SaveCopyAs, kMethod, {text(path)});
        HRESULT status = result.status;
        if (outcome) *outcome = std::move(result);
        return status;
    }
    // A fresh temporary directory is created when the fixture is constructed. It is removed with
    // everything in it when the fixture is destroyed, so copies never outlive a test.
    ScratchFolder folder_;
};

// A3 is edited before saving, so the copy must carry an unsaved change while the fixture file on
// disk keeps its original bytes.
TEST_F(SaveCopy, WritesTheWorkbookAsItStandsAndLeavesItOpenAndUnchanged) {
    std::string before = fileBytes(fixturePath());
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cell = range(worksheet.get(), "A3", "A3");
    ASSERT_EQ(call(cell.get(), dispid::Value, kPut, {text("in the copy")}).status, S_OK);
    std::string copy = folder_.file("copy.xlsx");
    ASSERT_EQ(saveCopy(workbook.get(), copy), S_OK);
    EXPECT_FALSE(state().workbooks[0]->saved);  // a copy does not save the workbook
    EXPECT_EQ(modelSheet(0).cell(3, 1), CellValue::fromText("in the copy"));
    // The byte-for-byte comparison with the snapshot taken before opening shows that SaveCopyAs
    // wrote only to the new path.
    EXPECT_EQ(fileBytes(fixturePath()), before);

    // Reading the copy back checks the edited cell and an untouched one (A1 from the fixture), so
    // the copy holds the whole workbook and not only the change.
    Ref reopened = open(copy);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(modelSheet(0, 1).cell(3, 1), CellValue::fromText("in the copy"));
    EXPECT_EQ(modelSheet(0, 1).cell(1, 1), CellValue::fromText("Caption"));
}

// The working directory is changed only around the call and restored before any assertion, so a
// failing ASSERT cannot leave later tests running inside the scratch folder.
TEST_F(SaveCopy, ARelativeNameIsTakenFromTheWorkingDirectory) {
    Ref workbook = open(fixturePath());
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    HRESULT status = saveCopy(workbook.get(), "relative copy.xlsx");
    std::filesystem::current_path(previous);
    ASSERT_EQ(status, S_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "relative copy.xlsx"));
}

// The parent directory does not exist, so the write must fail, and the description must contain
// the full path. The empty name must fail too. The folder staying empty shows that neither attempt
// left a partial file.
TEST_F(SaveCopy, APathThatCannotBeWrittenRaisesAnExceptionNamingIt) {
    Ref workbook = open(fixturePath());
    std::string unwritable = folder_.file("no such folder/copy.xlsx");
    Outcome outcome;
    EXPECT_EQ(saveCopy(workbook.get(), unwritable, &outcome), DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.scode, excel_testing::kExcelErrorCode);
    EXPECT_NE(outcome.description.find(unwritable), std::string::npos) << outcome.description;
    EXPECT_EQ(saveCopy(workbook.get(), ""), DISP_E_EXCEPTION);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// A template written by openpyxl (bold captions, a custom number format,
// column widths, four worksheets) is changed through the server, saved as a
// copy, and openpyxl reads the copy back.
TEST_F(SaveCopy, RoundTripThroughOpenpyxl) {
    // The template is written fresh into the scratch folder, and its bytes are kept so the last
    // check can show the template itself was never rewritten.
    std::string templatePath = folder_.file("template.xlsx");
    std::string output;
    ASSERT_EQ(runWorkbooksScript({"template", templatePath}, &output), 0) << output;
    std::string original = fileBytes(templatePath);

    Ref workbook = open(templatePath);
    ASSERT_TRUE(workbook);
    {
        Ref captions = sheet(workbook.get(), 1, dispid::Worksheets);
        Ref row3 = range(captions.get(), "A3", "C3");
        // A 1×3 array fills A3:C3 in one put. B3 then gets a three-decimal format, so the check
        // script can look for both the value and the format.
        Var values = variantArray(1, 3, {text("new"), number(2.25), text("600")});
        ASSERT_EQ(call(row3.get(), dispid::Value, kPut, {values}).status, S_OK);
        Ref b3 = range(captions.get(), "B3", "B3");
        ASSERT_EQ(call(b3.get(), dispid::NumberFormat, kPut, {text("0.000")}).status, S_OK);
        Ref c = range(captions.get(), "C1", "C1");
        ASSERT_EQ(call(c.get(), dispid::ColumnWidth, kPut, {number(15)}).status, S_OK);

        Ref second = sheet(workbook.get(), 2, dispid::Worksheets);
        // The corners are given in reverse order, so the put depends on the range covering the
        // block A2:B3 all the same.
        Ref block = range(second.get(), "B3", "A2");
        ASSERT_EQ(call(block.get(), dispid::Value, kPut, {doubleArray(2, 2, {1, 2, 3, 4})}).status, S_OK);
    }
    std::string copy = folder_.file("copy.xlsx");
    ASSERT_EQ(call(workbook.get(), dispid::SaveCopyAs, kMethod, {text(copy)}).status, S_OK);

    // The check script reads the copy with openpyxl, and its exit status decides the test. Its
    // combined output is shown when it fails.
    EXPECT_EQ(runWorkbooksScript({"check-copy", copy}, &output), 0) << output;
    EXPECT_EQ(fileBytes(templatePath), original);
}

}  // namespace
}  // namespace excel_tests
