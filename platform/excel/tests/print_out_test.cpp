// _Workbook.PrintOut: worksheets on paper as the application lays them out, read back from
// the PDF that the printer receives.
#include <algorithm>
#include <stdexcept>

#include "excel_fixture.h"
#include "pdf_reader.h"
#include "printing/testing.h"

namespace excel_tests {
namespace {

const std::string& printOutWorkbook() {
    static ScratchFolder folder;
    static const std::string path = [] {
        std::string file = folder.file("print-out.xlsx");
        std::string output;
        if (runWorkbooksScript({"print-out", file}, &output) != 0)
            throw std::runtime_error("openpyxl could not write the workbook: " + output);
        return file;
    }();
    return path;
}

const pdf_reader::Word* find(const pdf_reader::PageContent& page, const std::string& text) {
    auto w = std::find_if(page.words.begin(), page.words.end(), [&](const auto& word) { return word.text == text; });
    return w == page.words.end() ? nullptr : &*w;
}

class PrintOut : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        printer_ = printers_.addRecordingPrinter("Recorder");  // letter, portrait
        printers_.setDefaultPrinter("Recorder");
        workbook_ = open(printOutWorkbook());
        table_ = sheet(workbook_.get(), 1);
    }
    void TearDown() override {
        table_.reset();
        workbook_.reset();
        ExcelTest::TearDown();
    }
    void columns(const std::string& first, const std::string& last, DISPID member, const Var& value) {
        Ref cells = range(table_.get(), first, last);
        Ref whole(object(cells.get(), dispid::EntireColumn));
        ASSERT_EQ(call(whole.get(), member, kPut, {value}).status, S_OK);
    }
    std::vector<pdf_reader::PageContent> printOut() {
        const std::size_t before = printer_->jobs().size();
        EXPECT_EQ(call(workbook_.get(), dispid::PrintOut, kMethod).status, S_OK);
        if (printer_->jobs().size() != before + 1) return {};
        return pdf_reader::readPdf(printer_->jobs().back().pdf);
    }

    printing_testing::PrinterEnvironment printers_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
    Ref workbook_;
    Ref table_;
};

TEST_F(PrintOut, ColumnsAtTheirWidthsFromTheMarginNumbersFormattedCaptionsBold) {
    // As tabProof shapes a table: widths 13 and 15 on A and B, C at the standard width.
    columns("A1", "A1", dispid::ColumnWidth, number(13));
    columns("B1", "B1", dispid::ColumnWidth, number(15));
    columns("B1", "C1", dispid::NumberFormat, text("0.000"));
    const auto pages = printOut();
    ASSERT_EQ(pages.size(), 10u);  // Table, Area, Big's eight; Empty and the chart sheet none
    const auto& page = pages[0];
    // Margins of 0.5 inch across and 0.6 inch down; at 7 pixels a digit, 13 characters are
    // 96 pixels (72 points), 15 are 110 and the standard 8.43 are 64.
    const double left = 36, top = 43.2;
    const double a = left, b = a + 72, c = b + 82.5, d = c + 48;
    struct Expected {
        const char* text;
        double edge;  // left edge for texts, right edge for numbers
        bool right;
        double bottom;
    };
    for (const Expected& e : {Expected{"Sample", a + 1.5, false, top + 15}, {"Fe", b + 1.5, false, top + 15},
                              {"S1", a + 1.5, false, top + 30}, {"2.500", c - 2.25, true, top + 30},
                              {"200.500", d - 2.25, true, top + 30}, {"600.500", 0, true, 0}}) {
        const auto* w = find(page, e.text);
        if (e.bottom == 0) {  // row 6 is hidden
            EXPECT_FALSE(w) << e.text;
            continue;
        }
        ASSERT_TRUE(w) << e.text;
        EXPECT_NEAR(e.right ? w->right : w->left, e.edge, 0.5) << e.text;
        EXPECT_NEAR(w->bottom, e.bottom, 3) << e.text;
        EXPECT_NE(w->font.find("Carlito"), std::string::npos) << w->font;
        EXPECT_NEAR(w->fontSize, 11, 0.01) << e.text;
    }
    EXPECT_NE(find(page, "Sample")->font.find("Bold"), std::string::npos) << find(page, "Sample")->font;
    EXPECT_EQ(find(page, "S1")->font.find("Bold"), std::string::npos) << find(page, "S1")->font;
    for (const char* hidden : {"Secret", "hidden2", "gone"}) EXPECT_FALSE(find(page, hidden)) << hidden;
    EXPECT_TRUE(find(page, "S4"));
    // No gridlines or headings unless the sheet asks for them.
    for (const auto& drawing : printer_->jobs().back().pages[0].drawings)
        EXPECT_EQ(drawing.kind, printing::Drawing::Kind::Text);

    // Numbers too wide for their column show as '#' signs.
    columns("C1", "C1", dispid::ColumnWidth, number(3));
    const auto narrow = printOut();
    ASSERT_FALSE(narrow.empty());
    EXPECT_FALSE(find(narrow[0], "200.500"));
    EXPECT_TRUE(find(narrow[0], "###"));
    EXPECT_TRUE(find(narrow[0], "2.500"));
}

TEST_F(PrintOut, PrintAreaOrientationGridlinesAndPagesDownThenOver) {
    const auto pages = printOut();
    ASSERT_EQ(pages.size(), 10u);
    // Area: its print area C3:D4 alone, landscape (the printer has no A4: its own paper).
    const auto& area = pages[1];
    EXPECT_NEAR(area.widthPoints, 792, 0.01);
    EXPECT_NEAR(area.heightPoints, 612, 0.01);
    std::vector<std::string> texts;
    for (const auto& w : area.words) texts.push_back(w.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"r3c3", "r3c4", "r4c3", "r4c4"}));
    const auto& drawings = printer_->jobs().back().pages[1].drawings;
    EXPECT_EQ(std::count_if(drawings.begin(), drawings.end(),
                            [](const auto& d) { return d.kind == printing::Drawing::Kind::Line; }),
              3 + 3);
    // Big: 150 rows of 15 points and 12 columns of 48 on letter paper with margins of 1 inch
    // down and 0.75 across: 43 rows and 10 columns a page.
    const char* firsts[] = {"R1C1", "R44C1", "R87C1", "R130C1", "R1C11", "R44C11", "R87C11", "R130C11"};
    for (std::size_t p = 0; p < 8; ++p) {
        const auto& page = pages[2 + p];
        EXPECT_NEAR(page.widthPoints, 612, 0.01);
        ASSERT_FALSE(page.words.empty());
        EXPECT_EQ(page.words.front().text, firsts[p]) << p;
        EXPECT_NEAR(page.words.front().left, 54 + 1.5, 0.5) << p;
    }
    EXPECT_TRUE(find(pages[2], "R43C10"));
    EXPECT_FALSE(find(pages[2], "R44C1"));
    EXPECT_FALSE(find(pages[2], "R1C11"));
}

TEST_F(PrintOut, NumbersShowAsTheirFormatsSayInTheWorkbooksDateSystem) {
    ScratchFolder folder;
    const std::string path = folder.file("1904.xlsx");
    std::string output;
    ASSERT_EQ(runWorkbooksScript({"dates1904", path}, &output), 0) << output;
    Ref workbook = open(path);
    excel_model::Worksheet& model = modelSheet(0, 1);
    model.setColumnWidth(1, 1, 40);
    const struct {
        double value;
        const char* format;
        std::vector<std::string> words;
    } cases[] = {
        {43904.75, "m/d/yyyy h:mm", {"3/15/2024", "18:00"}},  // 3/14/2020 in the 1900 system
        {0.75, "h:mm AM/PM", {"6:00", "PM"}},
        {-1234.5, "[$\u20ac-407]#,##0.00", {"-\u20ac1,234.50"}},
        {1.25, "# ?/?", {"1", "1/4"}},
        {-7, "0.0;[Red]-0.0", {"-7.0"}},
    };
    int row = 1;
    for (const auto& c : cases) {
        model.setNumber(row, 1, c.value);
        model.setNumberFormat(row, 1, row, 1, c.format);
        ++row;
    }
    ASSERT_EQ(call(workbook.get(), dispid::PrintOut, kMethod).status, S_OK);
    ASSERT_FALSE(printer_->jobs().empty());
    const auto pages = pdf_reader::readPdf(printer_->jobs().back().pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const auto& c : cases)
        for (const std::string& word : c.words) EXPECT_TRUE(find(pages[0], word)) << word << " of " << c.format;
}

}  // namespace
}  // namespace excel_tests
