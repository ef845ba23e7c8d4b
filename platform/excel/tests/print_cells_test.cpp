// _Workbook.PrintOut of the cells of real workbooks: merged areas, number texts and their
// colours and fills of spaces, fills, borders, font colours, wrapped texts, centring across cells, row heights,
// column widths in the workbook's own font, pictures; read back from the PDF and its pixels.
#include <algorithm>
#include <cmath>
#include <functional>

#include "excel_fixture.h"
#include "pdf_reader.h"
#include "printing/fonts.h"
#include "printing/testing.h"
#include "workbook/column_width.h"

namespace excel_tests {
namespace {

// openpyxl's margins: 0.75 inch across, 1 inch down. Columns of 48 points, rows of 15.
constexpr double kLeft = 54;
constexpr double kTop = 72;
constexpr unsigned kWhite = 0xFFFFFF;

const pdf_reader::Word& word(const pdf_reader::PageContent& page, const std::string& text) {
    static const pdf_reader::Word none{"(missing)", 0, 0, 0, 0, "", 0};
    auto w = std::find_if(page.words.begin(), page.words.end(), [&](const auto& word) { return word.text == text; });
    EXPECT_NE(w, page.words.end()) << text;
    return w == page.words.end() ? none : *w;
}

double centre(const pdf_reader::Word& first, const pdf_reader::Word& last) { return (first.left + last.right) / 2; }

// What a case's page shows: its words and its pixels.
struct Printed {
    const pdf_reader::PageContent& page;
    const pdf_reader::RenderedPage& pixels;
};

class PrintCells : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        printer_ = printers_.addRecordingPrinter("Recorder");  // letter, portrait
        printers_.setDefaultPrinter("Recorder");
    }

    printing_testing::PrinterEnvironment printers_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
};

TEST_F(PrintCells, CellsPrintAsTheWorkbooksShowThem) {
    const struct {
        const char* workbook;
        std::function<void(const Printed&)> check;
    } cases[] = {
        {"merged_title",
         [](const Printed& p) {
             // Centred over A1:F1, whole.
             const auto& first = word(p.page, "Quarterly");
             EXPECT_NEAR(centre(first, word(p.page, "tabProof")), kLeft + (1.5 + 6 * 48 - 2.25) / 2, 0.5);
             EXPECT_GT(first.left, kLeft);
             word(p.page, "written");
         }},
        {"colours",
         [](const Printed& p) {
             // Rows of 15, 30, 15 and 30 points.
             EXPECT_EQ(p.pixels.at(kLeft + 48 + 24, kTop + 15 + 15), 0xFFFF00u);  // B2's fill
             EXPECT_EQ(p.pixels.at(kLeft + 96 + 24, kTop + 15 + 15), kWhite);
             EXPECT_EQ(p.pixels.at(kLeft + 96, kTop + 60 + 15), 0xFF0000u);  // C4's borders
             EXPECT_EQ(p.pixels.at(kLeft + 144, kTop + 60 + 15), 0xFF0000u);
             EXPECT_EQ(p.pixels.at(kLeft + 120, kTop + 60 + 15), kWhite);
             for (const auto& [text, colour] : {std::pair{"IIII", 0x0000FFu}, {"-7.0", 0xFF0000u}}) {
                 const auto& w = word(p.page, text);
                 EXPECT_TRUE(p.pixels.shows(colour, w.left, w.top, w.right, w.bottom)) << text;
             }
         }},
        {"numbers",
         [](const Printed& p) {
             for (const char* text : {"2024-03-15", "18:00", "-\u20ac1,234.50", "1/4", "-7.0"}) word(p.page, text);
             const auto& negative = word(p.page, "-7.0");
             EXPECT_TRUE(p.pixels.shows(0xFF0000, negative.left, negative.top, negative.right, negative.bottom));
         }},
        {"fill",
         [](const Printed& p) {
             // The format's spaces fill the room between the sign and the number.
             EXPECT_LT(word(p.page, "$").left, kLeft + 8);
             EXPECT_GT(word(p.page, "3.00").right, kLeft + 40);
         }},
        {"wrapped",
         [](const Printed& p) {
             // Two lines in each of A1 and B1, which grows to hold them.
             std::vector<const pdf_reader::Word*> purchase;
             for (const auto& w : p.page.words)
                 if (w.text == "Purchase") purchase.push_back(&w);
             ASSERT_EQ(purchase.size(), 2u);
             const auto& date = word(p.page, "Date");
             EXPECT_NEAR(date.left, kLeft + 1.5, 0.5);
             EXPECT_NEAR(date.top - purchase[0]->top, 15, 1);
             EXPECT_NEAR(word(p.page, "Price").left, kLeft + 48 + 1.5, 0.5);
             EXPECT_LE(purchase[0]->right, kLeft + 48);
             EXPECT_NEAR(word(p.page, "below").bottom, kTop + 45, 3);
         }},
        {"centre_continuous",
         [](const Printed& p) {
             // Across A1:D1, the cells after A1 being empty and centred across too.
             EXPECT_NEAR(centre(word(p.page, "Centred"), word(p.page, "heading")), kLeft + (1.5 + 4 * 48 - 2.25) / 2,
                         0.5);
         }},
        {"own_height",
         [](const Printed& p) {
             // Row 1 keeps its 15 points under a 24-point text.
             EXPECT_NEAR(word(p.page, "below").bottom, kTop + 30, 3);
         }},
        {"default_font",
         [](const Printed& p) {
             // Column A's 10 characters are digits of the workbook's Calibri 20 (Carlito here).
             double widest = 0;
             for (char digit = '0'; digit <= '9'; ++digit)
                 widest = std::max(widest, printing::textWidth({"Carlito", 20}, std::string(1, digit)));
             const double digit = std::round(widest / 0.75);
             EXPECT_GT(digit, 7);
             const double a = excel_model::detail::pixelsFromFileWidth(10, digit) * 0.75;
             EXPECT_NEAR(word(p.page, "b").left, kLeft + a + 1.5, 0.5);
         }},
        {"pictures",
         [](const Printed& p) {
             const struct {
                 double x, y;
                 unsigned colour;
             } points[] = {
                 // One cell: 30 by 15 points from C3.
                 {kLeft + 96 + 15, kTop + 30 + 7.5, 0xFF0000}, {kLeft + 96 - 2, kTop + 30 + 7.5, kWhite},
                 {kLeft + 96 + 15, kTop + 45 + 2, kWhite},
                 // Two cells: stretched from E2 to G4's corner.
                 {kLeft + 192 + 2, kTop + 15 + 2, 0x0000FF}, {kLeft + 288 - 2, kTop + 45 - 2, 0x0000FF},
                 {kLeft + 288 + 2, kTop + 30, kWhite},
                 // Absolute: 75 and 150 points from the sheet's corner.
                 {kLeft + 75 + 15, kTop + 150 + 7.5, 0x00FF00}, {kLeft + 75 + 15, kTop + 150 - 2, kWhite},
             };
             for (const auto& point : points)
                 EXPECT_EQ(p.pixels.at(point.x, point.y), point.colour) << point.x << ", " << point.y;
         }},
        {"picture_alone",
         [](const Printed& p) {
             // A sheet without cells prints its pictures.
             EXPECT_EQ(p.pixels.at(kLeft + 96 + 15, kTop + 30 + 7.5), 0xFF0000u);
             EXPECT_EQ(p.pixels.at(kLeft + 192 + 2, kTop + 15 + 2), 0x0000FFu);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workbook);
        Ref workbook = open(workbookFolder("cell-looks") + "/" + c.workbook + ".xlsx");
        const std::size_t before = printer_->jobs().size();
        ASSERT_EQ(call(workbook.get(), dispid::PrintOut, kMethod).status, S_OK);
        ASSERT_EQ(printer_->jobs().size(), before + 1);
        const std::string& pdf = printer_->jobs().back().pdf;
        const auto pages = pdf_reader::readPdf(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const pdf_reader::RenderedPage pixels(pdf, 0, 2);
        c.check({pages[0], pixels});
    }
}

}  // namespace
}  // namespace excel_tests
