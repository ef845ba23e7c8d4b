// Files that are not sound workbooks are refused with a WorkbookError naming the file: never a
// crash, a hang or unbounded memory.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace excel_model {
namespace {

using testing::Parts;
using testing::sheetXml;
using testing::workbookParts;

// Replaces the first part of that name in place, keeping its position in the archive, or appends
// the part when there is none.
Parts withPart(Parts parts, const std::string& name, const std::string& data) {
    for (auto& [n, d] : parts) {
        if (n == name) {
            d = data;
            return parts;
        }
    }
    parts.emplace_back(name, data);
    return parts;
}

Parts withoutPart(Parts parts, const std::string& name) {
    // Removes every part of that name.
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return parts;
}

Parts oneSheet(const std::string& cells) {
    return workbookParts({sheetXml(cells)});
}

// Returns an empty string when count is zero or less.
std::string repeat(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
}

std::string inlineText(const std::string& text) {
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

TEST(BadFileTest, TextsUpToTheCellLimitAndTheDeepestNestingAllowedOpen) {
    // The first text is exactly 32,767 'a'. The second is 16,383 four-byte UTF-8 characters, each
    // two UTF-16 units, plus one 'a': 32,767 units as well.
    const Parts cases[] = {
        oneSheet(inlineText(std::string(32767, 'a'))),
        oneSheet(inlineText(repeat("\xF0\x9F\x98\x80", 16383) + "a")),
        // The root, extLst and 254 more: 256 levels.
        workbookParts({sheetXml("", "", "<extLst>" + repeat("<x>", 254) + repeat("</x>", 254) + "</extLst>")}),
    };
    for (const auto& parts : cases) {
        // Each case gets its own folder, so no file is left over from the case before.
        testing::ScratchFolder folder;
        const std::string path = folder.file("edge.xlsx");
        testing::writeZip(path, parts);
        EXPECT_NO_THROW(Workbook::open(path));
    }
}

struct BadPackage {
    const char* what;
    Parts parts;
    const char* reason;  // part of the message
};

TEST(BadFileTest, BrokenPackagesAreRefused) {
    // A document type declaring entities that expand into other entities; the expected refusal
    // names the declaration itself.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>";
    // A shared-strings part whose entity refers to a file outside the package.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&e;</t></si></sst>";
    const std::string plain = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // Each reason is looked for as a substring of the message. The long number and the long
    // reference are expected to show only the start of the offending text, followed by "...".
    const BadPackage cases[] = {
        {"no content types", withoutPart(oneSheet(plain), "[Content_Types].xml"), "no [Content_Types].xml"},
        {"malformed content types", withPart(oneSheet(plain), "[Content_Types].xml", "<Types>"), "not well-formed XML"},
        {"no workbook part", withoutPart(oneSheet(plain), "xl/workbook.xml"), "not a workbook (no xl/workbook.xml)"},
        {"no workbook relationships", withoutPart(oneSheet(plain), "xl/_rels/workbook.xml.rels"), "no xl/_rels/workbook.xml.rels"},
        {"no sheet part", withoutPart(oneSheet(plain), "xl/worksheets/sheet1.xml"), "the sheet 'Sheet1' has no part"},
        {"no sheets listed", withPart(oneSheet(plain), "xl/workbook.xml", "<workbook><sheets/></workbook>"), "lists no sheets"},
        {"malformed sheet XML", oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), "not well-formed XML"},
        {"malformed workbook XML", withPart(oneSheet(plain), "xl/workbook.xml", "<workbook><sheets>"), "not well-formed XML"},
        {"entity expansion", withPart(oneSheet(plain), "xl/worksheets/sheet1.xml", laughs), "declares a document type"},
        {"external entity", workbookParts({sheetXml(plain)}, "<si><t>x</t></si>") /* replaced below */, ""},
        {"value beyond column XFD", oneSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "XFE1 lies beyond XFD1048576"},
        {"value beyond row 1048576", oneSheet("<row r=\"1048577\"><c r=\"A1048577\" t=\"inlineStr\"><is><t>x</t></is></c></row>"), "A1048577 lies beyond XFD1048576"},
        {"malformed reference", oneSheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"), "the cell reference '1A' is malformed"},
        {"absurd reference", oneSheet("<row r=\"1\"><c r=\"A99999999999999999999\"><v>1</v></c></row>"), "is malformed"},
        {"row zero", oneSheet("<row r=\"0\"><c><v>1</v></c></row>"), "the row number '0' is malformed"},
        {"text as number", oneSheet("<row r=\"1\"><c r=\"B1\"><v>abc</v></c></row>"), "B1 holds 'abc', not a number"},
        {"missing shared string", oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4000000000</v></c></row>"), "shared string 4000000000"},
        {"unknown cell type", oneSheet("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"), "unknown type 'q'"},
        {"malformed column range", workbookParts({sheetXml("", "<cols><col min=\"3\" max=\"2\" width=\"9\"/></cols>")}), "column range"},
        {"inline text too long", oneSheet(inlineText(std::string(32768, 'a'))), "A1 holds a text longer than 32,767 characters"},
        {"text of surrogate pairs too long", oneSheet(inlineText(repeat("\xF0\x9F\x98\x80", 16384))), "longer than 32,767"},
        {"formula result too long", oneSheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>x</f><v>" + std::string(32768, 'a') + "</v></c></row>"), "A1 holds a text longer"},
        {"shared string too long", workbookParts({sheetXml(plain)}, "<si><t>x</t></si><si><t>" + std::string(32768, 'a') + "</t></si>"), "the shared string 1 is longer than 32,767"},
        {"number text too long", oneSheet("<row r=\"1\"><c r=\"C1\"><v>" + std::string(300, '1') + "</v></c></row>"), "C1 holds '1111111111111111111111111111111111111111...', which is no value"},
        {"nesting too deep", oneSheet(plain + repeat("<x>", 300) + repeat("</x>", 300)), "nests elements deeper than 256 levels"},
        {"huge attribute", oneSheet("<row r=\"1\"><c r=\"A1\" x=\"" + std::string(70u << 20, 'x') + "\"><v>1</v></c></row>"), "holds a tag or name longer than 64 MiB"},
        {"long malformed reference", oneSheet("<row r=\"1\"><c r=\"" + std::string(5000, 'Z') + "\"><v>1</v></c></row>"), "'ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ...' is malformed"},
    };
    // Every failure names the case by its `what`, so a single broken case can be found in the
    // loop's output.
    for (const auto& c : cases) {
        Parts parts = c.parts;
        std::string reason = c.reason;
        // Only this case has its parts and reason changed in the loop.
        if (std::string_view(c.what) == "external entity") {
            parts = withPart(parts, "xl/sharedStrings.xml", external);
            reason = "declares a document type";
        }
        testing::ScratchFolder folder;
        const std::string path = folder.file("bad.xlsx");
        testing::writeZip(path, parts);
        try {
            Workbook::open(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const WorkbookError& e) {
            const std::string message = e.what();
            // The message must begin with "Cannot open '<path>': ", giving the path as it was
            // passed.
            EXPECT_EQ(message.rfind("Cannot open '" + path + "': ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(reason), std::string::npos) << c.what << ": " << message;
            // Bounds the message: the path plus at most 200 characters, so huge values in the file
            // are never copied into it whole.
            EXPECT_LE(message.size(), path.size() + 200) << c.what << ": " << message;
        }
    }
}

TEST(BadFileTest, FilesThatAreNoArchivesAreRefused) {
    testing::ScratchFolder folder;
    const std::string good = folder.file("good.xlsx");
    testing::writeZip(good, oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    // The bytes of a sound archive, used to build the cut and the damaged files.
    const std::string bytes = testing::readFile(good);
    const std::pair<const char*, std::string> cases[] = {
        {"text", "just some text, not an archive\n"},
        {"empty", ""},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"damaged directory", bytes.substr(0, bytes.size() - 30) + std::string(30, 'x')},
    };
    for (const auto& [what, content] : cases) {
        const std::string path = folder.file(std::string(what) + ".xlsx");
        testing::writeFile(path, content);
        try {
            Workbook::open(path);
            ADD_FAILURE() << what << ": opened";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open '" + path + "': ", 0), 0u) << e.what();
        }
    }
    // A missing file, and a path built from an empty name, must throw WorkbookError as well.
    for (const std::string& path : {folder.file("missing.xlsx"), folder.file("")}) {
        EXPECT_THROW(Workbook::open(path), WorkbookError) << path;
    }
    try {
        Workbook::open(folder.file("missing.xlsx"));
    } catch (const WorkbookError& e) {
        // The exact message for a missing file.
        EXPECT_EQ(std::string(e.what()), "Cannot open '" + folder.file("missing.xlsx") + "': no such file");
    }
}

TEST(BadFileTest, AnEntryThatInflatesBeyondTheBoundIsRefused) {
    // 300 MiB of zeros deflate to about 300 KiB; the styles part is read whole.
    Parts parts = workbookParts({sheetXml("")}, "", "<numFmts/>");
    parts = withPart(parts, "xl/styles.xml", std::string(300u << 20, '\0'));
    testing::ScratchFolder folder;
    const std::string path = folder.file("bomb.xlsx");
    testing::writeZip(path, parts);
    // Releases the 300 MiB of parts before the workbook is opened.
    parts.clear();
    try {
        Workbook::open(path);
        ADD_FAILURE() << "opened";
    } catch (const WorkbookError& e) {
        EXPECT_NE(std::string(e.what()).find("the ZIP entry 'xl/styles.xml' inflates beyond 256 MiB"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace excel_model
