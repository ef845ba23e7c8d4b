// Array formulas and pivot tables, which a write or clear must take whole, and merged areas,
// which a clear must; and a pivot table cleared whole, which leaves the copy with its parts and
// references.
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <optional>

namespace excel_model {
namespace {

using Guarded = Worksheet::Guarded;
using testing::Parts;

// Namespace URIs for the extra parts; kPackageRels is the root namespace of the .rels parts added
// below.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";

// One sheet: an array formula over B1:B3, a merged area D1:E2 and a pivot table whose report
// takes G1:H3.
Parts guardedParts() {
    // B1 holds the array formula, and its ref B1:B3 makes it span rows 1 to 3 of column 2. The
    // mergeCells element is passed as after because it must follow sheetData.
    const std::string sheet = testing::sheetXml(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"array\" ref=\"B1:B3\">A1:A3*2</f><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><v>4</v></c></row><row r=\"3\"><c r=\"B3\"><v>6</v></c></row>",
        "", "<mergeCells count=\"1\"><mergeCell ref=\"D1:E2\"/></mergeCells>");
    Parts parts = testing::workbookParts({sheet});
    // Indexes 0, 2 and 3 are the content types, the workbook and the workbook relationships,
    // because workbookParts puts its fixed parts first in that order. Each insert goes just before
    // the closing root tag.
    std::string& types = parts[0].second;
    types.insert(types.find("</Types>"),
                 "<Override PartName=\"/xl/pivotTables/pivotTable1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml\"/>"
                 "<Override PartName=\"/xl/pivotCache/pivotCacheDefinition1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml\"/>");
    std::string& workbook = parts[2].second;
    // The workbook lists pivot cache 1 through rIdP, the id added to the workbook relationships
    // just below. The pivot table's cacheId="1" refers to this entry.
    workbook.insert(workbook.find("</workbook>"), "<pivotCaches><pivotCache cacheId=\"1\" r:id=\"rIdP\"/></pivotCaches>");
    std::string& rels = parts[3].second;
    rels.insert(rels.find("</Relationships>"), std::string("<Relationship Id=\"rIdP\" Type=\"") + kRel +
                                                   "/pivotCacheDefinition\" Target=\"pivotCache/pivotCacheDefinition1.xml\"/>");
    // The sheet reaches the pivot table through its own relationships part, and the pivot table
    // points at the same cache definition that the workbook lists.
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       std::string("<Relationships xmlns=\"") + kPackageRels + "\"><Relationship Id=\"rId1\" Type=\"" +
                           kRel + "/pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/></Relationships>");
    // location ref G1:H3 is the report area that the guard checks: rows 1 to 3, columns 7 and 8.
    parts.emplace_back("xl/pivotTables/pivotTable1.xml",
                       std::string("<pivotTableDefinition xmlns=\"") + kMain +
                           "\" name=\"P\" cacheId=\"1\" dataCaption=\"Values\"><location ref=\"G1:H3\" "
                           "firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/><pivotFields count=\"1\">"
                           "<pivotField showAll=\"0\"/></pivotFields></pivotTableDefinition>");
    parts.emplace_back("xl/pivotTables/_rels/pivotTable1.xml.rels",
                       std::string("<Relationships xmlns=\"") + kPackageRels + "\"><Relationship Id=\"rId1\" Type=\"" +
                           kRel + "/pivotCacheDefinition\" Target=\"../pivotCache/pivotCacheDefinition1.xml\"/></Relationships>");
    // The cache takes its source from A1:A3 of Sheet1 and holds no records.
    parts.emplace_back("xl/pivotCache/pivotCacheDefinition1.xml",
                       std::string("<pivotCacheDefinition xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                           "\" recordCount=\"0\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:A3\" "
                           "sheet=\"Sheet1\"/></cacheSource><cacheFields count=\"1\"><cacheField name=\"A\" "
                           "numFmtId=\"0\"><sharedItems/></cacheField></cacheFields></pivotCacheDefinition>");
    return parts;
}

// Returns an entry's bytes, or the marker <no archive> or <no entry>, so a test can compare a
// missing part directly. zip_discard closes the read-only archive without writing anything.
std::string entry(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return "<no archive>";
    std::string data = "<no entry>";
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
        data.clear();
        char buffer[4096];
        for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
            data.append(buffer, static_cast<std::size_t>(got));
        zip_fclose(file);
    }
    zip_discard(archive);
    return data;
}

// Blocks read as first row, first column, last row, last column. {1,1,2,2} is A1:B2 and cuts
// through the array B1:B3, so both a write and a clear are refused; {1,2,3,2} is exactly B1:B3 and
// is allowed. A merged area refuses only a clear that cuts it: {2,5,2,5} is E2 inside D1:E2. A
// write that touches the pivot report G1:H3 is refused even when it covers the whole report
// ({1,7,3,8}), while a clear of the whole report is allowed.
TEST(GuardedAreas, AWriteOrClearMustTakeThemWhole) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("book.xlsx");
    testing::writeZip(original, guardedParts());
    auto workbook = Workbook::open(original);
    const Worksheet& sheet = workbook->worksheetAt(0);
    // write and clear are the refusals expected from refusedChange with false and with true as the
    // second argument; nullopt means the change is allowed.
    struct Case {
        Worksheet::Bounds block;
        std::optional<Guarded> write, clear;
    } cases[] = {
        {{1, 1, 2, 2}, Guarded::ArrayFormula, Guarded::ArrayFormula},
        {{3, 2, 3, 2}, Guarded::ArrayFormula, Guarded::ArrayFormula},
        {{1, 2, 3, 2}, std::nullopt, std::nullopt},
        {{1, 1, 1, 1}, std::nullopt, std::nullopt},
        {{2, 5, 2, 5}, std::nullopt, Guarded::MergedArea},
        {{1, 3, 1, 4}, std::nullopt, Guarded::MergedArea},
        {{1, 4, 2, 5}, std::nullopt, std::nullopt},
        {{3, 7, 3, 7}, Guarded::PivotTable, Guarded::PivotTable},
        {{1, 7, 3, 8}, Guarded::PivotTable, std::nullopt},
        {{1, 1, 100, 100}, Guarded::PivotTable, std::nullopt},
        {{4, 1, 10, 10}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheet.refusedChange(c.block, false), c.write) << c.block.firstRow << "," << c.block.firstColumn;
        EXPECT_EQ(sheet.refusedChange(c.block, true), c.clear) << c.block.firstRow << "," << c.block.firstColumn;
    }
}

// Clearing rows 1 to 10, columns 6 to 10 covers G1:H3 whole. After it, a write into G3 is no
// longer refused, and the next copy drops the pivot table part, its relationships, the sheet's
// reference to it and its content-type override.
TEST(GuardedAreas, APivotTableClearedWholeLeavesTheCopyWithItsPartsAndReferences) {
    testing::ScratchFolder folder;
    const std::string original = folder.file("book.xlsx");
    const std::string kept = folder.file("kept.xlsx");
    const std::string cleared = folder.file("cleared.xlsx");
    testing::writeZip(original, guardedParts());
    auto workbook = Workbook::open(original);
    Worksheet& sheet = workbook->worksheetAt(0);
    // This copy is saved before the clear, so it still holds the pivot table and serves as the
    // comparison.
    workbook->saveCopyAs(kept);
    sheet.clearContents(1, 6, 10, 10);
    EXPECT_EQ(sheet.refusedChange({3, 7, 3, 7}, false), std::nullopt);
    workbook->saveCopyAs(cleared);

    EXPECT_NE(entry(kept, "xl/pivotTables/pivotTable1.xml"), "<no entry>");
    EXPECT_NE(entry(kept, "[Content_Types].xml").find("pivotTable1"), std::string::npos);
    EXPECT_EQ(entry(cleared, "xl/pivotTables/pivotTable1.xml"), "<no entry>");
    EXPECT_EQ(entry(cleared, "xl/pivotTables/_rels/pivotTable1.xml.rels"), "<no entry>");
    EXPECT_EQ(entry(cleared, "xl/worksheets/_rels/sheet1.xml.rels").find("pivotTable"), std::string::npos);
    EXPECT_EQ(entry(cleared, "[Content_Types].xml").find("pivotTable1"), std::string::npos);
    // The cache is the workbook's: it stays.
    EXPECT_NE(entry(cleared, "xl/pivotCache/pivotCacheDefinition1.xml"), "<no entry>");
    // openpyxl must load the cleared copy, find no pivot tables on the first sheet and still read
    // 1 from A1.
    const std::string opened = testing::runPython(
        "import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n"
        "print(len(book.worksheets[0]._pivots), book.worksheets[0]['A1'].value)\n",
        {cleared});
    EXPECT_EQ(opened, "0 1\n");
}

}  // namespace
}  // namespace excel_model
