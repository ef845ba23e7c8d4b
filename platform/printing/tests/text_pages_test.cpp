/*
 * Tests for printTextSheets, run against a recording printer that SetUp makes the default. The
 * tests cover where each text is drawn, how a large sheet is split across pages, how empty sheets
 * are skipped, and the error returned when there is no printer. Each test reads the recorded jobs
 * back from printer_, and some also parse the job's PDF.
 */
#include "printing/text_pages.h"

#include <gtest/gtest.h>
#include <winerror.h>

#include "pdf_reader.h"
#include "printing/testing.h"

namespace {

using printing::TextCell;
using printing::TextSheet;

class TextPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer_ = env_.addRecordingPrinter("Office Laser");  // 4800 x 6300 at 600 dpi
        env_.setDefaultPrinter("Office Laser");
    }
    printing_testing::PrinterEnvironment env_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
};

TEST_F(TextPagesTest, SheetBecomesAGridOfItsTexts) {
    TextSheet sheet;
    // The trailing true sets alignRight. The third row is empty, and the fourth has an empty cell
    // and the byte 0xFF, which is not valid UTF-8. Only five texts are drawn, because empty cells
    // draw nothing.
    sheet.rows = {{{"Name"}, {"Value", true}}, {{"alpha"}, {"1.5", true}}, {}, {{""}, {"x\xFF"}}};
    const auto out = printing::printTextSheets("Book1", {sheet});
    EXPECT_EQ(out.error, 0u);
    EXPECT_EQ(out.printer, "Office Laser");
    EXPECT_EQ(out.pages, 1);
    ASSERT_EQ(printer_->jobs().size(), 1u);
    const auto& doc = printer_->jobs()[0];
    EXPECT_EQ(doc.name, "Book1");
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto& d = doc.pages[0].drawings;
    ASSERT_EQ(d.size(), 5u);
    // A line is a sixth of an inch: 100 pixels at 600 dpi; rows keep their places.
    EXPECT_EQ(d[0].text, "Name");
    EXPECT_EQ(d[0].x, 0);
    EXPECT_EQ(d[0].y, 0);
    EXPECT_EQ(d[2].text, "alpha");
    EXPECT_EQ(d[2].y, 100);
    EXPECT_EQ(d[3].text, "1.5");
    // A right-aligned text still starts at its column's x. Column A is at least half an inch wide,
    // so column B's x is above zero.
    EXPECT_EQ(d[3].x, d[1].x);
    EXPECT_GT(d[3].x, 0);
    // Row index 3 keeps its place at 3 × 100 even though row 2 is empty.
    EXPECT_EQ(d[4].y, 300);
    EXPECT_EQ(d[4].text, "x\xEF\xBF\xBD");  // a byte that is no UTF-8 shows as U+FFFD
    const auto pages = pdf_reader::readPdf(doc.pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* text : {"Name", "Value", "alpha", "1.5"})
        EXPECT_NE(pages[0].text.find(text), std::string::npos) << text;
}

TEST_F(TextPagesTest, LargeSheetsGoDownThenOverOnAsManyPagesAsTheyNeed) {
    // 100 rows fit 63 to a page; columns of three inches fit two across 8 inches.
    TextSheet sheet;
    // 200 W's push every column to the three-inch cap of 1800 pixels. Two columns take 3600 of the
    // 4800 pixels, so column C starts a second band. At 63 rows a page, each band needs two pages,
    // giving four.
    const std::string wide(200, 'W');
    for (int r = 0; r < 100; ++r)
        sheet.rows.push_back({{"r" + std::to_string(r) + wide}, {"b" + std::to_string(r) + wide},
                              {"c" + std::to_string(r) + wide}});
    const auto out = printing::printTextSheets("Big", {sheet});
    EXPECT_EQ(out.error, 0u);
    EXPECT_EQ(out.pages, 4);
    ASSERT_EQ(printer_->jobs().size(), 1u);
    const auto& pages = printer_->jobs()[0].pages;
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].drawings.front().text.substr(0, 2), "r0");
    EXPECT_EQ(pages[1].drawings.front().text.substr(0, 3), "r63");
    EXPECT_EQ(pages[2].drawings.front().text.substr(0, 2), "c0");
    EXPECT_EQ(pages[3].drawings.front().text.substr(0, 3), "c63");
    // The first page holds rows 0 to 62 of columns A and B.
    EXPECT_EQ(pages[0].drawings.size(), 63u * 2);
    for (const auto& page : pages)
        for (const auto& d : page.drawings) EXPECT_LE(d.x + d.width, 4800);
}

TEST_F(TextPagesTest, EachSheetStartsAPageAndEmptySheetsPrintNothing) {
    TextSheet one, empty, two;
    one.rows = {{{"first"}}};
    // Cells with empty text count as unused, so this sheet adds no page.
    empty.rows = {{{""}, {""}}};
    two.rows = {{{"second"}}};
    EXPECT_EQ(printing::printTextSheets("Book", {one, empty, two}).pages, 2);
    ASSERT_EQ(printer_->jobs().size(), 1u);
    EXPECT_EQ(printer_->jobs()[0].pages.at(1).drawings.at(0).text, "second");

    // With no pages, nothing is sent to the printer and no error is reported.
    const auto none = printing::printTextSheets("Blank", {empty});
    EXPECT_EQ(none.error, 0u);
    EXPECT_EQ(none.pages, 0);
    EXPECT_EQ(printer_->jobs().size(), 1u);
}

TEST_F(TextPagesTest, WithoutADefaultPrinterNothingIsPrinted) {
    // Without a default printer the call returns before any page is started.
    env_.setDefaultPrinter(std::nullopt);
    TextSheet sheet;
    sheet.rows = {{{"x"}}};
    const auto out = printing::printTextSheets("Book", {sheet});
    EXPECT_EQ(out.error, static_cast<std::uint32_t>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_TRUE(printer_->jobs().empty());
}

}  // namespace
