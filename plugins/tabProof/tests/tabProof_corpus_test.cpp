// tabProof (print mode 0) on every real workbook of the corpus (saved by the spreadsheet
// application, by LibreOffice and by openpyxl): every page of each print-out shows something,
// and nothing of a hidden sheet is printed. The files are dealt out to shards that ctest runs
// side by side.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pdf_reader.h"
#include "pluginCall.h"
#include "printing/testing.h"
#include "win32/testing.h"
#include "workbook/workbook.h"
#include "workbookFiles.h"

namespace {

constexpr int kShards = 8;
// Cells of a sheet looked at for its texts.
constexpr int32_t kRowsLooked = 500;
constexpr int32_t kColumnsLooked = 60;

// The texts of a sheet's first cells.
void addTexts(const excel_model::Worksheet& sheet, std::vector<std::string>& texts) {
    const auto used = sheet.usedRange();
    if (!used) return;
    for (int32_t r = used->firstRow; r <= std::min(used->lastRow, used->firstRow + kRowsLooked); ++r)
        for (int32_t c = used->firstColumn; c <= std::min(used->lastColumn, used->firstColumn + kColumnsLooked); ++c) {
            const excel_model::CellValue value = sheet.cell(r, c);
            if (value.kind == excel_model::CellKind::Text) texts.push_back(value.text);
        }
}

// A text of the data that tabProof writes into the first sheet.
const char kMarker[] = "Zqxmarker";

// Words of the hidden sheets' texts that no visible sheet shows, the data's marker when the first
// sheet is hidden: none of them may be printed.
std::set<std::string> hiddenWords(const std::string& path) {
    std::set<std::string> words;
    std::unique_ptr<excel_model::Workbook> workbook;
    try {
        workbook = excel_model::Workbook::open(path);
    } catch (const excel_model::WorkbookError&) {
        return words;
    }
    if (workbook->sheetCount() > 0 && workbook->sheet(0).visibility() != excel_model::SheetVisibility::Visible)
        words.insert(kMarker);
    std::vector<std::string> hidden, visible;
    for (std::size_t i = 0; i < workbook->sheetCount(); ++i) {
        const excel_model::Sheet& sheet = workbook->sheet(i);
        if (!sheet.worksheet()) continue;
        addTexts(*sheet.worksheet(), sheet.visibility() == excel_model::SheetVisibility::Visible ? visible : hidden);
    }
    std::string shown;
    for (const std::string& text : visible) shown += text + '\n';
    for (const std::string& text : hidden) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find(' ', start), text.size());
            const std::string word = text.substr(start, end - start);
            if (word.size() >= 4 && shown.find(word) == std::string::npos) words.insert(word);
            start = end + 1;
        }
    }
    return words;
}

class CorpusTest : public testing::TestWithParam<int> {};

TEST_P(CorpusTest, PrintOutsHaveNoBlankPageAndNoHiddenSheet) {
    // What a file may make the reader hold stays within bounds.
    const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &memory), 0);
    const auto files = workbook_files::workbooksBelow(XLSX_CORPUS);
    ASSERT_GT(files.size(), 1000u);
    printing_testing::PrinterEnvironment printers;
    const auto printer = printers.addRecordingPrinter("Recorder");
    printers.setDefaultPrinter("Recorder");

    std::size_t printed = 0;
    for (std::size_t k = static_cast<std::size_t>(GetParam()); k < files.size(); k += kShards) {
        SCOPED_TRACE(files[k].string());
        excel_testing::reset();
        win32_testing::MessageBoxRecorder boxes;
        const std::size_t jobs = printer->jobs().size();
        plugin_call::withInputs(plugin_call::inputs(mx_host::text(files[k].string()),
                                                    mx_host::cellMatrix(2, 2, {kMarker, 2.0, -3.0, 4.0}),
                                                    mx_host::number(0), mx_host::number(0)));
        if (printer->jobs().size() == jobs) continue;  // refused, or nothing to print
        ++printed;
        const auto& job = printer->jobs().back();
        // A page is blank when nothing shows on it, unless a text was set on it that its cell cut
        // off whole (a row less than a point high holding a value), as the application also
        // prints such a page.
        const std::vector<bool> inked = pdf_reader::pagesWithInk(job.pdf);
        const auto pages = pdf_reader::readPdf(job.pdf);
        ASSERT_EQ(inked.size(), job.pages.size());
        ASSERT_EQ(pages.size(), job.pages.size());
        ASSERT_FALSE(pages.empty());
        std::string text;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& drawings = job.pages[p].drawings;
            const bool textSet = std::any_of(drawings.begin(), drawings.end(),
                                             [](const auto& d) { return d.kind == printing::Drawing::Kind::Text; });
            EXPECT_TRUE(inked[p] || textSet) << "page " << p + 1 << " is blank";
            text += pages[p].text;
        }
        for (const std::string& word : hiddenWords(files[k].string()))
            EXPECT_EQ(text.find(word), std::string::npos) << "printed from a hidden sheet: " << word;
    }
    EXPECT_GT(printed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusTest, testing::Range(0, kShards));

}  // namespace
