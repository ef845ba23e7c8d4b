// Reading how cells look, as a print-out draws them: font decorations and colours, fills,
// borders, text control, and colours named by theme, palette and tint.
#include "workbook/colors.h"
#include "workbook/indexed_colors.h"
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace excel_model {
namespace {

using testing::Parts;
using testing::sheetXml;
using testing::workbookParts;

// Six uppercase hex digits, e.g. 0xED7D31 as "ED7D31", or "none" when there is no colour.
std::string hex(std::optional<uint32_t> color) {
    if (!color) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(*color));
    return text;
}

// A workbook whose first sheet has one cell in row 1 for each cell format of `cellXfs`.
std::unique_ptr<Workbook> openStyled(const testing::ScratchFolder& folder, const std::string& styles,
                                     std::size_t formats, const std::string& theme = "") {
    // Cell i gets style index i, so column i + 1 shows cellXfs entry i; the single letter 'A' + i
    // limits this to 26 formats.
    std::string cells = "<row r=\"1\">";
    for (std::size_t i = 0; i < formats; ++i)
        cells += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" + std::to_string(i) + "\"/>";
    cells += "</row>";
    Parts parts = workbookParts({sheetXml(cells)}, "", styles);
    // Only with a theme: a theme relationship is added to the workbook's relationships and the
    // theme part stored; without one the reader uses its default theme colours, as the fill and
    // border tests expect.
    if (!theme.empty()) {
        for (auto& [name, data] : parts) {
            if (name != "xl/_rels/workbook.xml.rels") continue;
            // A missing closing tag would make find return npos and insert throw out_of_range.
            data.insert(data.find("</Relationships>"),
                        "<Relationship Id=\"rIdTheme\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/theme\" Target=\"theme/theme1.xml\"/>");
        }
        parts.emplace_back("xl/theme/theme1.xml", theme);
    }
    const std::string path = folder.file("look.xlsx");
    testing::writeZip(path, parts);
    return Workbook::open(path);
}

// Theme indices follow the lookups below: theme 1 reads dk1's lastClr, 111111, and theme 4 reads
// accent1, 4F81BD.
const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"Test\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"111111\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FEFEFE\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"222222\"/></a:dk2><a:lt2><a:srgbClr val=\"EEEEEE\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"bad\"/></a:accent3>"
    "</a:clrScheme></a:themeElements></a:theme>";

TEST(XlsxLookTest, FontsDecorationsAndColours) {
    // <u/> with no value reads single and <strike/> true, while strike val="0" is false; indexed 9
    // is the tenth of the file's ten rgbColor entries, 00000A, and indexed 12 lies past them and
    // takes the standard palette's 0000FF.
    const std::string styles =
        "<fonts>"
        "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><u/><strike/><color rgb=\"FFFF0000\"/></font>"
        "<font><u val=\"double\"/><strike val=\"0\"/><color theme=\"1\"/></font>"
        "<font><u val=\"singleAccounting\"/><color indexed=\"12\"/></font>"
        "<font><u val=\"doubleAccounting\"/><color theme=\"4\" tint=\"-0.249977111117893\"/></font>"
        "<font><u val=\"none\"/><color auto=\"1\"/></font>"
        "<font><color indexed=\"9\"/></font>"  // the palette the styles give
        "</fonts>"
        "<cellXfs><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"2\"/><xf fontId=\"3\"/><xf fontId=\"4\"/>"
        "<xf fontId=\"5\"/><xf fontId=\"6\"/></cellXfs>"
        "<colors><indexedColors><rgbColor rgb=\"FF000001\"/><rgbColor rgb=\"FF000002\"/><rgbColor rgb=\"FF000003\"/>"
        "<rgbColor rgb=\"FF000004\"/><rgbColor rgb=\"FF000005\"/><rgbColor rgb=\"FF000006\"/><rgbColor rgb=\"FF000007\"/>"
        "<rgbColor rgb=\"FF000008\"/><rgbColor rgb=\"FF000009\"/><rgbColor rgb=\"FF00000A\"/></indexedColors></colors>";
    testing::ScratchFolder folder;
    auto workbook = openStyled(folder, styles, 7, kTheme);
    const Worksheet& sheet = workbook->worksheetAt(0);
    using U = Font::Underline;
    // Column c shows font c - 1; every case expects font 0's name, though only font 0 sets one.
    const struct {
        int column;
        U underline;
        bool strike;
        const char* color;
    } cases[] = {
        {1, U::None, false, "none"},
        {2, U::Single, true, "FF0000"},
        {3, U::Double, false, "111111"},           // dk1 is theme index 1, as the system colour was saved
        {4, U::SingleAccounting, false, "0000FF"}, // beyond the file's palette: the standard one's
        {5, U::DoubleAccounting, false, "376092"}, // accent1, darker by a quarter (the application: 366092)
        {6, U::None, false, "none"},               // automatic
        {7, U::None, false, "00000A"},             // the file's palette
    };
    for (const auto& c : cases) {
        const Font& font = sheet.font(1, c.column);
        EXPECT_EQ(font.underline, c.underline) << c.column;
        EXPECT_EQ(font.strike, c.strike) << c.column;
        EXPECT_EQ(hex(font.color), c.color) << c.column;
        EXPECT_EQ(font.name, "Calibri") << c.column;
    }
}

TEST(XlsxLookTest, FillsThroughTheCellFormat) {
    // fill returns the colour a fill paints: the solid fill's fgColor wins over its bgColor,
    // darkGrid's fgColor indexed 10 with no palette in these styles gives the standard FF0000, and
    // theme 0 with no theme part is white, 0xFFFFFF, which tint -0.0499893185216834 takes to
    // F2F2F2.
    const std::string styles =
        "<fills>"
        "<fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/><bgColor indexed=\"64\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor theme=\"0\" tint=\"-0.0499893185216834\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"darkGrid\"><fgColor indexed=\"10\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"/></fill>"
        "<fill><gradientFill><stop position=\"0\"><color rgb=\"FF0000FF\"/></stop></gradientFill></fill>"
        "<fill><patternFill><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
        "</fills>"
        "<cellXfs><xf fillId=\"0\"/><xf fillId=\"1\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf fillId=\"4\"/>"
        "<xf fillId=\"5\"/><xf fillId=\"6\"/><xf fillId=\"7\"/><xf fillId=\"99\"/><xf fillId=\"x\"/></cellXfs>";
    testing::ScratchFolder folder;
    auto workbook = openStyled(folder, styles, 10);
    const Worksheet& sheet = workbook->worksheetAt(0);
    const char* expected[] = {
        "none",    // none
        "none",    // a pattern without a colour of its own
        "FFFF00",  // solid
        "F2F2F2",  // lt1 of the application's own theme (white), darker by 5 %
        "FF0000",  // a pattern's colour
        "000000",  // solid without a colour: the system's foreground
        "none",    // gradients are not kept
        "none",    // no pattern type: none
        "none",    // an index the fills lack
        "none",    // a malformed index
    };
    // Column c shows xf c - 1, so fillId 99 and the non-numeric "x" land in columns 9 and 10.
    for (int column = 1; column <= 10; ++column)
        EXPECT_EQ(hex(sheet.fill(1, column)), expected[column - 1]) << column;
    EXPECT_EQ(sheet.fill(5, 5), std::nullopt);  // a cell nobody styled
}

TEST(XlsxLookTest, BordersThroughTheCellFormat) {
    const std::string styles =
        "<borders>"
        "<border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left style=\"thin\"/><right style=\"medium\"><color rgb=\"FF0000FF\"/></right>"
        "<top style=\"double\"><color theme=\"5\"/></top><bottom style=\"hair\"><color indexed=\"64\"/></bottom>"
        "<diagonal style=\"thick\"/></border>"
        "<border><start style=\"dashed\"/><end style=\"dotted\"><color auto=\"1\"/></end>"
        "<top style=\"slantDashDot\"/><bottom style=\"unknown\"/></border>"
        "<border><left style=\"mediumDashDotDot\"/><right style=\"dashDotDot\"/><top style=\"mediumDashDot\"/>"
        "<bottom style=\"dashDot\"><color rgb=\"zz\"/></bottom></border>"
        "</borders>"
        "<cellXfs><xf borderId=\"0\"/><xf borderId=\"1\"/><xf borderId=\"2\"/><xf borderId=\"3\"/><xf borderId=\"4\"/></cellXfs>";
    testing::ScratchFolder folder;
    auto workbook = openStyled(folder, styles, 5);
    const Worksheet& sheet = workbook->worksheetAt(0);
    using S = BorderStyle;
    // Sides are left, right, top and bottom, each a style and a colour; start and end read as left
    // and right, diagonals are not kept, an unknown style leaves its side empty, and a side with
    // no colour, auto, indexed 64 or the unreadable "zz" gets 0x000000, while theme 5 with no
    // theme part is the default theme's ED7D31.
    const CellBorders expected[] = {
        {},
        {{S::Thin, 0x000000}, {S::Medium, 0x0000FF}, {S::Double, 0xED7D31}, {S::Hair, 0x000000}},
        {{S::Dashed, 0x000000}, {S::Dotted, 0x000000}, {S::SlantDashDot, 0x000000}, {}},
        {{S::MediumDashDotDot, 0}, {S::DashDotDot, 0}, {S::MediumDashDot, 0}, {S::DashDot, 0}},
        {},  // an index the borders lack
    };
    for (int column = 1; column <= 5; ++column)
        EXPECT_EQ(sheet.borders(1, column), expected[column - 1]) << column;
}

TEST(XlsxLookTest, WrapShrinkIndentAndRotation) {
    const std::string styles =
        "<cellXfs>"
        "<xf/>"
        "<xf><alignment wrapText=\"1\" indent=\"3\" horizontal=\"left\"/></xf>"
        "<xf><alignment shrinkToFit=\"true\" textRotation=\"90\"/></xf>"
        "<xf><alignment textRotation=\"135\"/></xf>"
        "<xf><alignment textRotation=\"180\"/></xf>"
        "<xf><alignment textRotation=\"255\"/></xf>"
        "<xf><alignment textRotation=\"200\" indent=\"-2\" wrapText=\"0\"/></xf>"
        "<xf><alignment textRotation=\"x\" indent=\"999\"/></xf>"
        "</cellXfs>";
    testing::ScratchFolder folder;
    auto workbook = openStyled(folder, styles, 8);
    const Worksheet& sheet = workbook->worksheetAt(0);
    // textRotation 90 is kept, while 91..180 turn downward: 135 reads 90 - 135 = -45 and 180 reads
    // -90; 255 is kept as is, 200 and "x" read 0, an indent of -2 or 999 reads 0 rather than a
    // clamped value, and "true" counts like "1".
    const struct {
        bool wrap, shrink;
        int indent, rotation;
    } cases[] = {
        {false, false, 0, 0}, {true, false, 3, 0}, {false, true, 0, 90}, {false, false, 0, -45},
        {false, false, 0, -90}, {false, false, 0, 255}, {false, false, 0, 0}, {false, false, 0, 0},
    };
    for (int column = 1; column <= 8; ++column) {
        const Alignment alignment = sheet.alignment(1, column);
        const auto& c = cases[column - 1];
        EXPECT_EQ(alignment.wrap, c.wrap) << column;
        EXPECT_EQ(alignment.shrink, c.shrink) << column;
        EXPECT_EQ(alignment.indent, c.indent) << column;
        EXPECT_EQ(alignment.rotation, c.rotation) << column;
    }
    EXPECT_EQ(sheet.alignment(1, 2).horizontal, HorizontalAlignment::Left);
}

// A theme that is no XML leaves the application's own colours; the workbook still opens.
TEST(XlsxLookTest, AnUnreadableThemeLeavesTheDefaultColours) {
    const std::string styles =
        "<fonts><font><color theme=\"4\"/></font></fonts><cellXfs><xf/></cellXfs>";
    testing::ScratchFolder folder;
    // The theme part is cut off after its first tag; theme 4 then reads the default accent1,
    // 4472C4.
    auto workbook = openStyled(folder, styles, 1, "<a:theme");
    EXPECT_EQ(hex(workbook->worksheetAt(0).font(1, 1).color), "4472C4");
}

TEST(ColorTest, StandardPalette) {
    // 63 is the last index before 64 and 65, which stand for the system colours.
    EXPECT_EQ(indexedColor(8), 0x000000u);
    EXPECT_EQ(indexedColor(10), 0xFF0000u);
    EXPECT_EQ(indexedColor(17), 0x008000u);
    EXPECT_EQ(indexedColor(22), 0xC0C0C0u);
    EXPECT_EQ(indexedColor(63), 0x333333u);
    EXPECT_EQ(indexedColor(64), 0x000000u);  // system foreground
    EXPECT_EQ(indexedColor(65), 0xFFFFFFu);  // system background
}

TEST(ColorTest, TintMovesTheLightness) {
    // Positive tints lighten toward white and negative ones darken toward black; 1.0 and -1.0
    // reach pure white and pure black from any colour, e.g. 0x123456.
    const struct {
        uint32_t color;
        double tint;
        uint32_t tinted;
    } cases[] = {
        {0xFFFFFF, -0.0499893185216834, 0xF2F2F2},
        {0xFFFFFF, -0.149998474074526, 0xD9D9D9},
        {0x000000, 0.499984740745262, 0x7F7F7F},
        {0x000000, 0.249977111117893, 0x404040},
        {0x4F81BD, 0.39997558519241921, 0x95B3D7},
        {0xC0504D, 0.79998168889431442, 0xF2DCDB},
        {0x4F81BD, -0.499984740745262, 0x254061},  // the application: 244062
        {0x123456, 1.0, 0xFFFFFF},
        {0x123456, -1.0, 0x000000},
    };
    // Compared as hex text so a failure prints readable colours.
    for (const auto& c : cases)
        EXPECT_EQ(hex(detail::applyTint(c.color, c.tint)), hex(c.tinted)) << hex(c.color) << " " << c.tint;
}

}  // namespace
}  // namespace excel_model
