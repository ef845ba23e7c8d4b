// Saving copies: what the model holds comes back, what it does not hold passes through, and a
// copy that cannot be written leaves nothing behind.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>

namespace excel_model {
namespace {

using testing::Parts;
using testing::sheetXml;
using testing::workbookParts;

// Returns one zip entry's bytes, or the marker <no archive> or <no entry>, so a test can compare a
// part's text or check that it is gone. zip_discard closes without writing. A read error ends the
// loop and keeps what was read so far.
std::string entry(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return "<no archive>";
    std::string data;
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
        char buffer[4096];
        zip_int64_t got;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<std::size_t>(got));
        zip_fclose(file);
    } else {
        data = "<no entry>";
    }
    zip_discard(archive);
    return data;
}

// Lists a folder's entry names without descending. They are sorted because directory_iterator
// gives no fixed order, which lets a test compare against an exact list.
std::vector<std::string> folderContents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XlsxSaveTest, ValuesAndTextsComeBackAsTheyWere) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("book.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    // Both sheets are written to below, so each sheet part of the copy comes from the writer.
    testing::writeZip(original, workbookParts({sheetXml(""), sheetXml("")}));
    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(0);
    // Numbers that need all 17 significant digits, texts with markup and control characters, an
    // underscore escape that must stay literal, non-ASCII text, the empty text, booleans, the
    // seven classic errors and the last cell of the classic 65536 x 256 grid.
    const std::tuple<int, int, CellValue> values[] = {
        {1, 1, CellValue::fromNumber(0.1)},
        {1, 2, CellValue::fromNumber(-1.2345678901234567e-300)},
        {1, 3, CellValue::fromNumber(123456789012345680.0)},
        {2, 1, CellValue::fromText("a < b & \"c\" > 'd'")},
        {2, 2, CellValue::fromText("tab\tnew line\ncarriage\rbell\x07 end  ")},
        {2, 3, CellValue::fromText("_x0041_ stays literal")},
        {2, 4, CellValue::fromText("Grüße, 日本, 🙂")},
        {2, 5, CellValue::fromText("")},
        {2, 6, CellValue::fromText("  blanks at both ends  ")},
        {3, 1, CellValue::fromBoolean(true)},
        {3, 2, CellValue::fromBoolean(false)},
        {4, 1, CellValue::fromError(ErrorValue::Null)},
        {4, 2, CellValue::fromError(ErrorValue::Div0)},
        {4, 3, CellValue::fromError(ErrorValue::Value)},
        {4, 4, CellValue::fromError(ErrorValue::Ref)},
        {4, 5, CellValue::fromError(ErrorValue::Name)},
        {4, 6, CellValue::fromError(ErrorValue::Num)},
        {4, 7, CellValue::fromError(ErrorValue::NA)},
        {65536, 256, CellValue::fromNumber(7)},
    };
    for (const auto& [row, column, value] : values) sheet.setCell(row, column, value);
    // Bytes that are not UTF-8 become U+FFFD rather than a broken file.
    sheet.setCell(5, 1, CellValue::fromText("bad \xff byte"));
    // A non-finite number cannot be written: the copy holds #NUM!.
    sheet.setNumber(5, 2, std::numeric_limits<double>::quiet_NaN());
    workbook->worksheetAt(1).setNumber(2, 2, 5.0);
    workbook->saveCopyAs(copy);

    // Each value is read back by this library and must compare equal to what was set.
    auto reread = Workbook::open(copy);
    const Worksheet& back = reread->worksheetAt(0);
    for (const auto& [row, column, value] : values) {
        EXPECT_EQ(back.cell(row, column), value) << row << "," << column;
    }
    // EF BF BD are the UTF-8 bytes of U+FFFD, in place of the single byte \xff.
    EXPECT_EQ(back.cell(5, 1), CellValue::fromText("bad \xEF\xBF\xBD byte"));
    EXPECT_EQ(back.cell(5, 2), CellValue::fromError(ErrorValue::Num));
    // The far cell set above stretches the used range to row 65536 and column 256.
    EXPECT_EQ(back.usedRange(), (Worksheet::Bounds{1, 1, 65536, 256}));
    EXPECT_EQ(reread->worksheetAt(1).cell(2, 2), CellValue::fromNumber(5.0));
    // Other readers drop a text's outer blanks unless the file says to keep them.
    EXPECT_NE(entry(copy, "xl/sharedStrings.xml").find("<si><t xml:space=\"preserve\">  blanks at both ends  </t></si>"),
              std::string::npos);

    // openpyxl checks the copy independently. Printing reprs shows that 0.1 came back exactly and
    // makes A2's quotes visible.
    const std::string report = testing::runPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(repr(ws["A1"].value), repr(ws["A2"].value), repr(ws["D2"].value), ws["A3"].value, ws["B4"].value, ws["IV65536"].value)
)", {copy});
    // Python's repr of a text with both quote kinds uses single quotes and escapes the inner ones,
    // hence \\'d\\'. IV65536 is row 65536, column 256.
    EXPECT_EQ(report, "0.1 'a < b & \"c\" > \\'d\\'' 'Grüße, 日本, 🙂' True #DIV/0! 7\n");
}

TEST(XlsxSaveTest, FormatsWidthsAndNewPartsForAFileThatHadNone) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("bare.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    // The original has one valued cell, so every format and width below is new in the copy.
    testing::writeZip(original, workbookParts({sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(0);
    sheet.setCell(1, 2, CellValue::fromText("text"));
    // The arguments are first row, first column, last row, last column: A1 alone, then columns C
    // and D on every row up to kRows.
    sheet.setNumberFormat(1, 1, 1, 1, "0.000");
    sheet.setNumberFormat(1, 3, Worksheet::kRows, 4, "#,##0.0 \"u\"");
    // The arguments are first column, last column, width: A gets 15, and C and D get 13.
    sheet.setColumnWidth(1, 1, 15.0);
    sheet.setColumnWidth(3, 4, 13.0);
    workbook->saveCopyAs(copy);

    auto reread = Workbook::open(copy);
    const Worksheet& back = reread->worksheetAt(0);
    EXPECT_EQ(back.cell(1, 2), CellValue::fromText("text"));
    EXPECT_EQ(back.numberFormat(1, 1), "0.000");
    // Row 400 has no cell, so its format comes from the range that covered all rows.
    EXPECT_EQ(back.numberFormat(400, 4), "#,##0.0 \"u\"");
    EXPECT_DOUBLE_EQ(back.columnWidth(1), 15.0);
    EXPECT_DOUBLE_EQ(back.columnWidth(4), 13.0);

    const std::string report = testing::runPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["A1"].number_format, ws["B1"].value, ws.column_dimensions["A"].width, ws.column_dimensions["C"].width)
)", {copy});
    // openpyxl sees the stored widths with the padding the reader takes off: 15 is written as
    // 15.7109375 and 13 as 13.7109375.
    EXPECT_EQ(report, "0.000 text 15.7109375 13.7109375\n");
}

TEST(XlsxSaveTest, CellsAndColumnsAnywhereInTheGridAreKept) {
    // Far beyond the classic 65536 x 256: KN is column 300, ZZ 702, XFD 16384. Formatting-only
    // cells and rows there are kept as well as values; cells past XFD1048576 carry nothing.
    const std::string cells =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"KN1\"><v>2.5</v></c><c r=\"XFD1\" s=\"1\"/><c r=\"XFE1\"/></row>"
        "<row r=\"70000\"><c r=\"A70000\" t=\"inlineStr\"><is><t>far</t></is></c></row>"
        "<row r=\"1048576\" ht=\"20\" customHeight=\"1\"><c r=\"XFD1048576\"><f>A1*2</f><v>2</v></c></row>";
    // Widths for B to C, for ZZ alone, a hidden pair ending at XFD, and a range from 16385 past
    // XFD, which the copy leaves out.
    const std::string cols =
        "<cols><col min=\"2\" max=\"3\" width=\"12.7109375\" customWidth=\"1\"/>"
        "<col min=\"702\" max=\"702\" width=\"20.7109375\" customWidth=\"1\"/>"
        "<col min=\"16383\" max=\"16384\" width=\"0\" hidden=\"1\"/><col min=\"16385\" max=\"20000\" width=\"3\"/></cols>";
    // Cell format 1 is built-in 10, which reads back as 0.00% on XFD1.
    const std::string styles =
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"10\"/></cellXfs>";
    testing::ScratchFolder folder;
    const std::string original = folder.file("wide.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    testing::writeZip(original, workbookParts({sheetXml(cells, cols)}, "", styles));

    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(0);
    // The bounds reach the grid's last row and column, because formatting-only XFD1 counts. XFE1
    // lies past the grid and adds nothing.
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{1, 1, 1048576, 16384}));
    // Writing A2 makes the writer produce the sheet part anew. The checks on the part's text below
    // depend on this.
    sheet.setNumber(2, 1, 3.0);
    workbook->saveCopyAs(copy);

    auto reread = Workbook::open(copy);
    const Worksheet& back = reread->worksheetAt(0);
    EXPECT_EQ(back.cell(1, 300), CellValue::fromNumber(2.5));
    EXPECT_EQ(back.cell(70000, 1), CellValue::fromText("far"));
    EXPECT_EQ(back.cell(1048576, 16384), CellValue::fromNumber(2));
    EXPECT_EQ(back.numberFormat(1, 16384), "0.00%");
    EXPECT_EQ(back.cell(2, 1), CellValue::fromNumber(3));
    EXPECT_DOUBLE_EQ(back.columnWidth(702), 20.0);
    EXPECT_DOUBLE_EQ(back.columnWidth(16384), 0.0);
    // Column 701 lies between the width ranges and the sheet gives no default width, so it reads
    // 8.43.
    EXPECT_DOUBLE_EQ(back.columnWidth(701), 8.43);

    const std::string sheetPart = entry(copy, "xl/worksheets/sheet1.xml");
    // Pieces of the rewritten part: the dimension is recomputed, the hidden columns gain
    // customWidth="1", the range past XFD is gone, row 1 ends after XFD1 without XFE1, and the
    // last row keeps its height and formula.
    for (const char* kept : {"<dimension ref=\"A1:XFD1048576\"/>",
                             "<cols><col min=\"2\" max=\"3\" width=\"12.7109375\" customWidth=\"1\"/>"
                             "<col min=\"702\" max=\"702\" width=\"20.7109375\" customWidth=\"1\"/>"
                             "<col min=\"16383\" max=\"16384\" width=\"0\" customWidth=\"1\" hidden=\"1\"/></cols>",
                             "<c r=\"KN1\"><v>2.5</v></c><c r=\"XFD1\" s=\"1\"/></row>",
                             "<row r=\"1048576\" ht=\"20\" customHeight=\"1\"><c r=\"XFD1048576\"><f>A1*2</f><v>2</v></c></row>"}) {
        EXPECT_NE(sheetPart.find(kept), std::string::npos) << kept << "\nin: " << sheetPart;
    }
}

TEST(XlsxSaveTest, NewNumberFormatsResolveWhateverTheStylesPartHeld) {
    // Two cell formats, the second naming custom id 164. Each case wraps them in its own numFmts
    // and dxfs, or replaces them.
    const std::string xfs = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>";
    struct Case {
        const char* name;
        std::string styles;          // the styleSheet's whole part
        std::vector<std::string> inCopy;  // pieces of the copy's styles part
    } cases[] = {
        {"a differential format's own number format",
         "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>" + xfs +
             "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"165\" formatCode=\"0.0000\"/></dxf></dxfs>",
         {"<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/><numFmt numFmtId=\"166\" formatCode=\"0.000\"/></numFmts>",
          "<dxf><numFmt numFmtId=\"165\" formatCode=\"0.0000\"/></dxf>", "<cellXfs count=\"3\">"}},
        {"a count beyond the entries",
         "<numFmts count=\"7\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>" + xfs,
         {"<numFmts count=\"2\">", "<cellXfs count=\"3\">"}},
        {"an empty styleSheet", "",
         {"<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts><fonts count=\"1\">",
          "<cellStyleXfs count=\"1\">", "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"}},
        {"cell formats only", xfs.substr(0, xfs.size() - 10) + "<xf numFmtId=\"1\" fontId=\"0\"/></cellXfs>",
         {"<numFmts count=\"1\"><numFmt numFmtId=\"165\" formatCode=\"0.000\"/></numFmts><fonts count=\"1\">",
          "</borders><cellStyleXfs count=\"1\">", "<cellXfs count=\"4\">"}},
    };
    // Giving B1 0.000 needs a new custom id and a new cell format. Case 1 skips 164 and the dxf's
    // 165, taking 166. Case 2 recounts numFmts as 2 despite count 7. Case 3 builds numFmts, fonts,
    // cellStyleXfs and a default xf 0 from nothing. In case 4, substr drops the 10 characters of
    // </cellXfs> to add a third xf; since xf 1 names 164, which nothing defines, the new format
    // takes 165 and cellXfs counts 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchFolder folder;
        const std::string original = folder.file("styles.xlsx");
        const std::string copy = folder.file("copy.xlsx");
        // Whatever styles part workbookParts makes is overwritten in the loop. A case with no
        // styles gets a self-closing styleSheet.
        Parts parts = workbookParts({sheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c></row>")}, "", "-");
        for (auto& [name, data] : parts) {
            if (name == "xl/styles.xml") {
                data = c.styles.empty() ? "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"
                                        : "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                              c.styles + "</styleSheet>";
            }
        }
        testing::writeZip(original, parts);
        auto workbook = Workbook::open(original);
        // B1 is a new cell, so its value and format need both a numFmt entry and a cell format.
        workbook->worksheetAt(0).setNumber(1, 2, 1.5);
        workbook->worksheetAt(0).setNumberFormat(1, 2, 1, 2, "0.000");
        workbook->saveCopyAs(copy);

        const std::string styles = entry(copy, "xl/styles.xml");
        for (const auto& piece : c.inCopy) EXPECT_NE(styles.find(piece), std::string::npos) << piece << "\nin: " << styles;
        // openpyxl must resolve B1 to 0.000 through whichever ids the writer chose.
        const std::string report = testing::runPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["B1"].number_format)
)", {copy});
        EXPECT_EQ(report, "0.000\n");
    }
}

TEST(XlsxSaveTest, UntouchedCellsKeepTheirTypesEmptyOnesIncluded) {
    // A formula with an empty text result, an empty inline string, an inline string containing a
    // blank, a formula without a cached value, and an inline-string cell with no is element.
    const std::string kept =
        "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"B1\" t=\"inlineStr\"><is><t></t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>in line</t></is></c><c r=\"D1\"><f>1/0</f></c>"
        "<c r=\"E1\" t=\"inlineStr\"/></row>";
    testing::ScratchFolder folder;
    const std::string original = folder.file("types.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    // Only sheet 1 is written, yet the expected text below shows sheet 2 serialized again, with
    // its quotes as &quot;.
    testing::writeZip(original, workbookParts({sheetXml(""), sheetXml(kept)}));
    auto workbook = Workbook::open(original);
    EXPECT_EQ(workbook->worksheetAt(1).cell(1, 1), CellValue::fromText(""));  // the formula's empty result
    workbook->worksheetAt(0).setNumber(1, 1, 2.0);
    workbook->saveCopyAs(copy);

    const std::string sheetPart = entry(copy, "xl/worksheets/sheet2.xml");
    // Inline texts gain xml:space="preserve", D1 stays without a value, and E1 loses its t
    // attribute since it has no text.
    EXPECT_NE(sheetPart.find("<c r=\"A1\" t=\"str\"><f>&quot;&quot;</f><v></v></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">in line</t></is></c>"
                             "<c r=\"D1\"><f>1/0</f></c><c r=\"E1\"/>"),
              std::string::npos)
        << sheetPart;
    // openpyxl compares every cell's value and type between the two files. E1 is popped first,
    // since it reads as None before and as a blank numeric cell after.
    const std::string report = testing::runPython(R"(
import sys, openpyxl
def cells(path):
    ws = openpyxl.load_workbook(path).worksheets[1]
    return {c.coordinate: (c.value, c.data_type) for row in ws.iter_rows() for c in row}
before, after = cells(sys.argv[1]), cells(sys.argv[2])
# E1, an inline string without its text, is a blank cell.
print(before.pop("E1")[0], after.pop("E1"), before == after)
)", {original, copy});
    EXPECT_EQ(report, "None (None, 'n') True\n");
}

TEST(XlsxSaveTest, ACopyWithWrittenOrClearedCellsIsRecalculatedWhenOpened) {
    // The expected children are matched right after this exact element, so workbookParts has to
    // write the sheets list in this form.
    const std::string sheets = "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    struct Case {
        const char* name;
        std::string afterSheets;  // the workbook part's children after <sheets>
        std::function<void(Worksheet&)> change;
        std::string expected;     // after <sheets>, in the copy; empty: the part stays as it was
    } cases[] = {
        {"written, no calcPr", "", [](Worksheet& s) { s.setNumber(1, 1, 1.0); }, "<calcPr fullCalcOnLoad=\"1\"/></workbook>"},
        {"cleared, calcPr of its own", "<calcPr calcId=\"191029\"/><extLst/>",
         [](Worksheet& s) { s.clearContents(5, 5, 6, 6); }, "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/><extLst/>"},
        {"written, extLst", "<definedNames/><extLst/>", [](Worksheet& s) { s.setCell(1, 1, CellValue::fromText("x")); },
         "<definedNames/><calcPr fullCalcOnLoad=\"1\"/><extLst/>"},
        {"formatted only", "<calcPr calcId=\"191029\"/>",
         [](Worksheet& s) { s.setNumberFormat(1, 1, 1, 1, "0.0"); s.setColumnWidth(1, 1, 20); }, ""},
    };
    // Clearing E5:F6, which is empty in this sheet, still marks the copy for recalculation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchFolder folder;
        const std::string original = folder.file("calc.xlsx");
        const std::string copy = folder.file("copy.xlsx");
        Parts parts = workbookParts({sheetXml("")});
        std::string workbookXml;
        for (auto& [name, data] : parts) {
            if (name == "xl/workbook.xml") {
                // The case's children go right before </workbook>, after <sheets>. workbookXml
                // keeps the part as written, for the case that expects it unchanged.
                data.insert(data.find("</workbook>"), c.afterSheets);
                workbookXml = data;
            }
        }
        testing::writeZip(original, parts);
        auto workbook = Workbook::open(original);
        c.change(workbook->worksheetAt(0));
        workbook->saveCopyAs(copy);
        const std::string part = entry(copy, "xl/workbook.xml");
        // A format or width change leaves the workbook part byte for byte as it was. Writing or
        // clearing cells sets fullCalcOnLoad="1", either on the existing calcPr or on a new one
        // placed after definedNames and before extLst.
        if (c.expected.empty()) {
            EXPECT_EQ(part, workbookXml);
        } else {
            EXPECT_NE(part.find(sheets + c.expected), std::string::npos) << part;
        }
    }
}

TEST(XlsxSaveTest, PartsTheModelDoesNotHoldPassThrough) {
    // Shared string 0 is rich text and must reach the copy's shared strings unchanged.
    const std::string strings =
        "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> plain</t></r></si>"
        "<si><t>kept</t></si>";
    // Cell format 1 combines custom 164, bold font 1 and wrapped alignment; A1 uses it.
    const std::string styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>"
        "<fonts count=\"2\"><font/><font><b/></font></fonts>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" fontId=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
    // Two shared formula groups, A2:A3 with master A2 and C2:C3 with master C2, plus a plain
    // formula in B2.
    const std::string cells =
        "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">B2*2</f><v>2</v></c>"
        "<c r=\"B2\"><f>1+1</f><v>2</v></c><c r=\"C2\"><f t=\"shared\" ref=\"C2:C3\" si=\"1\">1</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"C3\"><f t=\"shared\" si=\"1\"/><v>1</v></c></row>";
    // Sheet properties, a frozen pane and a dimension of A1 that is too small for the cells.
    const std::string before =
        "<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1\"/>"
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" state=\"frozen\"/></sheetView></sheetViews>";
    const std::string after =
        "<mergeCells count=\"1\"><mergeCell ref=\"D1:E1\"/></mergeCells>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "<pageSetup orientation=\"landscape\"/>";
    Parts parts = workbookParts({sheetXml(cells, before, after)}, strings, styles);
    // A calculation chain part. Its content type override and relationship are added below, and
    // the copy must drop all three.
    parts.emplace_back("xl/calcChain.xml", "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"A2\" i=\"1\"/></calcChain>");
    for (auto& [name, data] : parts) {
        if (name == "[Content_Types].xml") {
            data.insert(data.find("</Types>"), "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
        }
        if (name == "xl/_rels/workbook.xml.rels") {
            data.insert(data.find("</Relationships>"), "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>");
        }
    }
    // The length 10 is needed because the text starts with a NUL byte, where the const char*
    // constructor would stop. Three control bytes and " binary" make 10.
    parts.emplace_back("docProps/custom.bin", std::string("\x00\x01\x02 binary", 10));
    testing::ScratchFolder folder;
    const std::string original = folder.file("template.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    testing::writeZip(original, parts);

    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(0);
    EXPECT_EQ(sheet.numberFormat(1, 1), "0.0%");
    sheet.setNumber(2, 3, 9.0);  // overwrites the master of shared formula 1
    // The new format 0.00 comes out as built-in id 2 in a new cell format. That cell format copies
    // A1's font and alignment.
    sheet.setNumberFormat(1, 1, 1, 1, "0.00");
    workbook->saveCopyAs(copy);

    // The unknown binary part comes back byte for byte.
    EXPECT_EQ(entry(copy, "docProps/custom.bin"), std::string("\x00\x01\x02 binary", 10));
    // With a cell written, the calculation chain is gone from the part list, the content types and
    // the relationships.
    EXPECT_EQ(entry(copy, "xl/calcChain.xml"), "<no entry>");
    EXPECT_EQ(entry(copy, "[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_EQ(entry(copy, "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    const std::string sst = entry(copy, "xl/sharedStrings.xml");
    EXPECT_NE(sst.find("<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> plain</t></r></si>"),
              std::string::npos) << sst;
    const std::string styleXml = entry(copy, "xl/styles.xml");
    // The old formats stay as they were; the new one copies the bold, wrapped format.
    EXPECT_NE(styleXml.find("<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" fontId=\"1\">"
                            "<alignment wrapText=\"1\"/></xf><xf numFmtId=\"2\" applyNumberFormat=\"1\" fontId=\"1\">"
                            "<alignment wrapText=\"1\"/></xf></cellXfs>"),
              std::string::npos) << styleXml;
    // The dimension is recomputed to A1:C3. Sheet properties, pane, merge and page setup pass
    // through, and the untouched group A2:A3 keeps its master and follower.
    const std::string sheetPart = entry(copy, "xl/worksheets/sheet1.xml");
    for (const char* kept : {"<tabColor rgb=\"FFFF0000\"/>", "state=\"frozen\"", "<mergeCell ref=\"D1:E1\"/>",
                             "<pageSetup orientation=\"landscape\"/>", "<dimension ref=\"A1:C3\"/>",
                             "<row r=\"1\" ht=\"30\" customHeight=\"1\">",
                             "<c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">B2*2</f><v>2</v></c>",
                             "<c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>4</v></c>",
                             // The rest of the overwritten master's group carries the formula on its own.
                             "<c r=\"C2\"><v>9</v></c>", "<c r=\"C3\"><f>1</f><v>1</v></c>"}) {
        EXPECT_NE(sheetPart.find(kept), std::string::npos) << kept << "\nin: " << sheetPart;
    }

    // openpyxl reads A1's rich text as joined plain text, with bold and wrapping from the new cell
    // format. It also sees B2's formula with a leading =, C2's 9, and the frozen pane at A2.
    const std::string report = testing::runPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["A1"].value, ws["A1"].font.b, ws["A1"].number_format, ws["A1"].alignment.wrap_text, ws["B2"].value, ws["C2"].value, ws.freeze_panes)
)", {copy});
    EXPECT_EQ(report, "bold plain True 0.00 True =1+1 9 A2\n");
}

TEST(XlsxSaveTest, CopiesGoThroughATemporaryFileAndTheOriginalStaysUntouched) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("book.xlsx");
    const std::string copy = folder.file("copy.xlsx");
    testing::writeZip(original, workbookParts({sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    // The original's bytes are kept to show that no save, allowed or refused, changes the file.
    const std::string originalBytes = testing::readFile(original);
    // A file already exists under the copy's name, and the first save replaces it.
    testing::writeFile(copy, "an older file");

    auto workbook = Workbook::open(original);
    workbook->worksheetAt(0).setNumber(1, 1, 2.0);
    workbook->saveCopyAs(copy);
    const std::string first = testing::readFile(copy);
    // A new copy has the mode any new file gets under the umask, not the temporary file's.
    const mode_t previousMask = ::umask(027);
    workbook->saveCopyAs(folder.file("new.xlsx"));
    ::umask(previousMask);
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("new.xlsx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // Removed so that the listing below holds only the original and the copy.
    std::filesystem::remove(folder.file("new.xlsx"));
    // Saving over an existing copy again yields the same size as the first save.
    workbook->saveCopyAs(copy);
    EXPECT_EQ(testing::readFile(copy).size(), first.size());
    EXPECT_EQ(testing::readFile(original), originalBytes);
    EXPECT_EQ(Workbook::open(copy)->worksheetAt(0).cell(1, 1), CellValue::fromNumber(2.0));
    // No temporary file remains beside the copy after the saves.
    EXPECT_EQ(folderContents(folder.file("")), (std::vector<std::string>{"book.xlsx", "copy.xlsx"}));

    // Copies that cannot be written.
    std::filesystem::create_directory(folder.file("sub"));
    // Each path is paired with the reason the error must carry: the open workbook's own file, a
    // missing folder, a path that goes through a regular file, a folder, and an empty name.
    const std::pair<std::string, const char*> refused[] = {
        {original, "it is the open workbook's own file"},
        {folder.file("missing/copy.xlsx"), "the folder does not exist"},
        {folder.file("copy.xlsx/inner.xlsx"), "the folder does not exist"},
        {folder.file("sub"), "it is a folder"},
        {"", "not a valid file name"},
    };
    // Each refusal must throw WorkbookError with this exact message. A save that succeeds is
    // reported as a failure.
    for (const auto& [path, reason] : refused) {
        try {
            workbook->saveCopyAs(path);
            ADD_FAILURE() << path << ": saved";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot save a copy as '" + path + "': " + reason);
        }
    }
    // After the refusals the original is unchanged, and the folder gains only sub, which the test
    // made.
    EXPECT_EQ(testing::readFile(original), originalBytes);
    EXPECT_EQ(folderContents(folder.file("")), (std::vector<std::string>{"book.xlsx", "copy.xlsx", "sub"}));
}

TEST(XlsxSaveTest, RelativeNamesAreTakenFromTheWorkingDirectory) {
    testing::ScratchFolder folder;
    testing::writeZip(folder.file("book.xlsx"), workbookParts({sheetXml("")}));
    // The working directory changes only around the open and the save. The assertions run after it
    // is restored.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.file(""));
    auto workbook = Workbook::open("book.xlsx");
    workbook->saveCopyAs("./copy.xlsx");
    std::filesystem::current_path(previous);
    // The stored path is the folder's full name for the file, so the relative name was resolved at
    // open time. ./copy.xlsx also lands in the folder.
    EXPECT_EQ(workbook->path(), folder.file("book.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("copy.xlsx")));
}

}  // namespace
}  // namespace excel_model
