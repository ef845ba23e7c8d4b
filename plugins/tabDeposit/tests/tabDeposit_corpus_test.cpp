// tabDeposit on every real workbook of the corpus (saved by the spreadsheet application, by
// LibreOffice and by openpyxl): a small mixed block on each, then openpyxl and the files' XML
// hold each copy against its original. The files are dealt out to shards that ctest runs side
// by side.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "win32/testing.h"
#include "workbookFiles.h"

namespace {


constexpr int kShards = 8;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CorpusTest : public testing::TestWithParam<int> {};

TEST_P(CorpusTest, CopiesKeepWhatTabDepositDidNotChange) {
    // What a file may make the reader or openpyxl hold stays within bounds.
    const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &memory), 0);
    const auto files = workbook_files::workbooksBelow(XLSX_CORPUS);
    ASSERT_GT(files.size(), 1000u);
    workbook_files::TempFolder folder;

    std::string listing;  // original, copy or "-", outcome
    for (std::size_t k = static_cast<std::size_t>(GetParam()); k < files.size(); k += kShards) {
        excel_testing::reset();
        win32_testing::MessageBoxRecorder boxes;
        const std::string copy = folder.file(std::to_string(k) + files[k].extension().string());
        // The same block as the checking script expects (WRITTEN there).
        const auto result = plugin_call::withInputs(plugin_call::inputs(
            mx_host::text(files[k].string()),
            mx_host::cellMatrix(3, 3, {"Name", 1.5, 2.0, "x", -3.0, "y", 4.0, 0.25, "z"}),
            mx_host::text(copy), mx_host::number(0)));
        std::string outcome;
        for (const auto& box : boxes.boxes()) outcome += box.caption + ": " + box.text + " ";
        if (outcome.empty()) outcome = "no box";
        std::replace(outcome.begin(), outcome.end(), '\t', ' ');
        std::replace(outcome.begin(), outcome.end(), '\n', ' ');
        listing += files[k].string() + '\t' + (std::filesystem::exists(copy) ? copy : "-") + '\t' + outcome + '\n';
    }
    const std::string listPath = folder.file("listing.txt");
    std::ofstream(listPath) << listing;

    const std::string report = workbook_files::runPython({readText(CORPUS_CHECK_SCRIPT), listPath});
    const std::string expectedEnd =
        "checked " + std::to_string((files.size() - GetParam() + kShards - 1) / kShards) + "\n";
    ASSERT_TRUE(report.ends_with(expectedEnd)) << report;
    EXPECT_EQ(report.substr(0, report.size() - expectedEnd.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusTest, testing::Range(0, kShards));

}  // namespace
