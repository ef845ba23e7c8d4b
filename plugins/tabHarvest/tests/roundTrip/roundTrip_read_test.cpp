// The reading half of the round trip: tabHarvest gives back what the layout
// says of the copy that tabDepositRaw wrote, including where the two differ.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pluginCall.h"
#include "roundTrip.h"
#include "win32/testing.h"

namespace {

// A missing or non-text element yields a marker text, so the comparison fails with a readable
// value instead of reading through null.
std::string textAt(const mxArray* cell, mwIndex k) {
    const mxArray* element = mxGetCell(cell, k);
    return element != nullptr && mxIsChar(element) ? mx_host::textOf(element) : "<not a text>";
}

double numberAt(const mxArray* cell, mwIndex k) {
    const mxArray* element = mxGetCell(cell, k);
    // An absent, non-double or non-scalar element gives -12345.0, so the expectation reports that
    // number.
    if (element == nullptr || !mxIsDouble(element) || mxGetNumberOfElements(element) != 1) return -12345.0;
    return *mxGetPr(element);
}

// The whole window of one list column against the cells the case names.
void expectListColumn(const mxArray* list, int column, const std::vector<round_trip::ListCell>& cells) {
    // The window is 500 rows starting at sheet row 14, so row 14 is index 0 and row 513 is index
    // 499. Rows the case doesn't name expect the empty text, and every cell's sheetRow must lie in
    // 14..513.
    std::vector<std::string> expected(500);
    for (const round_trip::ListCell& cell : cells) expected[cell.sheetRow - 14] = cell.text;
    // The output is column-major, so column c occupies elements c*500 to c*500+499.
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(textAt(list, static_cast<mwIndex>(column * 500 + i)), expected[i]) << "sheet row " << 14 + i;
}

void expectBlock(const mxArray* block, mwSize rows, mwSize columns, const std::vector<double>& numbers) {
    ASSERT_TRUE(mxIsCell(block));
    ASSERT_EQ(mxGetM(block), rows);
    ASSERT_EQ(mxGetN(block), columns);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        // NaN never equals itself, so NaN entries are checked with isnan. Index k follows the
        // block's column-major order.
        if (std::isnan(numbers[k]))
            EXPECT_TRUE(std::isnan(numberAt(block, k))) << k;
        else
            EXPECT_EQ(numberAt(block, k), numbers[k]) << k;
    }
}

TEST(RoundTrip, TabHarvestReadsTheCopyBack) {
    ASSERT_TRUE(std::filesystem::exists(round_trip::copyPath()))
        << "the copy comes from tabDepositRaw's half of the round trip, which ctest runs first";
    win32_testing::MessageBoxRecorder boxes;
    std::vector<mx_host::Array> inputs;
    inputs.push_back(mx_host::text(round_trip::copyPath()));

    const mx_host::CallResult result = plugin_call::withInputs(inputs, 7);

    EXPECT_TRUE(boxes.boxes().empty());
    // gtest streams the message only on failure, so front() is reached only when faults exist.
    EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    // This is an ASSERT, so later lines never index a null output.
    for (std::size_t slot = 0; slot < 7; ++slot) ASSERT_NE(result.output(slot), nullptr) << slot;

    const mxArray* fixedFields = result.output(0);
    ASSERT_EQ(mxGetM(fixedFields), 1u);
    ASSERT_EQ(mxGetN(fixedFields), 7u);
    // Slots 1 and 6 hold numbers and are checked below.
    for (mwIndex k : {0, 2, 3, 4, 5}) EXPECT_EQ(textAt(fixedFields, k), round_trip::fixedFieldTexts[k]) << k;
    // Written as texts, read as numbers.
    EXPECT_EQ(numberAt(fixedFields, 1), round_trip::fixedFieldNumbers[0]);
    EXPECT_EQ(numberAt(fixedFields, 6), round_trip::fixedFieldNumbers[1]);
    EXPECT_EQ(textAt(result.output(2), 0), round_trip::fieldB7Text);
    EXPECT_EQ(textAt(result.output(4), 0), round_trip::fieldB10Text);

    const mxArray* listColumnsABD = result.output(1);
    // Columns A, B and D share this 500×3 output, while column C comes alone in output 3.
    ASSERT_EQ(mxGetM(listColumnsABD), 500u);
    ASSERT_EQ(mxGetN(listColumnsABD), 3u);
    expectListColumn(listColumnsABD, 0, round_trip::columnA);
    expectListColumn(listColumnsABD, 1, round_trip::columnB);
    expectListColumn(listColumnsABD, 2, round_trip::columnD);
    const mxArray* listColumnC = result.output(3);
    ASSERT_EQ(mxGetM(listColumnC), 500u);
    ASSERT_EQ(mxGetN(listColumnC), 1u);
    expectListColumn(listColumnC, 0, round_trip::columnC);

    // Exactly the new blocks: the old values around them are not read.
    expectBlock(result.output(5), 2, 3, round_trip::sheet2Block);
    expectBlock(result.output(6), 3, 2, round_trip::sheet3Block);
}

}  // namespace
