/*
 * Builds small .xlsx packages that stress a reader, each written through streamed generators so
 * that parts inflating to hundreds of megabytes never sit in memory whole. The generators
 * `repeated`, `sequence` and `literal` compose a part's text piece by piece. A Package gathers the
 * worksheet, optional shared strings, extra entries and the ZIP options, and writePackage wraps
 * them in a fixed one-sheet workbook written by ZipWriter to a file. hostileWorkbooks hands out a
 * static table pairing each name with its writer and the refusal text expected, or null where the
 * file must open.
 */
#include "hostile_workbooks.h"

#include "zip_writer.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace workbook_testing {

namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType = "/worksheet";

// `count` copies of `unit`, handed out a megabyte at a time.
ZipWriter::Generator repeated(std::string unit, uint64_t count) {
    // The counter is shared, so every copy of the returned function draws from the same count: the
    // generator is spent once it has been read through.
    auto left = std::make_shared<uint64_t>(count);
    return [unit = std::move(unit), left](std::string& piece) {
        // Whole units are appended until the piece holds at least 1 MiB, so a piece can run past
        // it by up to one unit: for "<si/>" (5 bytes) each piece ends at 209,716 units, 1,048,580
        // bytes.
        while (*left > 0 && piece.size() < (1u << 20)) {
            piece += unit;
            --*left;
        }
        // True while units remain, so the call that hands out the last units also says there is no
        // more.
        return *left > 0;
    };
}

// The pieces one after the other.
ZipWriter::Generator sequence(std::vector<ZipWriter::Generator> pieces) {
    // The index of the current generator, shared like the counter in `repeated`.
    auto at = std::make_shared<std::size_t>(0);
    return [pieces = std::move(pieces), at](std::string& piece) {
        while (*at < pieces.size()) {
            if (pieces[*at](piece)) return true;
            ++*at;
            // A generator that ended after appending text has its piece handed out, saying more
            // only if generators remain; one that ended with nothing appended falls through to the
            // next, so an empty piece comes only at the very end.
            if (!piece.empty()) return *at < pieces.size();
        }
        return false;
    };
}

// One piece holding the whole text.
ZipWriter::Generator literal(std::string text) { return repeated(std::move(text), 1); }

struct Package {
    ZipWriter::Generator sheet;               // the worksheet part's XML
    // Appended to the relationships namespace to form the type of the workbook's relationship to
    // the sheet.
    std::string sheetRelationshipType = kWorksheetType;
    ZipWriter::Generator sharedStrings;       // none when empty
    // Entries written after the fixed parts, each as (name, content); nothing in the package
    // refers to them.
    std::vector<std::pair<std::string, ZipWriter::Generator>> extra;
    ZipWriter::Options options;               // of every entry
};

Package packageOf(ZipWriter::Generator sheet) {
    Package package;
    package.sheet = std::move(sheet);
    return package;
}

// The file is closed by its deleter even when a write throws, and the sink throws on any short
// write, so a failing disk ends in an error rather than in a cut-off archive.
void writePackage(const std::string& path, Package package) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path);
    ZipWriter zip([&](const char* bytes, std::size_t size) {
        if (std::fwrite(bytes, 1, size, file.get()) != size) throw std::runtime_error("cannot write " + path);
    });
    // The workbook's relationship to its only sheet, rId1, takes the package's sheet type, so a
    // test can give the sheet another type.
    std::string rels = std::string(kHeader) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + kRelationships + package.sheetRelationshipType +
                       "\" Target=\"worksheets/sheet1.xml\"/>";
    // The shared-strings relationship exists only when a generator was set, matching the part
    // written further down.
    if (package.sharedStrings) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + std::string(kRelationships) +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    }
    rels += "</Relationships>";
    // The content types give only defaults by extension, for .rels and .xml, with no overrides for
    // single parts.
    zip.add("[Content_Types].xml",
            std::string(kHeader) +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
            package.options);
    zip.add("_rels/.rels",
            std::string(kHeader) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + kRelationships +
                "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
            package.options);
    zip.add("xl/workbook.xml",
            std::string(kHeader) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships +
                "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
            package.options);
    zip.add("xl/_rels/workbook.xml.rels", rels, package.options);
    // Streamed from the generator; the content types, relationships and workbook parts are written
    // whole from strings.
    zip.add("xl/worksheets/sheet1.xml", package.sheet, package.options);
    if (package.sharedStrings) zip.add("xl/sharedStrings.xml", package.sharedStrings, package.options);
    for (auto& [name, content] : package.extra) zip.add(name, content, package.options);
    // Must come after every entry: it writes the central directory from what the adds recorded.
    zip.finish();
}

// The XML declaration and the worksheet's start tag in the main namespace; callers close it.
std::string worksheetStart() { return std::string(kHeader) + "<worksheet xmlns=\"" + kMain + "\">"; }

// A worksheet with this <sheetData> content.
ZipWriter::Generator sheetWith(ZipWriter::Generator cells) {
    return sequence({literal(worksheetStart() + "<sheetData>"), std::move(cells), literal("</sheetData></worksheet>")});
}

// A sheet holding the single number 1 in A1, for packages whose hostile part lies elsewhere.
ZipWriter::Generator plainSheet() { return sheetWith(literal("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")); }

constexpr uint64_t kHuge = uint64_t{1} << 29;  // 512 MiB of one text

}  // namespace

// Built once on the first call; each writer runs only when a caller invokes it with a path.
const std::vector<HostileWorkbook>& hostileWorkbooks() {
    static const std::vector<HostileWorkbook> workbooks = {
        {"deep-nesting",
         [](const std::string& path) {
             // 200,000 nested <x> elements in extLst, after an empty sheetData.
             writePackage(path, packageOf(sequence({literal(worksheetStart() + "<sheetData/><extLst>"), repeated("<x>", 200000),
                                           repeated("</x>", 200000), literal("</extLst></worksheet>")})));
         },
         "nests elements deeper than"},
        {"huge-inline-string",
         [](const std::string& path) {
             // A single inline string of 2^29 'a' characters in A1.
             writePackage(path, packageOf(sheetWith(sequence({literal("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"),
                                                     repeated("a", kHuge), literal("</t></is></c></row>")}))));
         },
         "holds a text longer than 32,767 characters"},
        {"huge-number-text",
         [](const std::string& path) {
             // A number value of 2^29 digits.
             writePackage(path, packageOf(sheetWith(sequence({literal("<row r=\"1\"><c r=\"A1\"><v>"), repeated("1", kHuge),
                                                     literal("</v></c></row>")}))));
         },
         "which is no value of its type"},
        {"many-empty-shared-strings",
         [](const std::string& path) {
             // 80,000,000 empty shared-string items, 400,000,000 bytes of XML, behind a sheet that
             // itself is small.
             Package package = packageOf(plainSheet());
             package.sharedStrings = sequence({literal(std::string(kHeader) + "<sst xmlns=\"" + kMain + "\">"),
                                               repeated("<si/>", 80'000'000), literal("</sst>")});
             writePackage(path, std::move(package));
         },
         "needs more than 768 MiB of memory"},
        {"large-unknown-parts",
         [](const std::string& path) {
             Package package = packageOf(plainSheet());
             // Four entries of 256 MiB of zeros each, sent in 4096-byte units: 65,536 units per
             // entry. No relationship names them, and the workbook must open.
             for (int i = 1; i <= 4; ++i) {
                 package.extra.emplace_back("xl/media/blob" + std::to_string(i) + ".bin",
                                            repeated(std::string(4096, '\0'), (uint64_t{256} << 20) / 4096));
             }
             writePackage(path, std::move(package));
         },
         nullptr},
        {"sparse-cells-beyond-the-budget",
         [](const std::string& path) {
             // One cell in every 256 rows of every column: each takes cells' storage of its own.
             auto rows = std::make_shared<int>(0);
             writePackage(path, packageOf(sheetWith([rows](std::string& piece) {
                 // Rows 256, 512, and so on up to 65536: 256 rows in all, one row per call.
                 const int row = ++*rows * 256;
                 piece += "<row r=\"" + std::to_string(row) + "\">";
                 for (int column = 0; column < 256; ++column) {
                     // Columns 0 to 25 take one letter; beyond them two, the first from column /
                     // 26 - 1 and the second from column % 26: column 255 gives 'I' and 'V', so
                     // IV.
                     const std::string letters = column < 26 ? std::string(1, char('A' + column))
                                                             : std::string{char('A' + column / 26 - 1), char('A' + column % 26)};
                     piece += "<c r=\"" + letters + std::to_string(row) + "\"><v>1</v></c>";
                 }
                 piece += "</row>";
                 // False once row 65536 has been written, after 256 rows of 256 cells: 65,536
                 // cells.
                 return row < 65536;
             })));
         },
         nullptr},
        {"overflowing-row-number",
         [](const std::string& path) {
             // A row numbered with the largest signed 64-bit value, followed by a row and a cell
             // that carry no reference of their own.
             writePackage(path, packageOf(sheetWith(literal("<row r=\"9223372036854775807\"/><row><c><v>1</v></c></row>"))));
         },
         "lies beyond"},
        {"sheet-typed-as-calculation-chain",
         [](const std::string& path) {
             // The sheet's relationship is given the calculation chain's type instead of the
             // worksheet's; the workbook must still open.
             Package package = packageOf(plainSheet());
             package.sheetRelationshipType = "/calcChain";
             writePackage(path, std::move(package));
         },
         nullptr},
        {"headers-that-differ-from-the-directory",
         [](const std::string& path) {
             // Sound (every entry inflates, checksums match), but local headers and central
             // directory name different versions needed to extract, as some writers do.
             Package package = packageOf(plainSheet());
             package.options.localVersion = 20;
             package.options.centralVersion = 45;
             writePackage(path, std::move(package));
         },
         nullptr},
        {"bad-checksum-in-a-read-part",
         [](const std::string& path) {
             // Flipping the low bit changes the checksum recorded for every entry, in its data
             // descriptor and in the central directory alike.
             Package package = packageOf(plainSheet());
             package.options.checksumFlip = 0x1;
             writePackage(path, std::move(package));
         },
         "damaged"},
    };
    return workbooks;
}

}  // namespace workbook_testing
