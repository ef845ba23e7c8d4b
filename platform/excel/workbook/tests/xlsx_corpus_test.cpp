// Every real workbook of the corpus (saved by the spreadsheet application, by LibreOffice and by
// openpyxl) opens, and what the reader takes for the print-out matches what openpyxl and the
// drawing parts say (describe_corpus_sheets.py).
#include "workbook/workbook.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace excel_model {
namespace {

// Writes a span as "first-last", e.g. rows 1..2 as "1-2", and no span as "-".
std::string span(const std::optional<std::pair<int32_t, int32_t>>& span) {
    return span ? std::to_string(span->first) + "-" + std::to_string(span->second) : "-";
}

// Comma-joined with no trailing comma: {20, 40} gives "20,40", an empty list gives "".
std::string list(const std::vector<int32_t>& values) {
    std::string text;
    for (int32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// The words match the sheet state attribute values; "?" appears only for a value outside the enum.
const char* visibilityName(SheetVisibility visibility) {
    switch (visibility) {
    case SheetVisibility::Visible: return "visible";
    case SheetVisibility::Hidden: return "hidden";
    case SheetVisibility::VeryHidden: return "veryHidden";
    }
    return "?";
}

// The script's line for a worksheet.
std::string describe(const std::string& file, const Sheet& sheet) {
    // worksheet() is dereferenced unchecked, so callers pass worksheet sheets only, as the test
    // does.
    const Worksheet& worksheet = *sheet.worksheet();
    const Worksheet::PageLayout& layout = worksheet.pageLayout();
    std::vector<Worksheet::Bounds> merged = worksheet.mergedAreas();
    // Sorted by first row, first column and then the far corner, so the reader's storage order
    // does not change the line.
    std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        return std::tie(a.firstRow, a.firstColumn, a.lastRow, a.lastColumn) <
               std::tie(b.firstRow, b.firstColumn, b.lastRow, b.lastColumn);
    });
    std::string areas;
    for (const auto& m : merged) {
        areas += (areas.empty() ? "" : ";") + std::to_string(m.firstRow) + "," + std::to_string(m.firstColumn) + "," +
                 std::to_string(m.lastRow) + "," + std::to_string(m.lastColumn);
    }
    std::ostringstream line;
    // Tab-separated fields in the order the script's lines are compared against; booleans print as
    // 0 or 1, since boolalpha is not set.
    line << file << '\t' << sheet.name() << '\t' << visibilityName(sheet.visibility()) << '\t' << layout.scale << '\t'
         << layout.fitToPage << '\t' << layout.fitToWidth << '\t' << layout.fitToHeight << '\t'
         << layout.overThenDown << '\t' << layout.horizontalCentered << '\t' << layout.verticalCentered << '\t'
         << (layout.firstPageNumber ? std::to_string(*layout.firstPageNumber) : "-") << '\t'
         << list(layout.rowBreaks) << '\t' << list(layout.columnBreaks) << '\t' << span(layout.titleRows) << '\t'
         << span(layout.titleColumns) << '\t' << areas << '\t' << worksheet.pictures().size();
    return line.str();
}

TEST(XlsxCorpusTest, EveryWorkbookOpensAndReadsItsPrintSetupAsOpenpyxlDoes) {
    // What a file may make the reader or openpyxl hold stays within bounds.
    const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
    // 4 << 30 bytes, 4 GiB, of address space for the whole test process, set before anything else
    // runs.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &memory), 0);

    std::map<std::string, std::vector<std::string>> expected;  // by file
    std::istringstream lines(testing::runPython(testing::readFile(DESCRIBE_SCRIPT), {XLSX_CORPUS}));
    // Keyed by the first field, the file's path relative to the corpus, which describe also writes
    // first.
    for (std::string line; std::getline(lines, line);) expected[line.substr(0, line.find('\t'))].push_back(line);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(XLSX_CORPUS)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".xlsx" || extension == ".xlsm")) files.push_back(entry.path());
    }
    // Keeps an empty or wrong corpus path from passing with nothing compared.
    ASSERT_GT(files.size(), 1000u);
    std::size_t compared = 0;
    for (const auto& path : files) {
        const std::string file = std::filesystem::relative(path, XLSX_CORPUS).string();
        std::unique_ptr<Workbook> workbook;
        try {
            workbook = Workbook::open(path.string());
        } catch (const WorkbookError& error) {
            // Recorded and skipped, so one failing file does not hide the rest.
            ADD_FAILURE() << error.what();
            continue;
        }
        const auto& wanted = expected[file];
        // A file the script could not read only has to open here; its sheets are not compared.
        if (wanted.size() == 1 && wanted.front() == file + "\tunreadable") continue;
        std::vector<std::string> got;
        for (std::size_t i = 0; i < workbook->sheetCount(); ++i)
            if (workbook->sheet(i).kind() == SheetKind::Worksheet) got.push_back(describe(file, workbook->sheet(i)));
        EXPECT_EQ(got, wanted);
        ++compared;
    }
    EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace excel_model
