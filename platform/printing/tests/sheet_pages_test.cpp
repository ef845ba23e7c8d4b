#include "printing/sheet_pages.h"

#include <gtest/gtest.h>
#include <winerror.h>

#include <algorithm>

#include "pdf_reader.h"
#include "printing/testing.h"

namespace {

using printing::HorizontalPlace;
using printing::PrintedSheet;
using printing::SheetBlock;
using printing::SheetCell;

const printing::Font kPlain{"Liberation Sans", 10};
const printing::Font kBold{"Liberation Sans", 10, true};

// Rows of the same height, columns of the widths given, headed 1, 2... and A, B...
SheetBlock block(std::size_t rows, std::vector<double> widths, double height = 15) {
    SheetBlock b;
    for (std::size_t r = 0; r < rows; ++r) b.rows.push_back({height, std::to_string(r + 1)});
    for (std::size_t c = 0; c < widths.size(); ++c)
        b.columns.push_back({widths[c], std::string(1, static_cast<char>('A' + c))});
    return b;
}

PrintedSheet sheetOf(std::vector<SheetBlock> blocks) {
    PrintedSheet sheet;
    sheet.fonts = {kPlain, kBold};
    sheet.headingWidth = 20;
    sheet.headingHeight = 15;
    sheet.blocks = std::move(blocks);
    return sheet;
}

const pdf_reader::Word* find(const std::vector<pdf_reader::Word>& words, const std::string& text) {
    auto w = std::find_if(words.begin(), words.end(), [&](const auto& word) { return word.text == text; });
    return w == words.end() ? nullptr : &*w;
}

class SheetPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer_ = env_.addRecordingPrinter("Office Laser");  // letter, quarter-inch margins
        env_.setDefaultPrinter("Office Laser");
    }
    const printing_testing::RecordedJob& print(const std::vector<PrintedSheet>& sheets, int pages) {
        const auto out = printing::printSheets("Book1", sheets);
        EXPECT_EQ(out.error, 0u);
        EXPECT_EQ(out.printer, "Office Laser");
        EXPECT_EQ(out.pages, pages);
        static const printing_testing::RecordedJob none;
        return printer_->jobs().empty() ? none : printer_->jobs().back();
    }
    printing_testing::PrinterEnvironment env_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
};

TEST_F(SheetPagesTest, ColumnsAtTheirWidthsFromTheMarginsTextsLeftNumbersRight) {
    SheetBlock b = block(2, {72, 108, 36});
    b.cells = {{0, 0, "Name", 1}, {0, 1, "Value", 1, HorizontalPlace::Right},
               {1, 0, "alpha", 0}, {1, 1, "1.500", 0, HorizontalPlace::Right, {}, false},
               {1, 2, "mid", 0, HorizontalPlace::Center}};
    const auto& doc = print({sheetOf({b})}, 1);
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto& words = pages[0].words;
    // Margins 0.7 inch across and 0.75 inch down: the block starts at (50.4, 54).
    const double left = 50.4, top = 54;
    for (const char* text : {"Name", "alpha"}) {
        const auto* w = find(words, text);
        ASSERT_TRUE(w) << text;
        EXPECT_NEAR(w->left, left + 1.5, 0.5) << text;
    }
    for (const char* text : {"Value", "1.500"}) {
        const auto* w = find(words, text);
        ASSERT_TRUE(w) << text;
        EXPECT_NEAR(w->right, left + 72 + 108 - 2.25, 0.5) << text;
    }
    const auto* mid = find(words, "mid");
    ASSERT_TRUE(mid);
    EXPECT_NEAR((mid->left + mid->right) / 2, left + 72 + 108 + 18 - 0.375, 0.5);
    // Each row's text sits on its row's bottom.
    EXPECT_NEAR(find(words, "Name")->bottom, top + 15, 3);
    EXPECT_NEAR(find(words, "alpha")->bottom, top + 30, 3);
    EXPECT_LT(find(words, "Name")->top, top + 15 - 7);
    EXPECT_NE(find(words, "Name")->font.find("Bold"), std::string::npos) << find(words, "Name")->font;
    EXPECT_EQ(find(words, "alpha")->font.find("Bold"), std::string::npos) << find(words, "alpha")->font;
    EXPECT_NEAR(find(words, "alpha")->fontSize, 10, 0.01);
    // Nothing but the texts: no gridlines, no headings.
    for (const auto& d : doc.pages[0].drawings) EXPECT_EQ(d.kind, printing::Drawing::Kind::Text);
}

TEST_F(SheetPagesTest, LongTextsRunOnOverEmptyNeighboursOnTheirOpenSide) {
    const std::string longText = "a text far wider than its cell";
    SheetBlock b = block(3, {40, 40, 40, 40});
    b.cells = {{0, 0, longText},                                     // runs on to the end
               {1, 0, longText}, {1, 2, "stop"},                     // cut at C
               {2, 1, "12345678.9", 0, HorizontalPlace::Right, {}, false},  // cut at its cell
               {2, 3, longText, 0, HorizontalPlace::Right}};         // runs on to the left, to C
    const auto& doc = print({sheetOf({b})}, 1);
    ASSERT_EQ(doc.pages.size(), 1u);
    std::vector<printing::Drawing> texts = doc.pages[0].drawings;
    ASSERT_EQ(texts.size(), 5u);
    // 600 pixels per inch: a 40-point column is 333 pixels wide.
    const int column = 333;
    EXPECT_NEAR(texts[0].width, 4 * column, 2);
    EXPECT_NEAR(texts[1].width, 2 * column, 2);
    EXPECT_EQ(texts[2].text, "stop");
    EXPECT_NEAR(texts[3].width, column, 2);
    EXPECT_NEAR(texts[4].width, 2 * column, 2);
    EXPECT_NEAR(texts[4].x, texts[3].x + column, 2);
}

TEST_F(SheetPagesTest, LargeBlocksGoDownThenOverAndEachBlockStartsAPage) {
    // Letter paper less the margins holds 511 by 684 points: two columns of 200 and 45
    // rows of 15 points a page.
    SheetBlock big = block(100, {200, 200, 200});
    for (std::size_t r = 0; r < 100; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            big.cells.push_back({r, c, std::string(1, static_cast<char>('a' + c)) + std::to_string(r + 1)});
    SheetBlock small = block(1, {50});
    small.cells = {{0, 0, "other"}};
    SheetBlock none = block(0, {50});
    const auto& doc = print({sheetOf({big, none, small})}, 7);
    ASSERT_EQ(doc.pages.size(), 7u);
    const char* firsts[] = {"a1", "a46", "a91", "c1", "c46", "c91", "other"};
    for (std::size_t p = 0; p < 7; ++p) EXPECT_EQ(doc.pages[p].drawings.at(0).text, firsts[p]) << p;
    EXPECT_EQ(doc.pages[0].drawings.size(), 90u);
    EXPECT_EQ(doc.pages[3].drawings.size(), 45u);
    EXPECT_EQ(doc.pages[5].drawings.size(), 10u);
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_NEAR(find(pages[3].words, "c1")->left, 50.4 + 1.5, 0.5);
}

TEST_F(SheetPagesTest, GridlinesHeadingsAndOrientationAsTheSetupAsks) {
    SheetBlock b = block(2, {60, 60});
    b.cells = {{0, 0, "x"}};
    PrintedSheet sheet = sheetOf({b});
    sheet.setup.gridlines = true;
    sheet.setup.headings = true;
    sheet.setup.landscape = true;
    sheet.setup.paper = printing::Paper{21000, 29700};  // A4: the recording printer has only letter
    const auto& doc = print({sheet}, 1);
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPoints, 792, 0.01);
    EXPECT_NEAR(pages[0].heightPoints, 612, 0.01);
    for (const char* heading : {"A", "B", "1", "2"}) EXPECT_TRUE(find(pages[0].words, heading)) << heading;
    // The cells move right and down by the headings.
    EXPECT_NEAR(find(pages[0].words, "x")->left, 50.4 + 20 + 1.5, 0.5);
    const auto lines = std::count_if(doc.pages[0].drawings.begin(), doc.pages[0].drawings.end(),
                                     [](const auto& d) { return d.kind == printing::Drawing::Kind::Line; });
    // Three across and three down for the cells; the headings' frame and their inner lines.
    EXPECT_EQ(lines, 3 + 3 + 4 + 2 + 2);
}

TEST_F(SheetPagesTest, NothingToPrintOrNoPrinterGivesNoJob) {
    const auto out = printing::printSheets("Empty", {sheetOf({}), sheetOf({block(0, {})})});
    EXPECT_EQ(out.error, 0u);
    EXPECT_EQ(out.pages, 0);
    env_.setDefaultPrinter(std::nullopt);
    SheetBlock b = block(1, {50});
    EXPECT_EQ(printing::printSheets("Book", {sheetOf({b})}).error,
              static_cast<std::uint32_t>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_TRUE(printer_->jobs().empty());
}

}  // namespace
