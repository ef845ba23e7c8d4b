// Reading the features of .xlsx files as Excel, LibreOffice and openpyxl write them, from
// packages made of literal XML.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace excel_model {
namespace {

using testing::Parts;
using testing::sheetXml;
using testing::workbookParts;
using testing::writeZip;

// Writes the parts as a zip named book.xlsx inside the scratch folder and opens it; the file stays
// there, so a test that saves a copy can put it beside the original.
std::unique_ptr<Workbook> openParts(const testing::ScratchFolder& folder, const Parts& parts) {
    const std::string path = folder.file("book.xlsx");
    writeZip(path, parts);
    return Workbook::open(path);
}

TEST(XlsxReadTest, ValuesOfEveryKind) {
    // Shared strings in index order: 0 is plain, 1 keeps its outer blanks through xml:space, 2 is
    // rich text whose runs are joined while the phonetic rPh text is left out, and 3 uses the
    // _xHHHH_ escapes, where _x005F_ is an escaped underscore, so _x005F_x0041_ reads back as the
    // literal _x0041_.
    const std::string strings =
        "<si><t>plain</t></si>"
        "<si><t xml:space=\"preserve\">  spaced  </t></si>"
        "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> tail</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>"
        "<si><t>line_x000D_break &amp; _x005F_x0041_</t></si>";
    // Row 1 holds the four shared strings by index and two inline strings. Row 2 covers an
    // exponent, explicit t="n", booleans, formulas whose cached v is what gets read, an ISO date
    // and an empty styled cell. Row 3 lists error codes ending with #SPILL!.
    const std::string cells =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>runs</t></r></is></c>"
        "</row><row r=\"2\">"
        "<c r=\"A2\"><v>-1.5E-3</v></c>"
        "<c r=\"B2\" t=\"n\"><v>42</v></c>"
        "<c r=\"C2\" t=\"b\"><v>1</v></c>"
        "<c r=\"D2\" t=\"b\"><v>0</v></c>"
        "<c r=\"E2\"><f>1+1</f><v>2</v></c>"
        "<c r=\"F2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
        "<c r=\"G2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"H2\" t=\"d\"><v>2024-03-01T12:00:00</v></c>"
        "<c r=\"I2\" s=\"0\"/>"
        "</row><row r=\"3\">"
        "<c r=\"A3\" t=\"e\"><v>#NULL!</v></c><c r=\"B3\" t=\"e\"><v>#VALUE!</v></c>"
        "<c r=\"C3\" t=\"e\"><v>#REF!</v></c><c r=\"D3\" t=\"e\"><v>#NAME?</v></c>"
        "<c r=\"E3\" t=\"e\"><v>#NUM!</v></c><c r=\"F3\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"G3\" t=\"e\"><v>#SPILL!</v></c>"
        "</row>";
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, workbookParts({sheetXml(cells)}, strings));
    const Worksheet& sheet = workbook->worksheetAt(0);
    // Each entry is row, column, expected value. G2's cached #DIV/0! is read as an error, not as
    // text. H2's ISO date becomes the 1900-system serial 45352.5, because this workbook sets no
    // date1904.
    const std::tuple<int, int, CellValue> expected[] = {
        {1, 1, CellValue::fromText("plain")},
        {1, 2, CellValue::fromText("  spaced  ")},
        {1, 3, CellValue::fromText("bold tail")},
        {1, 4, CellValue::fromText("line\rbreak & _x0041_")},
        {1, 5, CellValue::fromText("inline")},
        {1, 6, CellValue::fromText("inruns")},
        {2, 1, CellValue::fromNumber(-1.5e-3)},
        {2, 2, CellValue::fromNumber(42)},
        {2, 3, CellValue::fromBoolean(true)},
        {2, 4, CellValue::fromBoolean(false)},
        {2, 5, CellValue::fromNumber(2)},
        {2, 6, CellValue::fromText("ab")},
        {2, 7, CellValue::fromError(ErrorValue::Div0)},
        {2, 8, CellValue::fromNumber(45352.5)},
        {2, 9, CellValue::empty()},
        {3, 1, CellValue::fromError(ErrorValue::Null)},
        {3, 2, CellValue::fromError(ErrorValue::Value)},
        {3, 3, CellValue::fromError(ErrorValue::Ref)},
        {3, 4, CellValue::fromError(ErrorValue::Name)},
        {3, 5, CellValue::fromError(ErrorValue::Num)},
        {3, 6, CellValue::fromError(ErrorValue::NA)},
        {3, 7, CellValue::fromError(ErrorValue::Value)},  // errors newer than the classic seven
    };
    // The streamed row and column name the failing entry in the output.
    for (const auto& [row, column, value] : expected) {
        EXPECT_EQ(sheet.cell(row, column), value) << row << "," << column;
    }
}

// A date written as ISO text is the serial day of the workbook's own date system.
TEST(XlsxReadTest, IsoDatesCountInTheWorkbooksDateSystem) {
    // Times add a day fraction (T06:00 gives .25, T12:00 gives .5) and a trailing Z is accepted.
    // From March 1900 on, the two columns differ by 1462, as 1904-01-01 at 1462 and 0 shows;
    // before March they differ by 1461, as 1900-02-28 at 59 and -1402 shows.
    const struct {
        const char* text;
        double serial1900;
        double serial1904;
    } cases[] = {
        {"1900-01-01", 1, -1460},
        {"1900-02-28", 59, -1402},
        {"1900-03-01", 61, -1401},  // the 1900 system counts a 29 February 1900 between
        {"1904-01-01", 1462, 0},
        {"1904-01-02T06:00:00", 1463.25, 1.25},
        {"2024-03-01T12:00:00Z", 45352.5, 43890.5},
    };
    // The cells carry no r attribute, so each date lands in the next column of row 1 in the order
    // of cases, which expectDates follows with column++.
    std::string cells = "<row r=\"1\">";
    for (const auto& c : cases) cells += std::string("<c t=\"d\"><v>") + c.text + "</v></c>";
    cells += "</row>";
    // The same sheet is read once in each date system. For 1904, replace with length 0 inserts a
    // workbookPr in front of <sheets>; without <sheets>, find would return npos and replace would
    // throw.
    for (const bool dates1904 : {false, true}) {
        SCOPED_TRACE(dates1904 ? "1904" : "1900");
        Parts parts = workbookParts({sheetXml(cells)});
        for (auto& [name, xml] : parts)
            if (dates1904 && name == "xl/workbook.xml")
                xml.replace(xml.find("<sheets>"), 0, "<workbookPr date1904=\"1\"/>");
        // ASSERT_EQ on the date system returns only from this lambda. The lambda runs on both the
        // opened file and its saved copy.
        const auto expectDates = [&](const Workbook& workbook) {
            ASSERT_EQ(workbook.dates1904(), dates1904);
            int column = 1;
            for (const auto& c : cases)
                EXPECT_EQ(workbook.worksheetAt(0).cell(1, column++),
                          CellValue::fromNumber(dates1904 ? c.serial1904 : c.serial1900))
                    << c.text;
        };
        testing::ScratchFolder folder;
        auto workbook = openParts(folder, parts);
        expectDates(*workbook);
        // A copy whose sheet is written out again keeps the days.
        workbook->worksheetAt(0).setNumber(2, 1, 1);
        // The copy is reopened from disk, so the check covers the serials the writer put into the
        // sheet part, read in the system the workbook part declares.
        const std::string copy = folder.file("copy.xlsx");
        workbook->saveCopyAs(copy);
        expectDates(*Workbook::open(copy));
    }
}

TEST(XlsxReadTest, PositionsWithoutReferencesAndWrongDimensions) {
    // Rows and cells without r take the next position: the first row is 1 with cells A1 and B1,
    // the row after r="5" is 6, and the cell after C5 is D5.
    const std::string cells =
        "<row><c><v>1</v></c><c><v>2</v></c></row>"       // row 1: A1, B1
        "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"  // D5 follows C5
        "<row><c r=\"B6\"><v>5</v></c></row>";            // row 6
    // The sheet is read with no dimension, one too small and one too large. The used range is
    // {1,1,6,4} each time, so it comes from the cells present. Bounds runs first row, first
    // column, last row, last column.
    for (const std::string dimension : {"", "<dimension ref=\"A1\"/>", "<dimension ref=\"A1:XFD1048576\"/>"}) {
        testing::ScratchFolder folder;
        auto workbook = openParts(folder, workbookParts({sheetXml(cells, dimension)}));
        const Worksheet& sheet = workbook->worksheetAt(0);
        EXPECT_EQ(sheet.cell(1, 1), CellValue::fromNumber(1));
        EXPECT_EQ(sheet.cell(1, 2), CellValue::fromNumber(2));
        EXPECT_EQ(sheet.cell(5, 3), CellValue::fromNumber(3));
        EXPECT_EQ(sheet.cell(5, 4), CellValue::fromNumber(4));
        EXPECT_EQ(sheet.cell(6, 2), CellValue::fromNumber(5));
        EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{1, 1, 6, 4})) << dimension;
    }
}

TEST(XlsxReadTest, NumberFormatsOfCellsRowsAndColumns) {
    // Custom format 170 plus five cell formats: 0 General, 1 built-in 14, 2 custom 170 without
    // applyNumberFormat, 3 built-in 10 with a bold font, 4 built-in 49. xf 2 still yields its
    // custom code, so the id counts whether or not applyNumberFormat is set.
    const std::string styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"0.0&quot;kg&quot;\"/></numFmts>"
        "<fonts count=\"2\"><font/><font><b/></font></fonts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"170\"/><xf numFmtId=\"10\" fontId=\"1\"><alignment horizontal=\"center\"/></xf>"
        "<xf numFmtId=\"49\"/></cellXfs>";
    // Row 1 holds cells styled 1 to 3, plus D1 styled 99, past the five cell formats. Row 3 is an
    // empty row whose style 4 applies through customFormat. Row 2 has no element at all.
    const std::string cells =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>1</v></c>"
        "<c r=\"C1\" s=\"3\"/><c r=\"D1\" s=\"99\"><v>1</v></c></row>"
        "<row r=\"3\" s=\"4\" customFormat=\"1\" ht=\"30\" customHeight=\"1\"/>";
    // Columns 5 and 6 take cell format 2, which empty cells there inherit unless their row has a
    // format of its own.
    const std::string cols = "<cols><col min=\"5\" max=\"6\" width=\"12\" style=\"2\" customWidth=\"1\"/></cols>";
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, workbookParts({sheetXml(cells, cols)}, "", styles));
    const Worksheet& sheet = workbook->worksheetAt(0);
    // A position without a cell falls back to its row, then its column, then General. E2 gets the
    // column's 170, G2 gets neither, and G3 gets the row's 49, shown as @.
    const std::tuple<int, int, const char*> expected[] = {
        {1, 1, "m/d/yyyy"},  // built in
        {1, 2, "0.0\"kg\""},  // custom
        {1, 3, "0.00%"},      // a cell without a value keeps its format
        {1, 4, "General"},    // a format index the styles lack
        {2, 5, "0.0\"kg\""},  // from the column
        {2, 6, "0.0\"kg\""},
        {2, 7, "General"},
        {3, 7, "@"},          // from the row
        {3, 5, "@"},          // the row's format wins over the column's
    };
    for (const auto& [row, column, format] : expected) {
        EXPECT_EQ(sheet.numberFormat(row, column), format) << row << "," << column;
    }
}

TEST(XlsxReadTest, FontsAlignmentRowsAndPageLayout) {
    // Font 0 is Arial 10, font 1 only bold, and font 2 is Cambria 14 with b val="0" and i val="1".
    // Cell format 0 uses font 1, format 1 uses font 2 with an alignment, and format 2 points at
    // the absent font 7. No cell takes the dxf's size 30.
    const std::string styles =
        "<fonts count=\"3\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/></font>"
        "<font><b val=\"0\"/><i val=\"1\"/><sz val=\"14\"/><name val=\"Cambria\"/></font></fonts>"
        "<cellXfs count=\"3\"><xf fontId=\"1\"/><xf fontId=\"2\"><alignment horizontal=\"right\" "
        "vertical=\"top\"/></xf><xf fontId=\"7\"/></cellXfs>"
        "<dxfs count=\"1\"><dxf><font><b/><sz val=\"30\"/></font></dxf></dxfs>";
    // Row 2 is hidden but has no ht, so its rowHeight is nullopt though the row itself is hidden.
    const std::string cells =
        "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c>"
        "<c r=\"B1\" s=\"1\"><v>2</v></c><c r=\"C1\" s=\"2\"/></row><row r=\"2\" hidden=\"1\"><c r=\"A2\"><v>3</v></c></row>";
    const std::string before =
        "<sheetFormatPr defaultRowHeight=\"12.75\"/><cols><col min=\"2\" max=\"3\" width=\"9\" "
        "hidden=\"1\"/></cols>";
    const std::string after =
        "<printOptions gridLines=\"1\" headings=\"true\"/>"
        "<pageMargins left=\"0.25\" right=\"0.3\" top=\"1\" bottom=\"1.5\" header=\"0.3\" footer=\"0.3\"/>"
        "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>";
    Parts parts = workbookParts({sheetXml(cells, before, after), sheetXml("")}, "", styles);
    // The 9 added to find skips the characters of </sheets>. Of the two print areas inserted
    // there, one is local to sheet 0 and one has no localSheetId. The expected printArea {2,2,4,3}
    // is B2:C4, so the sheet-local name is the one read.
    for (auto& [name, xml] : parts) {
        if (name != "xl/workbook.xml") continue;
        const auto end = xml.find("</sheets>") + 9;
        xml.insert(end, "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                        "Sheet1!$B$2:$C$4</definedName><definedName name=\"_xlnm.Print_Area\">"
                        "Sheet1!$A$1</definedName></definedNames>");
    }
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, parts);
    const Worksheet& sheet = workbook->worksheetAt(0);

    // The default font is font 0 even though cell format 0 names font 1, so the default is not
    // taken from cell format 0.
    EXPECT_EQ(workbook->defaultFont(), (Font{"Arial", 10, false, false}));
    EXPECT_EQ(sheet.font(1, 1), (Font{"Arial", 10, true, false}));  // what it leaves out is the first's
    EXPECT_EQ(sheet.font(1, 2), (Font{"Cambria", 14, false, true}));
    EXPECT_EQ(sheet.font(1, 3), workbook->defaultFont());            // a font index the styles lack
    EXPECT_EQ(sheet.alignment(1, 2), (Alignment{HorizontalAlignment::Right, VerticalAlignment::Top}));
    // A cell format without an alignment element reads as a default-constructed Alignment.
    EXPECT_EQ(sheet.alignment(1, 1), Alignment{});

    EXPECT_EQ(sheet.rowHeight(1), 30.0);
    EXPECT_EQ(sheet.rowHeight(2), std::nullopt);
    EXPECT_EQ(sheet.defaultRowHeight(), 12.75);
    EXPECT_TRUE(sheet.rowHidden(2));
    EXPECT_FALSE(sheet.rowHidden(1));
    EXPECT_FALSE(sheet.columnHidden(1));
    EXPECT_TRUE(sheet.columnHidden(3));

    const Worksheet::PageLayout& layout = sheet.pageLayout();
    EXPECT_EQ(layout.leftMargin, 0.25);
    EXPECT_EQ(layout.rightMargin, 0.3);
    EXPECT_EQ(layout.topMargin, 1.0);
    EXPECT_EQ(layout.bottomMargin, 1.5);
    EXPECT_TRUE(layout.landscape);
    EXPECT_EQ(layout.paperSize, 9u);
    EXPECT_TRUE(layout.gridLines);
    // headings="true" counts as true just as gridLines="1" does.
    EXPECT_TRUE(layout.headings);
    EXPECT_EQ(layout.printArea, (std::vector<Worksheet::Bounds>{{2, 2, 4, 3}}));

    // A sheet that says nothing: the application's defaults, the used range.
    const Worksheet::PageLayout& plain = workbook->worksheetAt(1).pageLayout();
    EXPECT_EQ(plain.leftMargin, 0.7);
    EXPECT_EQ(plain.topMargin, 0.75);
    EXPECT_FALSE(plain.landscape || plain.gridLines || plain.headings);
    EXPECT_TRUE(plain.printArea.empty());
    // The second sheet has no sheetFormatPr, so its default row height is nullopt rather than a
    // fallback number.
    EXPECT_EQ(workbook->worksheetAt(1).defaultRowHeight(), std::nullopt);
}

TEST(XlsxReadTest, ColumnWidths) {
    // Stored widths carry padding that the reader takes off: 9.140625 reads as 8.43, 15.7109375 as
    // 15, and the default 13.7109375 as 13. The hidden range from 255 to 16384 has width 0.
    const std::string cols =
        "<sheetFormatPr defaultColWidth=\"13.7109375\" defaultRowHeight=\"15\"/>"
        "<cols><col min=\"1\" max=\"2\" width=\"9.140625\" customWidth=\"1\"/>"
        "<col min=\"3\" max=\"3\" width=\"15.7109375\" customWidth=\"1\"/>"
        "<col min=\"255\" max=\"16384\" width=\"0\" hidden=\"1\"/></cols>";
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, workbookParts({sheetXml("", cols)}));
    const Worksheet& sheet = workbook->worksheetAt(0);
    // EXPECT_DOUBLE_EQ allows four units in the last place, which covers rounding left by the
    // width conversion.
    EXPECT_DOUBLE_EQ(sheet.columnWidth(1), 8.43);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 8.43);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), 15.0);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(4), 13.0);  // the sheet's default
    EXPECT_DOUBLE_EQ(sheet.columnWidth(256), 0.0);
}

TEST(XlsxReadTest, SheetsInWorkbookOrderWithChartSheetsAndAbsoluteTargets) {
    // The two worksheets' A1 cells hold 1 and 2. The loop replaces the workbook and its
    // relationships so that the listed order differs from the part order.
    Parts parts = workbookParts({sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                 sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")});
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (auto& [name, data] : parts) {
        if (name == "xl/workbook.xml") {
            // Order: Sheet2, a chart sheet, Sheet1.
            data = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"" + rel + "\"><sheets><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/>"
                   "<sheet name=\"Plot\" sheetId=\"3\" r:id=\"rIdC\"/>"
                   "<sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        }
        // Targets come in three forms: rooted at the package with a leading slash, relative with .
        // and .. segments, and plain relative to xl/. All must resolve to the parts written.
        if (name == "xl/_rels/workbook.xml.rels") {
            data = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"./worksheets/../worksheets/sheet2.xml\"/>"
                   "<Relationship Id=\"rIdC\" Type=\"" + rel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                   "</Relationships>";
        }
    }
    // Added by hand because the relationship above points at it; a chartsheet root with no content
    // is enough for a chart sheet.
    parts.emplace_back("xl/chartsheets/sheet1.xml",
                       "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>");
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, parts);
    // sheetCount includes the chart, while worksheetCount and worksheetAt skip it. So
    // worksheetAt(0) is Second, holding 2, and worksheetAt(1) is First, holding 1.
    ASSERT_EQ(workbook->sheetCount(), 3u);
    ASSERT_EQ(workbook->worksheetCount(), 2u);
    EXPECT_EQ(workbook->sheet(0).name(), "Second");
    EXPECT_EQ(workbook->sheet(1).kind(), SheetKind::Chart);
    EXPECT_EQ(workbook->sheet(2).name(), "First");
    EXPECT_EQ(workbook->worksheetAt(0).cell(1, 1), CellValue::fromNumber(2));
    EXPECT_EQ(workbook->worksheetAt(1).cell(1, 1), CellValue::fromNumber(1));
    // Indices past the end throw std::out_of_range for both kinds of lookup.
    EXPECT_THROW(workbook->sheet(3), std::out_of_range);
    EXPECT_THROW(workbook->worksheetAt(2), std::out_of_range);
}

TEST(XlsxReadTest, PrefixedElementNames) {
    // Every element carries the x prefix bound to the main namespace. Rows, cells and inline text
    // are still found, so elements are matched by namespace rather than by their literal prefixed
    // names.
    const std::string sheet =
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>pre</x:t></x:is></x:c>"
        "<x:c r=\"C2\"><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, workbookParts({sheet}));
    EXPECT_EQ(workbook->worksheetAt(0).cell(2, 2), CellValue::fromText("pre"));
    EXPECT_EQ(workbook->worksheetAt(0).cell(2, 3), CellValue::fromNumber(7));
}

}  // namespace
}  // namespace excel_model

namespace excel_model {
namespace {

// Where a part's root element and its relationship's type disagree, the part decides; a copy
// keeps every sheet and opens again.
TEST(XlsxReadTest, EachListedSheetIsWhatItsPartHoldsWhateverItsRelationshipClaims) {
    // The middle part is a chartsheet root with no namespace at all.
    Parts parts = workbookParts({sheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"), "<chartsheet/>",
                                 sheetXml("<row r=\"1\"><c r=\"A1\"><v>9</v></c></row>")});
    for (auto& [name, data] : parts) {
        if (name != "xl/_rels/workbook.xml.rels") continue;
        // Sheet 1's relationship type becomes calcChain and sheet 3's becomes chartsheet, while
        // sheet 2's still says worksheet. The claim includes the target, so each find hits one
        // relationship. Only the length of /worksheet is swapped.
        for (const auto& [sheet, type] : {std::pair{"1", "/calcChain"}, {"3", "/chartsheet"}}) {
            const std::string claim = std::string("/worksheet\" Target=\"worksheets/sheet") + sheet;
            data.replace(data.find(claim), std::strlen("/worksheet"), type);
        }
    }
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, parts);
    const std::string copy = folder.file("copy.xlsx");
    workbook->saveCopyAs(copy);
    // Both the workbook read from the changed file and its reopened copy must show the kinds their
    // parts hold. std::move hands the first workbook to the list, leaving workbook empty for the
    // rest of the test.
    for (const auto& opened : {std::move(workbook), Workbook::open(copy)}) {
        ASSERT_EQ(opened->sheetCount(), 3u);
        EXPECT_EQ(opened->sheet(0).kind(), SheetKind::Worksheet);
        EXPECT_EQ(opened->sheet(1).kind(), SheetKind::Chart);
        EXPECT_EQ(opened->sheet(2).kind(), SheetKind::Worksheet);
        EXPECT_EQ(opened->worksheetAt(0).cell(1, 1), CellValue::fromNumber(7));
        EXPECT_EQ(opened->worksheetAt(1).cell(1, 1), CellValue::fromNumber(9));
    }
}

}  // namespace
}  // namespace excel_model
