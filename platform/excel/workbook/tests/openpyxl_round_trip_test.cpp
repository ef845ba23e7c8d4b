// A template written by openpyxl is opened, changed, saved as a copy and read back by openpyxl.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace excel_model {
namespace {

using testing::readFile;
using testing::runPython;

// The template has a first sheet with a bold caption, a number with its own format, a boolean, a
// formula, a cell that is cleared later, a merged range, landscape page setup and a set column
// width. It adds three more worksheets and a chartsheet moved back two places. The chartsheet
// starts fifth, so index 4-2 puts it third of five.
const char* kMakeTemplate = R"(
import sys, openpyxl
from openpyxl.styles import Font
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Header"
ws["A1"] = "Caption"; ws["A1"].font = Font(bold=True)
ws["B2"] = 3.25; ws["B2"].number_format = "0.0000"
ws["C3"] = True
ws["D4"] = "=1/0"
ws["E5"] = "old"
ws.merge_cells("A8:C8")
ws.page_setup.orientation = "landscape"
ws.column_dimensions["B"].width = 20
for name in ["Two", "Three", "Four"]:
    s = wb.create_sheet(name)
    s["A1"] = 1.5
cs = wb.create_chartsheet("Chart")
chart = BarChart()
chart.add_data(Reference(wb["Two"], min_col=1, min_row=1, max_row=1))
cs.add_chart(chart)
wb.move_sheet("Chart", offset=-2)
wb.save(sys.argv[1])
)";

// Prints one line per fact so the test can search for each expected line. Each cell line gives
// repr of the value, the number format and whether the font is bold.
const char* kReadBack = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", wb.sheetnames)
print("chartsheets", [c.title for c in wb.chartsheets])
ws = wb["Header"]
for ref in ["A1", "B2", "C3", "D4", "E5", "A10", "B10", "C10", "D10"]:
    c = ws[ref]
    print(ref, repr(c.value), c.number_format, c.font.b)
print("widths", ws.column_dimensions["A"].width, ws.column_dimensions["B"].width)
print("merged", [str(r) for r in ws.merged_cells.ranges])
print("orientation", ws.page_setup.orientation)
print("Two", wb["Two"]["A1"].value, wb["Two"]["A1"].number_format)
)";

TEST(OpenpyxlRoundTripTest, TemplateKeepsItsLookAndTakesTheChanges) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("template.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    runPython(kMakeTemplate, {original});
    const std::string originalBytes = readFile(original);

    // Five sheets but four worksheets: sheet(i) counts the chartsheet and worksheetAt(i) skips it,
    // so worksheetAt(2) is the sheet at position 3, Three.
    auto workbook = Workbook::open(original);
    ASSERT_EQ(workbook->sheetCount(), 5u);
    ASSERT_EQ(workbook->worksheetCount(), 4u);
    const char* names[] = {"Header", "Two", "Chart", "Three", "Four"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(workbook->sheet(i).name(), names[i]);
    EXPECT_EQ(workbook->sheet(2).kind(), SheetKind::Chart);
    EXPECT_EQ(workbook->sheet(2).worksheet(), nullptr);
    EXPECT_EQ(&workbook->worksheetAt(2), workbook->sheet(3).worksheet());

    Worksheet& header = workbook->worksheetAt(0);
    EXPECT_EQ(header.cell(1, 1), CellValue::fromText("Caption"));
    EXPECT_EQ(header.cell(2, 2), CellValue::fromNumber(3.25));
    EXPECT_EQ(header.numberFormat(2, 2), "0.0000");
    EXPECT_EQ(header.cell(3, 3), CellValue::fromBoolean(true));
    EXPECT_EQ(header.cell(4, 4), CellValue::empty());  // a formula openpyxl never computed
    // openpyxl stored 20 for column B, and the model reads it as 19.29. Column A has no width of
    // its own, so it reads as kStandardWidth.
    EXPECT_NEAR(header.columnWidth(2), 19.29, 1e-9);
    EXPECT_DOUBLE_EQ(header.columnWidth(1), Worksheet::kStandardWidth);

    // Row 10 gets one value of each kind, and E5 is cleared. Columns B to C over all rows (kRows)
    // get the format 0.000, and A1 gets the text format @.
    header.setCell(10, 1, CellValue::fromText("new"));
    header.setNumber(10, 2, 0.1);
    header.setCell(10, 3, CellValue::fromError(ErrorValue::Div0));
    header.setCell(10, 4, CellValue::fromBoolean(false));
    header.clearContents(5, 5, 5, 5);
    header.setNumberFormat(1, 2, Worksheet::kRows, 3, "0.000");
    header.setNumberFormat(1, 1, 1, 1, "@");
    header.setColumnWidth(1, 1, 15.0);
    workbook->saveCopyAs(copy);

    // Saving a copy must leave the original's bytes unchanged.
    EXPECT_EQ(readFile(original), originalBytes);
    // The workbook is still open and as it was.
    EXPECT_EQ(workbook->path(), original);
    EXPECT_EQ(header.cell(10, 1), CellValue::fromText("new"));

    const std::string report = runPython(kReadBack, {copy});
    // A1 keeps bold and takes @. D4 keeps its formula, which openpyxl reads as text. A10 and D10
    // lie outside columns B to C and stay General. Column A's width of 15 comes back as
    // 15.7109375, while B keeps 20.0.
    const char* expected[] = {
        "sheets ['Header', 'Two', 'Chart', 'Three', 'Four']",
        "chartsheets ['Chart']",
        "A1 'Caption' @ True",
        "B2 3.25 0.000 False",      // the whole column's format replaces the cell's
        "C3 True 0.000 False",
        "D4 '=1/0' General False",  // the template's formula stays
        "E5 None General False",
        "A10 'new' General False",
        "B10 0.1 0.000 False",
        "C10 '#DIV/0!' 0.000 False",
        "D10 False General False",
        "widths 15.7109375 20.0",
        "merged ['A8:C8']",
        "orientation landscape",
        "Two 1.5 General",
    };
    // Each line is searched for with its newline, so an expected line cannot match the start of a
    // longer one.
    for (const char* line : expected) {
        EXPECT_NE(report.find(std::string(line) + "\n"), std::string::npos) << line << "\nin:\n" << report;
    }
}

// Prints what testzip returns (None when every entry's checksum passes), the sheet's size read in
// read-only mode, the count of non-empty cells and three sample cells.
const char* kCheckLargeSheet = R"(
import sys, zipfile, openpyxl
print("damaged", zipfile.ZipFile(sys.argv[1]).testzip())
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)["Two"]
rows = list(ws.iter_rows(values_only=True))
print("rows", len(rows), "columns", len(rows[0]))
print("cells", sum(1 for row in rows for v in row if v is not None))
print("corners", rows[0][0], rows[-1][-1], rows[299][10])
)";

TEST(OpenpyxlRoundTripTest, ALargeSheetCompressedInPiecesIsOneSoundPart) {
    // Bands of rows too large for one piece, and smaller ones joined: several threads
    // compress the sheet, and every reader sees one part.
    testing::ScratchFolder folder;
    const std::string original = folder.file("template.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    runPython(kMakeTemplate, {original});
    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(1);
    // Rows 1 to 512 get 64 columns and rows 513 to 700 get 2, each value being row + column/100.
    // For example, row 1, column 1 is 1.01, and row 700, column 2 is 700.02.
    for (int32_t row = 1; row <= 700; ++row) {
        for (int32_t column = 1; column <= (row <= 512 ? 64 : 2); ++column) sheet.setNumber(row, column, row + column / 100.0);
    }
    // K300 lies inside the 64-column band, so the text replaces a number there. The count stays
    // 512*64 + 188*2 = 33144, and openpyxl finds the text at rows[299][10].
    sheet.setCell(300, 11, CellValue::fromText("text & more"));
    workbook->saveCopyAs(copy);

    const std::string report = runPython(kCheckLargeSheet, {copy});
    EXPECT_NE(report.find("damaged None\n"), std::string::npos) << report;
    EXPECT_NE(report.find("rows 700 columns 64\n"), std::string::npos) << report;
    // rows[-1][-1] is row 700, column 64, which was never set, hence None in the corners line.
    EXPECT_NE(report.find("cells " + std::to_string(512 * 64 + 188 * 2) + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("corners 1.01 None text & more\n"), std::string::npos) << report;
    // The library itself must also reopen the copy and read 700 + 2/100 at row 700, column 2.
    EXPECT_EQ(Workbook::open(copy)->worksheetAt(1).cell(700, 2), CellValue::fromNumber(700.02));
}

}  // namespace
}  // namespace excel_model
