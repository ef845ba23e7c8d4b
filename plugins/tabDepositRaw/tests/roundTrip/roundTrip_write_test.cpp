// The writing half of the round trip: the copy holds what the layout says the
// writer puts, next to the template's own content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "excel/testing.h"
#include "pluginCall.h"
#include "roundTrip.h"
#include "win32/testing.h"
#include "workbookFiles.h"

namespace {

using workbook_files::Cell;
using workbook_files::Sheet;

void expectText(const Sheet& sheet, const std::string& address, const std::string& text) {
    const auto found = sheet.cells.find(address);
    ASSERT_NE(found, sheet.cells.end()) << address;
    EXPECT_EQ(found->second.kind, 's') << address;
    EXPECT_EQ(found->second.value, text) << address;
}

void expectNumber(const Sheet& sheet, const std::string& address, double number) {
    const auto found = sheet.cells.find(address);
    ASSERT_NE(found, sheet.cells.end()) << address;
    EXPECT_EQ(found->second.kind, 'n') << address;
    EXPECT_EQ(found->second.number(), number) << address;
}

void expectEmpty(const Sheet& sheet, const std::string& address) { EXPECT_EQ(sheet.cells.count(address), 0u) << address; }

TEST(RoundTrip, TabDepositRawWritesTheCopy) {
    std::filesystem::remove_all(round_trip::folder());
    std::filesystem::create_directories(round_trip::folder());
    workbook_files::write(round_trip::templatePath(), round_trip::templateItems());
    const std::string templateBytes = workbook_files::bytes(round_trip::templatePath());
    excel_testing::reset();
    win32_testing::MessageBoxRecorder boxes;

    const mx_host::CallResult result = plugin_call::withInputs(round_trip::writerInputs());

    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_NE(result.output(0), nullptr);
    EXPECT_EQ(mx_host::describe(result.output(0)), "{'Success'}");
    EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    EXPECT_EQ(workbook_files::bytes(round_trip::templatePath()), templateBytes);

    const std::vector<Sheet> copy = workbook_files::read(round_trip::copyPath());
    ASSERT_EQ(copy.size(), 4u);
    const Sheet& input = copy[0];
    // The header row is one range; texts that read as numbers became numbers.
    for (const char* cell : {"B6", "C6", "D6"}) expectText(input, cell, "Alpha project");
    expectText(input, "B7", "Operator Ann");
    expectNumber(input, "B8", 3.0);
    expectText(input, "B9", "North site");
    expectText(input, "B10", "remark");
    expectText(input, "D7", "kg");
    expectText(input, "D8", "B-12");
    expectText(input, "D9", "Lab 4");
    expectNumber(input, "B11", 12.5);
    expectText(input, "F1", "Input Data Row Size");
    expectText(input, "F2", "Input Data Column Size");
    expectText(input, "F3", "Old Source Contribution Row Size");
    expectText(input, "F4", "Old Source Contribution Column Size");
    expectNumber(input, "G1", 2.0);
    expectNumber(input, "G2", 3.0);
    expectNumber(input, "G3", 3.0);
    expectNumber(input, "G4", 2.0);
    // The template's captions stay.
    for (const char* cell : {"A1", "A6", "A11", "C7", "C9", "E1", "A13", "D13"}) EXPECT_EQ(input.cells.count(cell), 1u) << cell;
    // The table: A14:B500 cleared first, D and C keep what was not written.
    expectText(input, "A14", "S1");
    expectText(input, "B14", "C1");
    expectText(input, "D14", "G1");
    expectEmpty(input, "B15");
    expectText(input, "D16", "old D16");
    for (const char* cell : {"A17", "B20", "A500", "B500"}) expectEmpty(input, cell);
    expectText(input, "A501", "old A501");
    expectText(input, "C14", "note 1");
    expectText(input, "C15", "note 2");
    expectText(input, "C16", "old C16");
    expectText(input, "A514", "old A514");

    // Only A1 of a numeric sheet is cleared: the old values around the block stay.
    const Sheet& data = copy[1];
    expectNumber(data, "A1", 1.5);
    expectNumber(data, "B1", 0.0);
    expectNumber(data, "C1", 66.0);
    expectNumber(data, "A2", -2.0);
    ASSERT_EQ(data.cells.count("B2"), 1u);
    EXPECT_EQ(data.cells.at("B2").kind, 'e');
    EXPECT_EQ(data.cells.at("B2").value, "#NUM!");
    expectNumber(data, "C2", 1e6);
    expectNumber(data, "D1", 104.0);
    expectNumber(data, "A3", 131.0);
    expectNumber(data, "D4", 144.0);
    const Sheet& old = copy[2];
    expectNumber(old, "B3", 6.0);
    expectNumber(old, "A4", 241.0);
    expectNumber(old, "C1", 203.0);
    const Sheet& extra = copy[3];
    expectNumber(extra, "A1", 7.0);
    expectNumber(extra, "B1", 8.0);
    expectNumber(extra, "C3", 333.0);

    // Excel quit once the copy was written; every reference is gone, the
    // application's last.
    ASSERT_EQ(excel_testing::applicationCount(), 1u);
    EXPECT_TRUE(excel_testing::application(0).quit);
    EXPECT_FALSE(excel_testing::application(0).visible);
    EXPECT_EQ(excel_testing::outstandingReferences(), 0u);
    ASSERT_FALSE(excel_testing::releaseOrder().empty());
    EXPECT_EQ(excel_testing::releaseOrder().back().kind, "Application");
}

}  // namespace
