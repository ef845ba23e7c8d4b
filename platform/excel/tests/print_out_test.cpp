// _Workbook.PrintOut: worksheets on paper as the application lays them out, read back from
// the PDF that the printer receives.
#include <algorithm>
#include <cctype>
#include <functional>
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

// Whether the page shows the text as a whole: "R1C2" and not as part of "R1C20". Cells set
// close together may come out of the PDF as one word, so the page's text is searched.
bool shows(const pdf_reader::PageContent& page, const std::string& text) {
    for (std::size_t at = page.text.find(text); at != std::string::npos; at = page.text.find(text, at + 1)) {
        const std::size_t end = at + text.size();
        if (end == page.text.size() || !std::isdigit(static_cast<unsigned char>(page.text[end]))) return true;
    }
    return false;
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

// One workbook per case, each a grid of "R<row>C<column>" texts on letter paper with margins of
// 0.75 inch across and 1 inch down, columns of 48 points and rows of 15: 10 columns and 43 rows
// a page at 100 %.
class PageSetupPrintOut : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        printer_ = printers_.addRecordingPrinter("Recorder");
        printers_.setDefaultPrinter("Recorder");
    }
    std::vector<pdf_reader::PageContent> printOut(const std::string& name) {
        Ref workbook = open(workbookFolder("page-setups") + "/" + name + ".xlsx");
        const std::size_t before = printer_->jobs().size();
        EXPECT_EQ(call(workbook.get(), dispid::PrintOut, kMethod).status, S_OK);
        if (printer_->jobs().size() != before + 1) return {};
        return pdf_reader::readPdf(printer_->jobs().back().pdf);
    }

    printing_testing::PrinterEnvironment printers_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
};

struct PageWords {
    std::vector<const char*> shown;
    std::vector<const char*> notShown;
};

struct PageSetupCase {
    const char* workbook;
    std::size_t pages;
    std::vector<PageWords> words;  // of the first pages
    std::function<void(const std::vector<pdf_reader::PageContent>&)> more;
};

TEST_F(PageSetupPrintOut, PagesAsThePageSetupAsks) {
    const PageSetupCase cases[] = {
        // Hidden and very hidden sheets print nothing.
        {"hidden", 1, {{{"R3C3"}, {"secret", "deep"}}}, {}},
        // A formatted empty cell far down and right stretches nothing.
        {"far_format", 1, {{{"R1C1", "R3C3"}, {}}}, {}},
        // Fitting 960 by 1500 points into 504 by 648: 43 %.
        {"fit_one_page", 1, {{{"R1C1", "R100C20", "R1C20"}, {}}},
         [](const auto& pages) { EXPECT_NEAR(pages[0].words.at(0).fontSize, 11 * 0.43, 0.01); }},
        // One page wide at 52 %: 83 rows a page, every column on each.
        {"fit_width", 2, {{{"R1C20", "R83C20"}, {"R84C1"}}, {{"R84C1", "R84C20", "R150C20"}, {}}}, {}},
        // At 50 %, 21 columns and 86 rows a page, against 10 and 43 at 100 %.
        {"half_scale", 6, {{{"R86C21"}, {"R87C1", "R1C22"}}, {{"R87C1"}, {}}, {{"R200C1"}, {}}, {{"R1C22"}, {}}}, {}},
        // Headers and footers: "Page n of 3" at the top, the sheet's name at the bottom right.
        {"headers", 3, {{{"Page 1 of 3", "Results"}, {}}, {{"Page 2 of 3"}, {}}, {{"Page 3 of 3"}, {}}},
         [](const auto& pages) {
             const auto* page = find(pages[0], "Page");
             const auto* name = find(pages[0], "Results");
             ASSERT_TRUE(page && name);
             EXPECT_NEAR(page->top, 36, 3);  // the header margin of 0.5 inch
             EXPECT_NEAR(name->bottom, 792 - 36, 3);
             EXPECT_NEAR(name->right, 612 - 54, 1);
         }},
        // Row 1 repeated: 42 rows under it on the next pages.
        {"titles", 3, {{{"Head1", "R43C1"}, {"R44C1"}}, {{"Head1", "Head2", "R44C1", "R85C2"}, {"R43C1", "R86C1"}},
                       {{"Head1", "R86C1", "R100C2"}, {}}}, {}},
        // Over, then down.
        {"over_then_down", 4, {{{"R1C1", "R43C10"}, {"R1C11"}}, {{"R1C11", "R43C15"}, {"R44C1"}}, {{"R44C1"}, {}}}, {}},
        // Two columns of 48 and two rows of 15 in the middle of the room.
        {"centred", 1, {{{"R1C1"}, {}}},
         [](const auto& pages) {
             const auto* corner = find(pages[0], "R1C1");
             const auto* last = find(pages[0], "R2C2");
             ASSERT_TRUE(corner && last);
             EXPECT_NEAR(corner->left, 54 + (504 - 96) / 2.0 + 1.5, 0.5);
             EXPECT_NEAR(last->bottom, 72 + (648 - 30) / 2.0 + 30, 3);
         }},
        // Manual breaks after row 10 and column C.
        {"breaks", 4, {{{"R10C3"}, {"R11C1", "R1C4"}}, {{"R11C1", "R30C3"}, {"R1C4"}}, {{"R1C4", "R10C12"}, {"R11C4"}},
                       {{"R11C4", "R30C12"}, {}}}, {}},
        // A picture reaching past the first page's columns takes a second page.
        {"picture_reach", 2, {{{"R1C1"}, {}}},
         [this](const auto&) {
             const auto& drawings = printer_->jobs().back().pages.at(1).drawings;
             ASSERT_EQ(drawings.size(), 1u);
             EXPECT_EQ(drawings[0].kind, printing::Drawing::Kind::Image);
         }},
    };
    for (const PageSetupCase& c : cases) {
        SCOPED_TRACE(c.workbook);
        const auto pages = printOut(c.workbook);
        EXPECT_EQ(pages.size(), c.pages);
        if (pages.size() != c.pages) continue;
        for (std::size_t p = 0; p < c.words.size(); ++p) {
            for (const char* text : c.words[p].shown) EXPECT_TRUE(shows(pages[p], text)) << "page " << p + 1 << ": " << text;
            for (const char* text : c.words[p].notShown)
                EXPECT_FALSE(shows(pages[p], text)) << "page " << p + 1 << ": " << text;
        }
        if (c.more) c.more(pages);
    }
}

}  // namespace
}  // namespace excel_tests
