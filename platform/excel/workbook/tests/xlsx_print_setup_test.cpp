// Reading what decides a sheet's pages: which sheets print, their page setup, print titles and
// merged areas, and the pictures placed on them.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace excel_model {
namespace {

using testing::Parts;
using testing::sheetXml;
using testing::workbookParts;

// The relationship-type namespace; each Type below is this plus a suffix such as /drawing or
// /image.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Returns a reference into parts so callers edit a part in place; a name not present throws
// logic_error, stopping the test instead of zipping a package without that part.
std::string& part(Parts& parts, const std::string& name) {
    for (auto& [partName, data] : parts)
        if (partName == name) return data;
    throw std::logic_error("no part " + name);
}

// Inserts text before the first occurrence of marker; a missing marker gives npos and insert
// throws out_of_range.
void insertBefore(Parts& parts, const std::string& name, const std::string& marker, const std::string& text) {
    std::string& data = part(parts, name);
    data.insert(data.find(marker), text);
}

// Zips the parts as book.xlsx in folder and opens that file with the reader under test.
std::unique_ptr<Workbook> openParts(const testing::ScratchFolder& folder, const Parts& parts) {
    const std::string path = folder.file("book.xlsx");
    testing::writeZip(path, parts);
    return Workbook::open(path);
}

TEST(XlsxPrintSetupTest, PageSetupOfASheetAndTheDefaults) {
    // fitToPage comes from pageSetUpPr inside sheetPr, not from pageSetup; the tab colour beside
    // it must not disturb that.
    const std::string before = "<sheetPr><tabColor rgb=\"FF00FF00\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    // Several entries are malformed or repeated: merge ref "bad" is dropped and "C3:B5" reordered
    // to rows 3..5, columns 2..3; row break ids 40, 20, 20, 0 and "x" read as {20, 40}; of the
    // column breaks, 5 is kept and 16384 dropped; &amp; in the header and footer texts decodes to
    // &.
    const std::string after =
        "<mergeCells count=\"2\"><mergeCell ref=\"A1:K1\"/><mergeCell ref=\"C3:B5\"/><mergeCell ref=\"bad\"/></mergeCells>"
        "<printOptions horizontalCentered=\"1\" verticalCentered=\"true\"/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.25\" footer=\"0.4\"/>"
        "<pageSetup scale=\"65\" fitToWidth=\"2\" fitToHeight=\"0\" pageOrder=\"overThenDown\" "
        "firstPageNumber=\"7\" useFirstPageNumber=\"1\"/>"
        "<headerFooter differentOddEven=\"1\" differentFirst=\"1\" scaleWithDoc=\"0\" alignWithMargins=\"false\">"
        "<oddHeader>&amp;L&amp;\"Arial,Bold\"Left&amp;C&amp;P of &amp;N</oddHeader><oddFooter>&amp;R&amp;D</oddFooter>"
        "<evenHeader>even</evenHeader><evenFooter>&amp;&amp;</evenFooter>"
        "<firstHeader>first</firstHeader><firstFooter>&amp;F &amp;A</firstFooter></headerFooter>"
        "<rowBreaks count=\"3\" manualBreakCount=\"2\"><brk id=\"40\" max=\"16383\" man=\"1\"/>"
        "<brk id=\"20\" max=\"16383\"/><brk id=\"20\" man=\"1\"/><brk id=\"0\"/><brk id=\"x\"/></rowBreaks>"
        "<colBreaks count=\"1\"><brk id=\"5\" max=\"1048575\" man=\"1\"/><brk id=\"16384\"/></colBreaks>";
    // Values beyond the application's ranges keep the defaults.
    const std::string odd =
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"-1\" footer=\"x\"/>"
        "<pageSetup scale=\"5\" fitToWidth=\"-1\" fitToHeight=\"99999\" pageOrder=\"downThenOver\" "
        "firstPageNumber=\"3\"/><headerFooter><oddHeader/></headerFooter>";
    testing::ScratchFolder folder;
    // Sheet 1 carries every setting, sheet 2 the out-of-range ones and sheet 3 none; the last two
    // must read the same.
    auto workbook = openParts(folder, workbookParts({sheetXml("", before, after), sheetXml("", "", odd), sheetXml("")}));

    const Worksheet& sheet = workbook->worksheetAt(0);
    const Worksheet::PageLayout& layout = sheet.pageLayout();
    EXPECT_EQ(sheet.mergedAreas(), (std::vector<Worksheet::Bounds>{{1, 1, 1, 11}, {3, 2, 5, 3}}));
    EXPECT_TRUE(layout.fitToPage);
    EXPECT_EQ(layout.scale, 65);
    EXPECT_EQ(layout.fitToWidth, 2);
    EXPECT_EQ(layout.fitToHeight, 0);
    // pageOrder "overThenDown" sets the flag; "downThenOver" on sheet 2 leaves it false.
    EXPECT_TRUE(layout.overThenDown);
    EXPECT_TRUE(layout.horizontalCentered);
    EXPECT_TRUE(layout.verticalCentered);
    EXPECT_EQ(layout.headerMargin, 0.25);
    EXPECT_EQ(layout.footerMargin, 0.4);
    EXPECT_EQ(layout.firstPageNumber, 7);
    const auto& hf = layout.headerFooter;
    // Entities are decoded, but header and footer codes such as &L, &P and &N stay in the text as
    // written.
    EXPECT_EQ(hf.oddHeader, "&L&\"Arial,Bold\"Left&C&P of &N");
    EXPECT_EQ(hf.oddFooter, "&R&D");
    EXPECT_EQ(hf.evenHeader, "even");
    EXPECT_EQ(hf.evenFooter, "&&");
    EXPECT_EQ(hf.firstHeader, "first");
    EXPECT_EQ(hf.firstFooter, "&F &A");
    EXPECT_TRUE(hf.differentOddEven && hf.differentFirst);
    EXPECT_FALSE(hf.scaleWithDoc || hf.alignWithMargins);
    // Every break listed, manual or not, once and in order.
    EXPECT_EQ(layout.rowBreaks, (std::vector<int32_t>{20, 40}));
    EXPECT_EQ(layout.columnBreaks, (std::vector<int32_t>{5}));

    // Scale 5 falls back to 100, fitToWidth -1 and fitToHeight 99999 fall back to 1, and header -1
    // and footer "x" fall back to 0.3, matching sheet 3, which sets none of them.
    for (std::size_t index : {1u, 2u}) {
        const Worksheet::PageLayout& plain = workbook->worksheetAt(index).pageLayout();
        SCOPED_TRACE(index);
        EXPECT_FALSE(plain.fitToPage || plain.overThenDown || plain.horizontalCentered || plain.verticalCentered);
        EXPECT_EQ(plain.scale, 100);
        EXPECT_EQ(plain.fitToWidth, 1);
        EXPECT_EQ(plain.fitToHeight, 1);
        EXPECT_EQ(plain.headerMargin, 0.3);
        EXPECT_EQ(plain.footerMargin, 0.3);
        EXPECT_EQ(plain.firstPageNumber, std::nullopt);  // set, but not to be used
        EXPECT_EQ(plain.headerFooter.oddHeader, "");
        // An empty headerFooter keeps scaleWithDoc and alignWithMargins on.
        EXPECT_TRUE(plain.headerFooter.scaleWithDoc && plain.headerFooter.alignWithMargins);
        EXPECT_TRUE(plain.rowBreaks.empty() && plain.columnBreaks.empty());
        EXPECT_FALSE(plain.titleRows || plain.titleColumns);
        EXPECT_TRUE(workbook->worksheetAt(index).mergedAreas().empty());
    }
}

TEST(XlsxPrintSetupTest, SheetVisibilityAndPrintTitles) {
    Parts parts = workbookParts({sheetXml(""), sheetXml(""), sheetXml(""), sheetXml("")});
    std::string& book = part(parts, "xl/workbook.xml");
    // Replaces the six characters "<sheet" with the tag plus a state attribute, leaving the name
    // in place; an explicit "visible" reads like no state at all.
    book.replace(book.find("<sheet name=\"Sheet2\""), 6, "<sheet state=\"hidden\"");
    book.replace(book.find("<sheet name=\"Sheet3\""), 6, "<sheet state=\"veryHidden\"");
    book.replace(book.find("<sheet name=\"Sheet4\""), 6, "<sheet state=\"visible\"");
    // Titles go to the sheet at the zero-based localSheetId, and the sheet name inside the
    // reference is not matched against it: index 1, named Sheet2, takes the columns of 'It''s,
    // mine'. The name with no localSheetId belongs to no sheet and is ignored.
    insertBefore(parts, "xl/workbook.xml", "</workbook>",
                 "<definedNames>"
                 "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Sheet1!$1:$2,Sheet1!$A:$B</definedName>"
                 "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'It''s, mine'!$C:$C</definedName>"
                 "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"2\">Sheet3!$3:$3</definedName>"
                 "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"3\">#REF!</definedName>"
                 "<definedName name=\"_xlnm.Print_Titles\">Sheet4!$1:$1</definedName>"
                 "</definedNames>");
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, parts);
    const struct {
        SheetVisibility visibility;
        std::optional<std::pair<int32_t, int32_t>> rows, columns;
    } expected[] = {
        {SheetVisibility::Visible, std::pair{1, 2}, std::pair{1, 2}},
        {SheetVisibility::Hidden, std::nullopt, std::pair{3, 3}},
        {SheetVisibility::VeryHidden, std::pair{3, 3}, std::nullopt},
        {SheetVisibility::Visible, std::nullopt, std::nullopt},  // a broken name, and one of no sheet
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(workbook->sheet(i).visibility(), expected[i].visibility);
        EXPECT_EQ(workbook->worksheetAt(i).pageLayout().titleRows, expected[i].rows);
        EXPECT_EQ(workbook->worksheetAt(i).pageLayout().titleColumns, expected[i].columns);
    }
}

// A drawing with a picture in each kind of anchor, and what is not a printed picture: a chart,
// a shape, a picture in a group, a hidden one, one that does not print, one whose image is
// missing, one whose cell is off the grid.
TEST(XlsxPrintSetupTest, PicturesOfTheSheetsDrawing) {
    const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    // Builds a pic whose blip refers to relationship embed; cNvPr appends attributes such as
    // hidden.
    auto picture = [&](const std::string& embed, const std::string& cNvPr = "") {
        return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\"" + cNvPr +
               "/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + embed +
               "\"/><a:stretch/></xdr:blipFill><xdr:spPr/></xdr:pic>";
    };
    // Builds a from or to marker; columns and rows are zero-based in the XML and one-based in
    // Picture, so from(1, 9525, 2, 19050) reads as column 2, row 3, with offsets unchanged.
    auto cell = [](const char* name, int column, int64_t columnOffset, int row, int64_t rowOffset) {
        return std::string("<xdr:") + name + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>" +
               std::to_string(columnOffset) + "</xdr:colOff><xdr:row>" + std::to_string(row) +
               "</xdr:row><xdr:rowOff>" + std::to_string(rowOffset) + "</xdr:rowOff></xdr:" + name + ">";
    };
    // Eleven anchors, of which the test expects only the first three to give pictures; the last is
    // a two-cell anchor without a to marker, and column 16384 zero-based would be 16385, one past
    // the grid.
    const std::string drawing =
        "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + kRel + "\">"
        "<xdr:twoCellAnchor editAs=\"oneCell\">" + cell("from", 1, 9525, 2, 19050) + cell("to", 4, 0, 10, 38100) +
        picture("rIdImage") + "<xdr:clientData/></xdr:twoCellAnchor>"
        "<xdr:oneCellAnchor>" + cell("from", 0, 0, 0, 0) + "<xdr:ext cx=\"952500\" cy=\"476250\"/>" +
        picture("rIdJpeg") + "<xdr:clientData/></xdr:oneCellAnchor>"
        "<xdr:absoluteAnchor><xdr:pos x=\"914400\" y=\"1828800\"/><xdr:ext cx=\"-5\" cy=\"12x\"/>" +
        picture("rIdImage") + "<xdr:clientData/></xdr:absoluteAnchor>"
        "<xdr:twoCellAnchor>" + cell("from", 0, 0, 0, 0) + cell("to", 2, 0, 2, 0) +
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" name=\"Chart 1\"/></xdr:nvGraphicFramePr>"
        "<a:graphic><a:graphicData><c:chart xmlns:c=\"c\" r:id=\"rIdChart\"/></a:graphicData></a:graphic>"
        "</xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>"
        "<xdr:twoCellAnchor>" + cell("from", 0, 0, 0, 0) + cell("to", 2, 0, 2, 0) +
        "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"4\" name=\"Box\"/></xdr:nvSpPr><xdr:spPr><a:blipFill>"
        "<a:blip r:embed=\"rIdImage\"/></a:blipFill></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>"
        "<xdr:twoCellAnchor>" + cell("from", 0, 0, 0, 0) + cell("to", 2, 0, 2, 0) +
        "<xdr:grpSp>" + picture("rIdImage") + "</xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor>"
        "<xdr:oneCellAnchor>" + cell("from", 0, 0, 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>" +
        picture("rIdImage", " hidden=\"1\"") + "<xdr:clientData/></xdr:oneCellAnchor>"
        "<xdr:oneCellAnchor>" + cell("from", 0, 0, 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>" +
        picture("rIdImage") + "<xdr:clientData fPrintsWithSheet=\"0\"/></xdr:oneCellAnchor>"
        "<xdr:oneCellAnchor>" + cell("from", 0, 0, 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>" +
        picture("rIdMissing") + "<xdr:clientData/></xdr:oneCellAnchor>"
        "<xdr:oneCellAnchor>" + cell("from", 16384, 0, 0, 0) + "<xdr:ext cx=\"1\" cy=\"1\"/>" +
        picture("rIdImage") + "<xdr:clientData/></xdr:oneCellAnchor>"
        "<xdr:twoCellAnchor>" + cell("from", 0, 0, 0, 0) + picture("rIdImage") + "<xdr:clientData/></xdr:twoCellAnchor>"
        "</xdr:wsDr>";
    // Targets resolve against the drawing's folder, "../media/image1.png" to
    // "xl/media/image1.png", or against the package root when they begin with /; %20 is unescaped,
    // so "/xl/media/photo%201.jpeg" names "xl/media/photo 1.jpeg".
    const std::string drawingRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdImage\" Type=\"" + kRel + "/image\" Target=\"../media/image1.png\"/>"
        "<Relationship Id=\"rIdJpeg\" Type=\"" + kRel + "/image\" Target=\"/xl/media/photo%201.jpeg\"/>"
        "<Relationship Id=\"rIdMissing\" Type=\"" + kRel + "/image\" Target=\"../media/gone.png\"/>"
        "<Relationship Id=\"rIdChart\" Type=\"" + kRel + "/chart\" Target=\"../charts/chart1.xml\"/>"
        "</Relationships>";
    const std::string sheetRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdD\" Type=\"" + kRel + "/drawing\" Target=\"../drawings/drawing1.xml\"/>"
        "</Relationships>";
    // 8 leading bytes plus 100 'p' bytes make 108, the size the partData limits below are set
    // around.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p');
    // Only sheet 1 refers to the drawing, through rIdD in its relationships; sheet 2 has none.
    Parts parts = workbookParts({sheetXml("", "", "<drawing r:id=\"rIdD\"/>"), sheetXml("")});
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", sheetRels);
    parts.emplace_back("xl/drawings/drawing1.xml", drawing);
    parts.emplace_back("xl/drawings/_rels/drawing1.xml.rels", drawingRels);
    parts.emplace_back("xl/media/image1.png", png);
    parts.emplace_back("xl/media/photo 1.jpeg", "jpeg bytes");
    testing::ScratchFolder folder;
    auto workbook = openParts(folder, parts);

    using Picture = Worksheet::Picture;
    const std::vector<Picture>& pictures = workbook->worksheetAt(0).pictures();
    // ASSERT stops the test before indexing if the count differs.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].anchor, Picture::Anchor::TwoCell);
    EXPECT_EQ(pictures[0].part, "xl/media/image1.png");
    EXPECT_EQ(pictures[0].from.column, 2);
    EXPECT_EQ(pictures[0].from.columnOffset, 9525);
    EXPECT_EQ(pictures[0].from.row, 3);
    EXPECT_EQ(pictures[0].from.rowOffset, 19050);
    EXPECT_EQ(pictures[0].to.column, 5);
    EXPECT_EQ(pictures[0].to.columnOffset, 0);
    EXPECT_EQ(pictures[0].to.row, 11);
    EXPECT_EQ(pictures[0].to.rowOffset, 38100);

    EXPECT_EQ(pictures[1].anchor, Picture::Anchor::OneCell);
    EXPECT_EQ(pictures[1].part, "xl/media/photo 1.jpeg");
    EXPECT_EQ(pictures[1].from.column, 1);
    EXPECT_EQ(pictures[1].from.row, 1);
    // A one-cell anchor's size is ext's cx and cy, kept in the drawing's units.
    EXPECT_EQ(pictures[1].width, 952500);
    EXPECT_EQ(pictures[1].height, 476250);

    EXPECT_EQ(pictures[2].anchor, Picture::Anchor::Absolute);
    // An absolute anchor takes its position from pos rather than from cells.
    EXPECT_EQ(pictures[2].x, 914400);
    EXPECT_EQ(pictures[2].y, 1828800);
    EXPECT_EQ(pictures[2].width, 0);  // malformed sizes read as nothing
    EXPECT_EQ(pictures[2].height, 0);

    EXPECT_TRUE(workbook->worksheetAt(1).pictures().empty());

    EXPECT_EQ(workbook->partData("xl/media/image1.png", 108), png);
    EXPECT_EQ(workbook->partData(pictures[1].part, 1000), "jpeg bytes");
    // A limit one byte under the part's 108 refuses it outright instead of returning 107 bytes.
    EXPECT_EQ(workbook->partData("xl/media/image1.png", 107), std::nullopt);  // beyond the limit
    // gone.png is referenced by the drawing but absent from the package.
    EXPECT_EQ(workbook->partData("xl/media/gone.png", 1000), std::nullopt);

    // A copy carries the drawing and its pictures as they were.
    const std::string copy = folder.file("copy.xlsx");
    // Reopening the copy and reading the same picture count and bytes shows the drawing, its
    // relationships and the media were all written.
    workbook->saveCopyAs(copy);
    auto reopened = Workbook::open(copy);
    EXPECT_EQ(reopened->worksheetAt(0).pictures().size(), 3u);
    EXPECT_EQ(reopened->partData("xl/media/image1.png", 1000), png);
}

// A drawing that is no XML, or whose relationships are: the sheet has no pictures, and the
// workbook opens.
TEST(XlsxPrintSetupTest, AnUnreadableDrawingGivesNoPictures) {
    const std::string sheetRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdD\" Type=\"" + kRel + "/drawing\" Target=\"../drawings/drawing1.xml\"/>"
        "</Relationships>";
    // Two packages: a drawing cut off after its opening tag with no relationships part, and a
    // drawing without namespaces whose relationships part is cut off after its opening tag, so
    // rId1 resolves to nothing.
    for (const auto& [drawing, rels] : {std::pair<std::string, std::string>{"<xdr:wsDr", ""},
                                        {"<wsDr><oneCellAnchor><from><col>0</col><row>0</row></from><pic><blipFill>"
                                         "<blip xmlns:r=\"r\" r:embed=\"rId1\"/></blipFill></pic></oneCellAnchor></wsDr>",
                                         "<Relationships"}}) {
        Parts parts = workbookParts({sheetXml("", "", "<drawing r:id=\"rIdD\"/>")});
        parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", sheetRels);
        parts.emplace_back("xl/drawings/drawing1.xml", drawing);
        // An empty rels string leaves the part out of the package rather than storing it empty.
        if (!rels.empty()) parts.emplace_back("xl/drawings/_rels/drawing1.xml.rels", rels);
        // A folder per round, so each package is written fresh.
        testing::ScratchFolder folder;
        auto workbook = openParts(folder, parts);
        EXPECT_TRUE(workbook->worksheetAt(0).pictures().empty()) << drawing;
    }
}

}  // namespace
}  // namespace excel_model
