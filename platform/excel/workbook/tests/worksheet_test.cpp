/*
 * Tests of Worksheet by itself: each WorksheetTest makes its own SharedParts and a sheet bound to
 * it, so string-pool and style counts read through `shared` reflect only that test's calls. Cells
 * are addressed by one-based row and column within kRows by kColumns. Clearing values leaves
 * number formats in place, and formats or widths set on whole columns create no cells, which the
 * used-range checks rely on. Error-value texts are checked on their own.
 */
#include "workbook/workbook.h"

#include "shared_parts.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <tuple>

namespace excel_model {
namespace {

class WorksheetTest : public ::testing::Test {
protected:
    // Declared before `sheet`, so it is constructed first: members initialise in declaration
    // order, and the sheet takes it in its initializer.
    detail::SharedParts shared;
    Worksheet sheet{shared};
};

TEST(CellValueTest, ErrorTextsRoundTrip) {
    const std::pair<ErrorValue, const char*> cases[] = {
        {ErrorValue::Null, "#NULL!"}, {ErrorValue::Div0, "#DIV/0!"}, {ErrorValue::Value, "#VALUE!"},
        {ErrorValue::Ref, "#REF!"},   {ErrorValue::Name, "#NAME?"},  {ErrorValue::Num, "#NUM!"},
        {ErrorValue::NA, "#N/A"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(errorText(error), text);
        EXPECT_EQ(parseErrorText(text), error) << text;
    }
    // Parsing is exact: lowercase "#n/a", an error text outside the seven above, and the empty
    // string all give no value.
    EXPECT_FALSE(parseErrorText("#n/a"));
    EXPECT_FALSE(parseErrorText("#SPILL!"));
    EXPECT_FALSE(parseErrorText(""));
}

TEST_F(WorksheetTest, KeepsEachKindOfValueAtItsCorner) {
    // Each kind is written in turn at the same cells, so every corner is overwritten by a
    // different kind: number by text, text by boolean, and so on; empty text is read back as
    // given.
    const CellValue values[] = {
        CellValue::fromNumber(-1.5e300),
        CellValue::fromText("Grüße \t\n"),
        CellValue::fromBoolean(true),
        CellValue::fromBoolean(false),
        CellValue::fromError(ErrorValue::NA),
        CellValue::fromText(""),
    };
    const std::pair<int32_t, int32_t> corners[] = {{1, 1},        {1, 16384},       {1048576, 1}, {1048576, 16384},
                                                   {65536, 256}, {70000, 300}, {300, 17}};
    for (const auto& value : values) {
        for (const auto& [row, column] : corners) {
            sheet.setCell(row, column, value);
            EXPECT_EQ(sheet.cell(row, column), value) << row << "," << column;
        }
    }
    // (2, 2) was never set, so it reads as empty rather than throwing.
    EXPECT_EQ(sheet.cell(2, 2), CellValue::empty());
    sheet.setNumber(1048576, 16384, 7.25);
    EXPECT_EQ(sheet.cell(1048576, 16384), CellValue::fromNumber(7.25));
}

TEST_F(WorksheetTest, CellsInFarRowsCostLittleMoreThanTheirChunks) {
    // One cell at the foot of every column: 16384 chunks, 55 MB. What indexes them must stay
    // small beside that; a child process under an address-space limit shows it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Only the forked child lowers its address-space limit, so the test process keeps its own; the
    // child reports by exit code: 0 passed, 1 allocation failed, 2 wrong value read back, 3 limit
    // could not be set.
    if (child == 0) {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The child's current size, statm's first field in pages times the page size, plus 200 <<
        // 20 = 209715200 bytes of headroom.
        const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (200 << 20);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        try {
            for (int32_t column = 1; column <= Worksheet::kColumns; ++column) sheet.setNumber(Worksheet::kRows, column, column);
        } catch (const std::bad_alloc&) {
            _exit(1);
        }
        // _exit rather than exit, so the child copy of the test process runs no atexit handlers
        // and flushes no buffers it inherited.
        _exit(sheet.cell(Worksheet::kRows, Worksheet::kColumns) == CellValue::fromNumber(Worksheet::kColumns) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WorksheetTest, EqualTextsShareOnePoolEntry) {
    for (int32_t row = 1; row <= 1000; ++row) sheet.setCell(row, 1, CellValue::fromText("same"));
    // A thousand cells of equal text leave one pool entry, so setCell shares pooled text instead
    // of adding an entry per cell.
    EXPECT_EQ(shared.strings.size(), 1u);
}

TEST_F(WorksheetTest, CoordinatesOutsideTheGridAreRefused) {
    // 0 and -1 lie below the one-based range; 1048577 and 16385 are one past the last row and
    // column.
    const std::pair<int32_t, int32_t> outside[] = {{0, 1}, {1, 0}, {1048577, 1}, {1, 16385}, {-1, -1}};
    for (const auto& [row, column] : outside) {
        EXPECT_THROW(sheet.cell(row, column), std::out_of_range);
        EXPECT_THROW(sheet.setNumber(row, column, 1.0), std::out_of_range);
        EXPECT_THROW(sheet.setCell(row, column, CellValue::fromText("x")), std::out_of_range);
        EXPECT_THROW(sheet.numberFormat(row, column), std::out_of_range);
    }
    // Block calls take first row, first column, last row, last column: (2, 1, 1, 1) ends before it
    // starts and throws as well.
    EXPECT_THROW(sheet.clearContents(2, 1, 1, 1), std::out_of_range);
    EXPECT_THROW(sheet.setNumberFormat(1, 1, 1048577, 1, "0"), std::out_of_range);
    EXPECT_THROW(sheet.setColumnWidth(0, 3, 10.0), std::out_of_range);
    EXPECT_THROW(sheet.columnWidth(16385), std::out_of_range);
}

TEST_F(WorksheetTest, ClearContentsClearsValuesOnlyInsideTheBlock) {
    // Each cell holds row * 10 + column, e.g. (600, 3) holds 6003, so a cell cleared or kept
    // wrongly is told apart.
    for (int32_t row = 1; row <= 600; ++row) {
        for (int32_t column = 1; column <= 4; ++column) sheet.setNumber(row, column, row * 10 + column);
    }
    sheet.setNumberFormat(5, 2, 5, 2, "0.000");
    // Rows 2..599, columns 2..3; the checks below probe the cells just past each edge.
    sheet.clearContents(2, 2, 599, 3);
    EXPECT_EQ(sheet.cell(1, 2), CellValue::fromNumber(12));
    EXPECT_EQ(sheet.cell(2, 1), CellValue::fromNumber(21));
    EXPECT_EQ(sheet.cell(2, 2), CellValue::empty());
    EXPECT_EQ(sheet.cell(599, 3), CellValue::empty());
    EXPECT_EQ(sheet.cell(600, 3), CellValue::fromNumber(6003));
    EXPECT_EQ(sheet.cell(2, 4), CellValue::fromNumber(24));
    EXPECT_EQ(sheet.numberFormat(5, 2), "0.000");

    sheet.clearContents(1, 1, Worksheet::kRows, Worksheet::kColumns);
    // Only the formatted cell is left in use.
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{5, 2, 5, 2}));
    EXPECT_EQ(sheet.cell(600, 4), CellValue::empty());
}

TEST_F(WorksheetTest, SettingEmptyClearsTheValue) {
    sheet.setNumber(3, 3, 1.0);
    sheet.setCell(3, 3, CellValue::empty());
    EXPECT_EQ(sheet.cell(3, 3), CellValue::empty());
    EXPECT_FALSE(sheet.usedRange());
}

TEST_F(WorksheetTest, UsedRangeSpansEveryPresentCell) {
    EXPECT_FALSE(sheet.usedRange());
    sheet.setNumber(700, 3, 1.0);
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{700, 3, 700, 3}));
    sheet.setCell(2, 9, CellValue::fromText("x"));
    sheet.setCell(1048576, 5, CellValue::fromBoolean(false));
    // The range is a bounding box: cells at (700, 3), (2, 9) and (1048576, 5) give rows 2..1048576
    // and columns 3..9.
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{2, 3, 1048576, 9}));
    sheet.setCell(4, 702, CellValue::fromText("zz"));
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{2, 3, 1048576, 702}));
}

TEST_F(WorksheetTest, NumberFormatsOfCellsAndWholeColumns) {
    EXPECT_EQ(sheet.numberFormat(1, 1), "General");
    sheet.setNumber(10, 2, 1.0);
    // Spanning all rows makes this a format of columns 2..8, reaching rows where no cell exists.
    sheet.setNumberFormat(1, 2, Worksheet::kRows, 8, "0.000");
    for (int32_t column = 2; column <= 8; ++column) {
        EXPECT_EQ(sheet.numberFormat(1, column), "0.000");
        EXPECT_EQ(sheet.numberFormat(1048576, column), "0.000");
    }
    EXPECT_EQ(sheet.numberFormat(10, 2), "0.000");  // the existing cell follows its column
    EXPECT_EQ(sheet.numberFormat(1, 1), "General");
    EXPECT_EQ(sheet.numberFormat(1, 9), "General");
    // Whole columns cost no cells.
    EXPECT_EQ(sheet.usedRange(), (Worksheet::Bounds{10, 2, 10, 2}));
    // A new cell in a formatted column takes the column's format.
    sheet.setNumber(20, 3, 2.0);
    EXPECT_EQ(sheet.numberFormat(20, 3), "0.000");

    sheet.setNumberFormat(2, 1, 3, 1, "@");
    EXPECT_EQ(sheet.numberFormat(2, 1), "@");
    EXPECT_EQ(sheet.numberFormat(4, 1), "General");
    sheet.setNumberFormat(2, 1, 2, 1, "");
    EXPECT_EQ(sheet.numberFormat(2, 1), "General");
    sheet.setNumberFormat(3, 1, 3, 1, "[Red]0.0;(0.0)");
    EXPECT_EQ(sheet.numberFormat(3, 1), "[Red]0.0;(0.0)");
}

TEST_F(WorksheetTest, FormatsKeepTheRestOfTheStyleAndAreShared) {
    // Format 1 differs from format 0 only by a font attribute; the plain cells formatted below
    // must never pick it up.
    detail::CellFormat bold;
    bold.attributes = "fontId=\"1\"";
    shared.styles.loadFormats({detail::CellFormat{}, bold});
    sheet.setCell(1, 1, CellValue::fromText("caption"));
    sheet.setNumberFormat(1, 1, 1, 1, "0.00");  // plain cell
    const std::size_t before = shared.styles.size();
    sheet.setNumberFormat(2, 1, 100, 1, "0.00");  // many plain cells: one format serves them all
    EXPECT_EQ(shared.styles.size(), before);
    // The newest format, at before - 1, names "0.00" by numFmtId 2 and carries none of the bold
    // format's attributes.
    EXPECT_EQ(shared.styles.format(before - 1).numFmtId, 2u);
    EXPECT_EQ(shared.styles.format(before - 1).attributes, "");
}

TEST_F(WorksheetTest, ColumnWidths) {
    EXPECT_DOUBLE_EQ(sheet.columnWidth(1), Worksheet::kStandardWidth);
    sheet.setColumnWidth(2, 8, 15.0);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 15.0);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(8), 15.0);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(9), Worksheet::kStandardWidth);
    sheet.setColumnWidth(256, 256, 0.0);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(256), 0.0);
    // Overlapping settings split and join runs of columns; each column keeps its own.
    sheet.setColumnWidth(5, Worksheet::kColumns, 9.0);
    // Splits the 5..kColumns run at width 9 into 5, 6 and 7..kColumns.
    sheet.setColumnWidth(6, 6, 3.0);
    sheet.setNumberFormat(1, 4, Worksheet::kRows, 6, "0.0");
    const std::tuple<int32_t, double, const char*> expected[] = {
        {1, Worksheet::kStandardWidth, "General"}, {4, 15.0, "0.0"}, {5, 9.0, "0.0"}, {6, 3.0, "0.0"},
        {7, 9.0, "General"}, {256, 9.0, "General"}, {Worksheet::kColumns, 9.0, "General"}};
    // Row 70000 holds no cell, so each format read there comes from its column; column 4 keeps
    // width 15 from the 2..8 setting while taking the 4..6 format.
    for (const auto& [column, width, format] : expected) {
        EXPECT_DOUBLE_EQ(sheet.columnWidth(column), width) << column;
        EXPECT_EQ(sheet.numberFormat(70000, column), format) << column;
    }
    // 0 and 15 are accepted above; a negative width, 255.5 and NaN throw invalid_argument.
    for (double bad : {-1.0, 255.5, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(sheet.setColumnWidth(1, 1, bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace excel_model
