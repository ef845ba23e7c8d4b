#include "printing/sheet_pages.h"

#include <gtest/gtest.h>
#include <winerror.h>

#include <algorithm>
#include <regex>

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

// A text drawn on the page; its rectangle is the box it is cut to.
const printing::Drawing* drawn(const printing::Page& page, const std::string& text) {
    auto d = std::find_if(page.drawings.begin(), page.drawings.end(), [&](const auto& drawing) {
        return drawing.kind == printing::Drawing::Kind::Text && drawing.text == text;
    });
    return d == page.drawings.end() ? nullptr : &*d;
}

// The recording printer's page: 600 pixels per inch from a quarter inch in.
constexpr double kQuarterInch = 150;
double pixels(double points) { return points * 600 / 72 - kQuarterInch; }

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
    const auto* c1 = find(pages[3].words, "c1");
    ASSERT_TRUE(c1);
    EXPECT_NEAR(c1->left, 50.4 + 1.5, 0.5);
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
    const auto* x = find(pages[0].words, "x");
    ASSERT_TRUE(x);
    EXPECT_NEAR(x->left, 50.4 + 20 + 1.5, 0.5);
    const auto lines = std::count_if(doc.pages[0].drawings.begin(), doc.pages[0].drawings.end(),
                                     [](const auto& d) { return d.kind == printing::Drawing::Kind::Line; });
    // Three across and three down for the cells; the headings' frame and their inner lines.
    EXPECT_EQ(lines, 3 + 3 + 4 + 2 + 2);
}

TEST_F(SheetPagesTest, PagesWithNothingOnThemAreLeftOut) {
    // Three columns of 200 and 100 rows: two pages across, three down. Something on the first
    // and the last, and on two more through a long text that runs on into the next page.
    SheetBlock b = block(100, {200, 200, 200});
    const std::string longText(80, 'w');
    b.cells = {{0, 0, "first"}, {50, 1, longText}, {99, 2, "last"}};
    const auto& doc = print({sheetOf({b})}, 4);
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(doc.pages[0].drawings.at(0).text, "first");
    EXPECT_EQ(doc.pages[1].drawings.at(0).text, longText);
    EXPECT_EQ(doc.pages[2].drawings.at(0).text, longText);  // its run-on
    EXPECT_EQ(doc.pages[3].drawings.at(0).text, "last");
}

TEST_F(SheetPagesTest, TitlesRepeatScaledAndCentred) {
    // Row 1 and column A as titles of 100 rows of 20 points and columns of 100, 400, 400 and
    // 400 at 50 %, centred. The room is 1022.4 by 1368 points of the sheet: A to C and 68 rows
    // on the first pages, then A and D, and row 1 with rows 69 to 100.
    SheetBlock b = block(100, {100, 400, 400, 400}, 20);
    for (std::size_t r = 0; r < 100; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            b.cells.push_back({r, c, std::string(1, static_cast<char>('a' + c)) + std::to_string(r + 1)});
    b.paging.titleRows = {0, 1};
    b.paging.titleColumns = {0, 1};
    PrintedSheet sheet = sheetOf({b});
    sheet.setup.scale = 50;
    sheet.setup.centerHorizontally = true;
    sheet.setup.centerVertically = true;
    const auto& doc = print({sheet}, 4);
    ASSERT_EQ(doc.pages.size(), 4u);
    struct Expected {
        std::vector<const char*> shown;
        std::vector<const char*> notShown;
    } expected[] = {
        {{"a1", "b1", "c1", "a68", "c68"}, {"d1", "a69"}},
        {{"a1", "b1", "c1", "a69", "c100"}, {"a68", "d1"}},
        {{"a1", "d1", "a68", "d68"}, {"b1", "a69"}},
        {{"a1", "d1", "a69", "d100"}, {"b1", "a68"}},
    };
    for (std::size_t p = 0; p < 4; ++p) {
        for (const char* text : expected[p].shown) EXPECT_TRUE(drawn(doc.pages[p], text)) << p << " " << text;
        for (const char* text : expected[p].notShown) EXPECT_FALSE(drawn(doc.pages[p], text)) << p << " " << text;
    }
    // Half size: A and D are 250 points across, centred in 511.2; row 1 and 32 more rows are
    // 330 points down, centred in 684. Cells are cut to their boxes: those give the places.
    const auto* corner = drawn(doc.pages[3], "a1");
    const auto* d1 = drawn(doc.pages[3], "d1");
    const auto* a69 = drawn(doc.pages[3], "a69");
    const auto* d100 = drawn(doc.pages[3], "d100");
    ASSERT_TRUE(corner && d1 && a69 && d100);
    const double left = 50.4 + (511.2 - 250) / 2, top = 54 + (684 - 330) / 2.0;
    EXPECT_NEAR(corner->x, pixels(left), 2);
    EXPECT_NEAR(corner->width, 50 * 600 / 72.0, 2);
    EXPECT_NEAR(d1->x, pixels(left + 50), 2);
    EXPECT_NEAR(corner->y, pixels(top), 2);
    EXPECT_NEAR(a69->y, pixels(top + 10), 2);
    EXPECT_NEAR(d100->y + d100->height, pixels(top + 330), 2);
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_FALSE(pages[3].words.empty());
    EXPECT_NEAR(pages[3].words[0].fontSize, 5, 0.01);
}

TEST_F(SheetPagesTest, HeadersAndFootersInTheMarginsWithPageNumbers) {
    SheetBlock b = block(60, {100});  // two pages, one at 50 %
    for (std::size_t r = 0; r < 60; ++r) b.cells.push_back({r, 0, "r" + std::to_string(r + 1)});
    PrintedSheet first = sheetOf({b});
    first.name = "Results";
    first.setup.header = 0.5;
    first.setup.footer = 0.4;
    first.setup.headerFooter.oddHeader = "&LLeft&CPage &P of &N&RRight";
    first.setup.headerFooter.oddFooter = "&L&D &T&C&A &F";
    first.setup.headerFooter.differentFirst = true;
    first.setup.headerFooter.firstHeader = "&CFirst";
    // The second sheet numbers on, with a header of its own on even pages; a third starting at
    // 10 counts from there, at half size.
    PrintedSheet second = first;
    second.setup.headerFooter.differentFirst = false;
    second.setup.headerFooter.differentOddEven = true;
    second.setup.headerFooter.evenHeader = "&CEven &P";
    PrintedSheet third = first;
    third.setup.headerFooter.differentFirst = false;
    third.setup.firstPageNumber = 10;
    third.setup.scale = 50;
    const auto& doc = print({first, second, third}, 5);
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(find(pages[0].words, "First"));
    EXPECT_FALSE(find(pages[0].words, "Left"));
    EXPECT_TRUE(find(pages[3].words, "Even") && find(pages[3].words, "4"));
    EXPECT_FALSE(find(pages[3].words, "Left"));
    const char* numbers[] = {"", "2", "3", "", "10"};
    const char* totals[] = {"", "5", "5", "", "10"};
    for (std::size_t p : {1, 2, 4}) {
        SCOPED_TRACE(p);
        const auto& words = pages[p].words;
        ASSERT_GE(words.size(), 5u);
        // Page n of m, centred on the page.
        auto page = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "Page"; });
        ASSERT_NE(page, words.end());
        ASSERT_LT(page + 3, words.end());
        EXPECT_EQ(page[1].text, numbers[p]);
        EXPECT_EQ(page[3].text, totals[p]);
        EXPECT_NEAR((page->left + page[3].right) / 2, 306, 1);
        EXPECT_NEAR(page->top, 36, 3);
        const auto* left = find(words, "Left");
        const auto* right = find(words, "Right");
        const auto* sheet = find(words, "Results");
        ASSERT_TRUE(left && right && sheet);
        EXPECT_NEAR(left->left, 50.4, 1);
        EXPECT_NEAR(right->right, 612 - 50.4, 1);
        EXPECT_NEAR(sheet->bottom, 792 - 28.8, 3);
        EXPECT_TRUE(find(words, "Book1"));
        // Today's date and the time as the application shows them: "3/15/2024 6:05 PM".
        EXPECT_TRUE(std::regex_search(pages[p].text, std::regex(R"(\b\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d [AP]M\b)")))
            << pages[p].text;
        // Headers scale with the sheet.
        EXPECT_NEAR(left->fontSize, p == 4 ? 5 : 10, 0.01);
    }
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
