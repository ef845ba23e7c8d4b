// The cells of a printed sheet: merged areas, fills, borders, coloured, wrapped, shrunk,
// indented and turned texts, gridlines, pictures; read back from the PDF and its pixels.
#include "printing/sheet_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pdf_reader.h"
#include "printing/sheet_pages.h"
#include "printing/sheet_text.h"
#include "printing/testing.h"

namespace {

using printing::BorderStyle;
using printing::Drawing;
using printing::HorizontalPlace;
using printing::SheetBlock;
using printing::SheetCell;
using printing::VerticalPlace;

const printing::Font kPlain{"Liberation Sans", 10};
// The sheet's cells start at the default margins: 0.7 inch across, 0.75 inch down.
const printing::Font kLarge{"Liberation Sans", 20, true};
printing::Font underlined(printing::Underline underline) {
    printing::Font font = kLarge;
    font.underline = underline;
    return font;
}
printing::Font struck() {
    printing::Font font = kLarge;
    font.strike = true;
    return font;
}
constexpr double kLeft = 50.4;
constexpr double kTop = 54;
constexpr unsigned kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

SheetBlock block(std::size_t rows, std::vector<double> widths, double height = 20) {
    SheetBlock b;
    for (std::size_t r = 0; r < rows; ++r) b.rows.push_back({height, std::to_string(r + 1)});
    for (std::size_t c = 0; c < widths.size(); ++c) b.columns.push_back({widths[c], std::string(1, static_cast<char>('A' + c))});
    return b;
}

SheetCell cell(std::size_t row, std::size_t column, std::string text = {}) {
    SheetCell c;
    c.row = row;
    c.column = column;
    c.text = std::move(text);
    return c;
}

const pdf_reader::Word* find(const pdf_reader::PageContent& page, const std::string& text) {
    auto w = std::find_if(page.words.begin(), page.words.end(), [&](const auto& word) { return word.text == text; });
    return w == page.words.end() ? nullptr : &*w;
}

// The middle of a text of several words, from its first word's left to its last word's right;
// not a number when either is missing.
double middleOf(const pdf_reader::PageContent& page, const std::string& first, const std::string& last) {
    const auto* a = find(page, first);
    const auto* b = find(page, last);
    return a && b ? (a->left + b->right) / 2 : std::nan("");
}

// Lines drawn down at x (device pixels of the recording printer: 600 to the inch, from its
// quarter-inch margin), as (top, bottom) pairs.
std::vector<std::pair<int, int>> linesDownAt(const printing::Page& page, double xPoints) {
    std::vector<std::pair<int, int>> out;
    const int x = static_cast<int>(std::lround(xPoints * 600 / 72 - 150));
    for (const Drawing& d : page.drawings)
        if (d.kind == Drawing::Kind::Line && d.width == 0 && std::abs(d.x - x) <= 1)
            out.emplace_back(std::min(d.y, d.y + d.height), std::max(d.y, d.y + d.height));
    return out;
}
int devicePixelsDown(double yPoints) { return static_cast<int>(std::lround(yPoints * 600 / 72 - 150)); }

class SheetCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer_ = env_.addRecordingPrinter("Office Laser");  // letter, quarter-inch margins
        env_.setDefaultPrinter("Office Laser");
    }
    const printing_testing::RecordedJob& print(std::vector<SheetBlock> blocks, bool gridlines = false) {
        printing::PrintedSheet sheet;
        sheet.fonts = {kPlain, kLarge, underlined(printing::Underline::Single), underlined(printing::Underline::Double),
                       struck()};
        sheet.setup.gridlines = gridlines;
        sheet.blocks = std::move(blocks);
        const auto out = printing::printSheets("Book1", {sheet});
        EXPECT_EQ(out.error, 0u);
        static const printing_testing::RecordedJob none;
        return printer_->jobs().empty() ? none : printer_->jobs().back();
    }
    printing_testing::PrinterEnvironment env_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
};

TEST_F(SheetCellsTest, AMergedAreaPrintsAsOneCellWithoutGridlinesInside) {
    SheetBlock b = block(2, {40, 40, 40, 40});
    SheetCell title = cell(0, 0, "Centred title text");
    title.columnSpan = 3;
    title.horizontal = HorizontalPlace::Center;
    title.fill = kBlue;
    b.cells = {title, cell(0, 1, ""), cell(0, 3, "x"), cell(1, 0, "below")};
    b.cells[1].borders.bottom = {BorderStyle::Thick, kRed};  // covered, on the area's edge
    const auto& job = print({b}, true);
    const auto pages = pdf_reader::readPdf(job.pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Centred over A:C, whole.
    EXPECT_NEAR(middleOf(pages[0], "Centred", "text"), kLeft + 60 - 0.375, 0.5);
    const auto* first = find(pages[0], "Centred");
    ASSERT_TRUE(first);
    EXPECT_GT(first->left, kLeft);
    // No gridline inside the area; the lines at its edges and in the row below are there.
    for (double x : {kLeft + 40, kLeft + 80}) {
        const auto lines = linesDownAt(job.pages[0], x);
        ASSERT_EQ(lines.size(), 1u) << x;
        EXPECT_NEAR(lines[0].first, devicePixelsDown(kTop + 20), 1) << x;
    }
    const auto atD = linesDownAt(job.pages[0], kLeft + 120);
    ASSERT_EQ(atD.size(), 1u);
    EXPECT_NEAR(atD[0].first, devicePixelsDown(kTop), 1);
    // The fill covers the whole area, the covered cell's border is on its edge.
    const pdf_reader::RenderedPage rendered(job.pdf, 0);
    EXPECT_EQ(rendered.at(kLeft + 110, kTop + 3), kBlue);
    EXPECT_EQ(rendered.at(kLeft + 60, kTop + 20), kRed);
    EXPECT_EQ(rendered.at(kLeft + 130, kTop + 3), kWhite);
}

TEST_F(SheetCellsTest, FillsBordersAndTextColoursWhereTheCellsAre) {
    SheetBlock b = block(4, {60, 60, 60});
    SheetCell filled = cell(0, 0);
    filled.fill = 0x00C000;
    SheetCell coloured = cell(0, 2, "III");
    coloured.font = 1;
    coloured.color = kRed;
    SheetCell boxed = cell(2, 1);
    boxed.borders = {{BorderStyle::Thick, kBlue}, {BorderStyle::Thick, kBlue}, {BorderStyle::Thick, kRed},
                     {BorderStyle::Medium, kRed}};
    b.cells = {filled, coloured, boxed};
    const auto& job = print({b});
    const pdf_reader::RenderedPage page(job.pdf, 0, 4);
    EXPECT_EQ(page.at(kLeft + 30, kTop + 10), 0x00C000u);
    EXPECT_EQ(page.at(kLeft + 90, kTop + 10), kWhite);
    const auto words = pdf_reader::readPdf(job.pdf);
    const auto* text = find(words.at(0), "III");
    ASSERT_TRUE(text);
    EXPECT_TRUE(page.shows(kRed, text->left, text->top, text->right, text->bottom));
    // B3's edges on its lines, and nothing inside it.
    EXPECT_EQ(page.at(kLeft + 60, kTop + 50), kBlue);
    EXPECT_EQ(page.at(kLeft + 120, kTop + 50), kBlue);
    EXPECT_EQ(page.at(kLeft + 90, kTop + 40), kRed);
    EXPECT_EQ(page.at(kLeft + 90, kTop + 60), kRed);
    EXPECT_EQ(page.at(kLeft + 90, kTop + 50), kWhite);
}

TEST_F(SheetCellsTest, UnderlinedAndStruckTextsHaveTheirLines) {
    // The same text in each column: plain, underlined once and twice, struck through.
    SheetBlock b = block(1, {60, 60, 60, 60}, 40);
    for (std::size_t font = 1; font <= 4; ++font) {
        SheetCell c = cell(0, font - 1, "II");
        c.font = font;
        c.color = kRed;
        b.cells.push_back(c);
    }
    const auto& job = print({b});
    const pdf_reader::RenderedPage page(job.pdf, 0, 4);
    // The red quarter-point pixels of a column's cell, and the rows from its top they reach.
    struct Ink {
        int pixels = 0;
        int top = 1 << 30;
        int bottom = -1;
    };
    auto inkOf = [&](std::size_t column) {
        Ink ink;
        for (int r = 0; r < 160; ++r)
            for (int x = 0; x < 240; ++x)
                if (page.at(kLeft + 60 * static_cast<double>(column) + x / 4.0, kTop + r / 4.0) == kRed) {
                    ++ink.pixels;
                    ink.top = std::min(ink.top, r);
                    ink.bottom = std::max(ink.bottom, r);
                }
        return ink;
    };
    const Ink plain = inkOf(0), once = inkOf(1), twice = inkOf(2), struck = inkOf(3);
    ASSERT_GT(plain.pixels, 0);
    EXPECT_GT(once.bottom, plain.bottom);  // a line under the text
    EXPECT_GT(twice.pixels, once.pixels);  // two of them
    EXPECT_GT(struck.pixels, plain.pixels);  // a line through the text, within its height
    EXPECT_GE(struck.top, plain.top);
    EXPECT_LE(struck.bottom, plain.bottom);
}

TEST_F(SheetCellsTest, WhereTwoBordersMeetTheHeavierPrintsOnce) {
    struct Case {
        BorderStyle left, right;  // of the first cell's right edge and the second's left edge
        BorderStyle shown;
    };
    const Case cases[] = {{BorderStyle::Thin, BorderStyle::Thick, BorderStyle::Thick},
                          {BorderStyle::Thick, BorderStyle::Thin, BorderStyle::Thick},
                          {BorderStyle::Medium, BorderStyle::Dashed, BorderStyle::Medium},
                          {BorderStyle::Thick, BorderStyle::Double, BorderStyle::Double}};
    SheetBlock b = block(std::size(cases), {60, 60}, 30);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SheetCell first = cell(i, 0), second = cell(i, 1);
        first.borders.right = {cases[i].left, cases[i].left == cases[i].shown ? kRed : kBlue};
        second.borders.left = {cases[i].right, cases[i].right == cases[i].shown ? kRed : kBlue};
        b.cells.push_back(first);
        b.cells.push_back(second);
    }
    const auto& job = print({b});
    const pdf_reader::RenderedPage page(job.pdf, 0, 4);
    const double edge = kLeft + 60;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const double y = kTop + 30 * static_cast<double>(i) + 15;
        if (cases[i].shown == BorderStyle::Double) {
            // Two lines with paper between them.
            EXPECT_EQ(page.at(edge, y), kWhite) << i;
            EXPECT_EQ(page.at(edge - 0.8, y), kRed) << i;
            EXPECT_EQ(page.at(edge + 0.8, y), kRed) << i;
        } else {
            EXPECT_EQ(page.at(edge, y), kRed) << i;
        }
        EXPECT_FALSE(page.shows(kBlue, edge - 3, y - 14, edge + 3, y + 14)) << i;
    }
    // Each edge is drawn once, like edges in a row as one line: the first two rows' thick
    // edges, the medium one, the double's two lines.
    const auto lines = std::count_if(job.pages[0].drawings.begin(), job.pages[0].drawings.end(),
                                     [](const Drawing& d) { return d.kind == Drawing::Kind::Line; });
    EXPECT_EQ(lines, 4);
}

TEST_F(SheetCellsTest, WrappedTextsTakeLinesThatFitTheirCell) {
    const std::string text = "alpha beta gamma delta Supercalifragilisticexpialidocious";
    SheetCell wrapped = cell(0, 0, text);
    wrapped.wrap = true;
    wrapped.vertical = VerticalPlace::Top;
    const double width = 70;
    const double needed = printing::neededHeight(wrapped, kPlain, width);
    const auto lines = printing::wrapLines(kPlain, text, width - 3.75);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "alpha beta");
    EXPECT_EQ(printing::wrapLines(kPlain, "one\ntwo", width), (std::vector<std::string>{"one", "two"}));
    EXPECT_DOUBLE_EQ(needed, printing::lineHeight(kPlain) * static_cast<double>(lines.size()));
    SheetBlock b = block(1, {width, 70}, needed);
    b.cells = {wrapped};
    const auto pages = pdf_reader::readPdf(print({b}).pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto* alpha = find(pages[0], "alpha");
    const auto* gamma = find(pages[0], "gamma");
    ASSERT_TRUE(alpha && gamma);
    EXPECT_NEAR(gamma->left, alpha->left, 0.5);
    EXPECT_NEAR(gamma->top - alpha->top, printing::lineHeight(kPlain), 0.5);
    // Every line, the long word's pieces among them, within the cell.
    for (const auto& word : pages[0].words) {
        EXPECT_GE(word.left, kLeft) << word.text;
        EXPECT_LE(word.right, kLeft + width) << word.text;
        EXPECT_LE(word.bottom, kTop + needed + 0.5) << word.text;
    }
    EXPECT_EQ(pages[0].words.size(), lines.size() + 2);  // two lines hold two words
}

TEST_F(SheetCellsTest, TextsRunningOnOrCentredAcrossCellsHaveNoGridlineUnderThem) {
    SheetBlock b = block(2, {40, 40, 40, 40});
    SheetCell across = cell(1, 0, "centred across");
    across.horizontal = HorizontalPlace::Center;
    across.centredAcross = 3;
    b.cells = {cell(0, 0, "a text running over the next columns"), across};
    const auto& job = print({b}, true);
    const auto pages = pdf_reader::readPdf(job.pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(middleOf(pages[0], "centred", "across"), kLeft + 60 - 0.375, 0.5);
    // The lines at B and C run under both texts; at D only under the first; the sheet's edges
    // are whole.
    EXPECT_TRUE(linesDownAt(job.pages[0], kLeft + 40).empty());
    EXPECT_TRUE(linesDownAt(job.pages[0], kLeft + 80).empty());
    const auto atD = linesDownAt(job.pages[0], kLeft + 120);
    ASSERT_EQ(atD.size(), 1u);
    EXPECT_NEAR(atD[0].first, devicePixelsDown(kTop + 20), 1);
    EXPECT_NEAR(atD[0].second, devicePixelsDown(kTop + 40), 1);
    for (double edge : {kLeft, kLeft + 160}) EXPECT_EQ(linesDownAt(job.pages[0], edge).size(), 1u);
}

TEST_F(SheetCellsTest, ShrunkIndentedAndTurnedTexts) {
    SheetBlock b = block(2, {60, 60, 60}, 80);
    SheetCell shrunk = cell(0, 0, "shrunk into its cell");
    shrunk.shrink = true;
    SheetCell indented = cell(0, 1, "in");
    indented.indent = 15;
    SheetCell up = cell(1, 0, "upwards");
    up.rotation = 90;
    SheetCell down = cell(1, 1, "downwards");
    down.rotation = -90;
    down.vertical = VerticalPlace::Top;
    b.cells = {shrunk, indented, up, down};
    const auto pages = pdf_reader::readPdf(print({b}).pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto* s = find(pages[0], "shrunk");
    const auto* cellWord = find(pages[0], "cell");
    ASSERT_TRUE(s && cellWord);
    EXPECT_LT(s->fontSize, 10);
    EXPECT_NEAR(s->left, kLeft + 1.5, 0.5);
    EXPECT_NEAR(cellWord->right, kLeft + 60 - 2.25, 0.5);
    const auto* in = find(pages[0], "in");
    ASSERT_TRUE(in);
    EXPECT_NEAR(in->left, kLeft + 60 + 1.5 + 15, 0.5);
    for (const char* turned : {"upwards", "downwards"}) {
        const auto* w = find(pages[0], turned);
        ASSERT_TRUE(w) << turned;
        EXPECT_GT(w->bottom - w->top, 2 * (w->right - w->left)) << turned;
        EXPECT_GE(w->top, kTop + 80) << turned;
        EXPECT_LE(w->bottom, kTop + 160) << turned;
    }
    // Upwards from the bottom at the left, downwards from the top.
    EXPECT_NEAR(find(pages[0], "upwards")->bottom, kTop + 160 - 1.5, 1);
    EXPECT_LT(find(pages[0], "upwards")->right, kLeft + 20);
    EXPECT_NEAR(find(pages[0], "downwards")->top, kTop + 80 + 1.5, 1);
}

TEST_F(SheetCellsTest, APictureOverTheCellsPrintsOnEveryPageItReaches) {
    // 45 rows of 15 points fill a page of letter paper between the default margins: the
    // picture, 40 points high from row 44, is cut by the page's bottom edge.
    SheetBlock b = block(60, {100, 100}, 15);
    b.cells = {cell(0, 0, "first")};
    auto image = std::make_shared<printing::Image>();
    image->width = 4;
    image->height = 8;
    image->pixels.assign(32, kRed);
    for (int i = 16; i < 32; ++i) image->pixels[i] = kBlue;  // the lower half blue
    b.pictures.push_back({image, 50, 43 * 15, 40, 40});
    const auto& job = print({b});
    ASSERT_EQ(job.pages.size(), 2u);
    const pdf_reader::RenderedPage first(job.pdf, 0), second(job.pdf, 1);
    EXPECT_EQ(first.at(kLeft + 70, kTop + 43 * 15 + 5), kRed);
    EXPECT_EQ(first.at(kLeft + 70, kTop + 45 * 15 + 1), kWhite);  // below the page's last row
    EXPECT_EQ(second.at(kLeft + 70, kTop + 5), kBlue);            // the rest, at the top
    EXPECT_EQ(second.at(kLeft + 70, kTop + 13), kWhite);
    EXPECT_EQ(second.at(kLeft + 45, kTop + 5), kWhite);
}

}  // namespace
