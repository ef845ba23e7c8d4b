// The cell scanner against the XML parser alone: every file reads to the same model either way
// (the same refusal, or the same copy and the same cells), the real workbooks of the corpora
// and sheets made to meet each thing the scanner hands over to the parser.
#include "workbook/workbook.h"
#include "workbook/testing.h"

#include "fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace excel_model {
namespace {

using testing::Parts;
using testing::ScratchFolder;
using testing::sheetXml;
using testing::workbookParts;

// Every part of the archive, inflated, in archive order.
std::string partsOf(const std::string& path) {
    // Read with libzip, not the model's reader. Each entry adds a "part <name>" line, then its
    // inflated bytes, then a newline. A file that cannot be opened yields a fixed text, and an
    // entry that cannot be opened yields no bytes.
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) return "unreadable copy";
    std::string out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        out += std::string("part ") + zip_get_name(archive, static_cast<zip_uint64_t>(i), 0) + "\n";
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        char buffer[1 << 16];
        zip_int64_t got;
        while (file && (got = zip_fread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
        if (file) zip_fclose(file);
        out += '\n';
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return out;
}

// What the reader makes of a file: its refusal, or a copy saved from it (the cells, formulas,
// rows, columns and kept XML of its sheets) and the value and format of the cells of each
// sheet's first rows and columns, as the interface gives them.
std::string readingOf(const std::string& path, const std::string& copy, bool scanner) {
    // The mode holds for this whole reading and is set back to the default, the scanner, before
    // returning.
    excel_model::testing::useCellScanner(scanner);
    std::string reading;
    try {
        auto workbook = Workbook::open(path);
        // Both readings save to the same copy path, so each one reads only the copy it has just
        // written.
        workbook->saveCopyAs(copy);
        reading = partsOf(copy);
        for (std::size_t s = 0; s < workbook->worksheetCount(); ++s) {
            const Worksheet& sheet = workbook->worksheetAt(s);
            const auto used = sheet.usedRange();
            // A sheet with no used range adds no cell lines.
            if (!used) continue;
            // At most 1000 rows and 100 columns of each sheet's used range, starting from its
            // top-left corner.
            for (int32_t row = used->firstRow; row <= std::min(used->lastRow, used->firstRow + 999); ++row) {
                for (int32_t column = used->firstColumn; column <= std::min(used->lastColumn, used->firstColumn + 99); ++column) {
                    const CellValue value = sheet.cell(row, column);
                    if (value.kind == CellKind::Empty) continue;
                    // Each line is "row,column kind number text format", with the kind as its
                    // integer value.
                    reading += std::to_string(row) + "," + std::to_string(column) + " " +
                               std::to_string(static_cast<int>(value.kind)) + " " + std::to_string(value.number) + " " +
                               value.text + " " + sheet.numberFormat(row, column) + "\n";
                }
            }
        }
    } catch (const WorkbookError& e) {
        // The refusal replaces the whole reading, including the parts of any copy saved before it.
        reading = std::string("refused: ") + e.what();
    }
    excel_model::testing::useCellScanner(true);
    return reading;
}

// Fails with where the two readings part, rather than with both.
void expectSameReading(const std::string& path, const std::string& copy) {
    // The scanner first, then the parser alone; each reading restores the scanner mode when it
    // ends.
    const std::string scanned = readingOf(path, copy, true);
    const std::string parsed = readingOf(path, copy, false);
    if (scanned == parsed) return;
    const auto differ = std::mismatch(scanned.begin(), scanned.end(), parsed.begin(), parsed.end());
    const auto at = static_cast<std::size_t>(differ.first - scanned.begin());
    // A window of 160 bytes beginning 80 bytes before the first difference, or at the start: a
    // difference at byte 200 shows bytes 120 to 279 of both readings.
    const std::size_t from = at < 80 ? 0 : at - 80;
    ADD_FAILURE() << path << ": the readings differ at byte " << at << "\nscanner: " << scanned.substr(from, 160)
                  << "\nparser:  " << parsed.substr(from, 160);
}

std::string readingRefusal(const std::string& reading) {
    // The whole reading when it is a refusal, otherwise empty.
    return reading.rfind("refused: ", 0) == 0 ? reading : std::string();
}

struct Case {
    const char* what;
    std::string sheet;            // the worksheet part
    const char* refusal = nullptr;  // part of the refusal both readings give, if any
};

std::vector<Case> cases() {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string manyRows;  // enough to come in several inflated pieces, tokens cut across them
    // 20,000 rows of four cells: a number, an inline text with an escaped ampersand, a boolean,
    // and a string formula with its result. A comment follows the third cell of every thousandth
    // row.
    for (int row = 1; row <= 20000; ++row) {
        const std::string r = std::to_string(row);
        // std::to_string prints a double with six decimals: row 3 gives "1.110000".
        manyRows += "<row r=\"" + r + "\" spans=\"1:4\"><c r=\"A" + r + "\" s=\"0\"><v>" + std::to_string(row * 0.37) +
                    "</v></c><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>caf\xC3\xA9 &amp; " + r +
                    "</t></is></c><c r=\"C" + r + "\" t=\"b\"><v>" + std::to_string(row % 2) + "</v></c>";
        if (row % 1000 == 0) manyRows += "<!-- every thousand rows -->";
        manyRows += "<c r=\"D" + r + "\" t=\"str\"><f>A" + r + "&amp;\"x\"</f><v>" + r + "x</v></c></row>";
    }
    return {
        {"values of every type",
         sheetXml("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"b\"><v>1</v></c><c r=\"C1\" t=\"e\"><v>#N/A</v></c>"
                  "<c r=\"D1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"E1\" t=\"d\"><v>2024-03-01T12:00:00</v></c>"
                  "<c r=\"F1\"/><c><v>7</v></c></row><row><c><v>8</v></c></row>")},
        {"entities and character references",
         sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;a&gt; &amp; &quot;q&quot; &apos;s&apos; &#65;&#x42;&#x1F600; "
                  "caf\xC3\xA9 \xE2\x82\xAC</t></is></c><c r=\"B1\" t=\"str\"><f>\"&#10;\"</f><v>&#13;&#9;x</v></c></row>")},
        {"rich and empty inline texts",
         sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr><t>bold</t></r>"
                  "<r><t xml:space=\"preserve\"> plain</t></r><rPh sb=\"0\" eb=\"1\"><t>ph</t></rPh></is></c>"
                  "<c r=\"B1\" t=\"inlineStr\"/><c r=\"C1\" t=\"inlineStr\"><is/></c><c r=\"D1\" t=\"inlineStr\"><is><t/></is></c></row>")},
        {"comments, processing instructions and CDATA among the rows",
         sheetXml("<!-- rows --><row r=\"1\"><!-- note --><c r=\"A1\"><v>1</v></c><?pi x?></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[<x> & y]]></t></is></c></row>"
                  "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")},
        {"line ends and white space",
         sheetXml("\r\n<row r=\"1\">\r\n  <c r=\"A1\">\n<v> 1 </v></c>\n</row>\n<row r=\"2\">\n\t<c r=\"A2\" t=\"inlineStr\">\n"
                  "<is>\n<t>two\nlines</t>\n</is></c></row>\n")},
        {"attributes in every form",
         sheetXml("<row r='1' spans = \"1:2\" ht=\"20\" customHeight=\"1\"><c r='A1' s = \"0\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1+1</f>"
                  "<v>2</v></c><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>"
                  "<row r=\"2\" hidden=\"1\" note=\"a\tb\nc &amp; &#9;d\" empty=\"\"><c r=\"B2\"><f t=\"array\" ref=\"B2:B3\">A1:A2*2</f><v>4</v></c></row>")},
        {"names with a prefix",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:worksheet xmlns:x=\"") + main +
             "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>t</x:t>"
             "</x:is></x:c></x:row><x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
        {"an empty sheetData, and one named in a comment before it",
         std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + main + "\"><!-- <sheetData> --><sheetData/>"
             "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>"},
        {"many rows", sheetXml(manyRows)},
        {"an entity the parser does not know",
         sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>"), "not well-formed"},
        {"a duplicated attribute", sheetXml("<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>"), "not well-formed"},
        {"an end tag that does not match, lines down",
         sheetXml("<row r=\"1\">\n<c r=\"A1\">\n<v>1</v>\n</x>\n</row>"), "at line 5"},
        {"a byte that is not UTF-8", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC3(</t></is></c></row>"),
         "not well-formed"},
        {"a control character", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1\x01</v></c></row>"), "not well-formed"},
        {"the end of a CDATA section in text", sheetXml("<row r=\"1\"><c r=\"A1\"><v>]]></v></c></row>"), "not well-formed"},
        {"a start tag without space between attributes", sheetXml("<row r=\"1\"><c r=\"A1\"s=\"0\"><v>1</v></c></row>"),
         "not well-formed"},
        {"nesting beyond the limit",
         sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + [] {
             std::string deep;
             for (int i = 0; i < 300; ++i) deep += "<x>";
             for (int i = 0; i < 300; ++i) deep += "</x>";
             return deep;
         }() + "</row>"),
         "deeper than"},
        {"a value that is not a number", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>abc</v></c></row>"),
         "not a number"},
        {"a text longer than the scanner waits for",
         sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(std::size_t{3} << 20, 'a') + "</t></is></c></row>"),
         "longer than"},
        {"a part that ends inside sheetData",
         sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").substr(0, sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").size() - 30),
         "not well-formed"},
    };
}

TEST(CellScannerTest, SheetsReadTheSameWithAndWithoutTheScanner) {
    ScratchFolder folder;
    // Every case is written to the same file, which the next case overwrites.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("case.xlsx");
        testing::writeZip(path, workbookParts({c.sheet}));
        expectSameReading(path, folder.file("copy.xlsx"));
        // Equality alone would pass if both readings refused alike, so the scanner's refusal is
        // checked against what the case expects: the text given, or no refusal at all.
        const std::string refusal = readingRefusal(readingOf(path, folder.file("copy.xlsx"), true));
        if (c.refusal) {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    // FUZZ_CORPUS is always searched, and XLSX_CORPUS as well when it is defined.
    std::vector<std::string> folders{FUZZ_CORPUS};
#ifdef XLSX_CORPUS
    folders.emplace_back(XLSX_CORPUS);
#endif
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            // Every regular file except .md and .txt files is read, whatever its extension.
            if (entry.is_regular_file() && extension != ".md" && extension != ".txt") files.push_back(entry.path().string());
        }
    }
    // Sorted, so each shard gets the same files on every run.
    std::sort(files.begin(), files.end());
    return files;
}

constexpr int kShards = 8;

class CellScannerCorpusTest : public ::testing::TestWithParam<int> {};

TEST_P(CellScannerCorpusTest, EveryFileReadsTheSameWithAndWithoutTheScanner) {
    const auto files = corpusFiles();
    // Guards against an empty or wrong corpus folder passing without having read anything.
    ASSERT_GT(files.size(), 100u);
    ScratchFolder folder;
    // Shard k reads files k, k + 8, k + 16 and so on: shard 3 reads files 3, 11, 19 and onward.
    for (std::size_t k = static_cast<std::size_t>(GetParam()); k < files.size(); k += kShards) {
        expectSameReading(files[k], folder.file("copy.xlsx"));
    }
}

// Eight instances, parameters 0 to 7, which between them cover every file once.
INSTANTIATE_TEST_SUITE_P(Shards, CellScannerCorpusTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace excel_model
