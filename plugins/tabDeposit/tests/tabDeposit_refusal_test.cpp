// Calls that tabDeposit refuses before Excel is started, and the start failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "win32/testing.h"

namespace {

using mx_host::Array;

// With the application not registered, a call that went past its refusals
// would show the start failure box: a refusal is shown alone.
class TabDepositRefusalTest : public testing::Test {
protected:
    // Each test starts with the host's totals reset, so the made, freed and reclaimed tallies
    // asserted later belong to this test's call alone.
    void SetUp() override { mx_host::resetTotals(); }
    // Held for the whole test, so any call that gets past every refusal runs into the start
    // failure; that second box is what tells a refused call from one that went on.
    excel_testing::ServerUnregistered unregistered;

    // Checks that the call showed exactly one box, with no owner window and the given text,
    // caption and style. It also checks that the call left no output 0 and no host faults, freed
    // every text it made, and read nothing past an array's end.
    void expectOnlyBox(const mx_host::CallResult& result, const std::string& text, const std::string& caption,
                       UINT style) {
        ASSERT_EQ(recorder.boxes().size(), 1u);
        EXPECT_EQ(recorder.boxes()[0].owner, nullptr);
        EXPECT_EQ(recorder.boxes()[0].text, text);
        EXPECT_EQ(recorder.boxes()[0].caption, caption);
        EXPECT_EQ(recorder.boxes()[0].style, style);
        EXPECT_EQ(result.output(0), nullptr);
        // The streamed front() is only evaluated when the expectation fails, that is when faults
        // holds at least one entry.
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, result.counts().textsFreed);
        EXPECT_EQ(result.counts().pastEndReads, 0u);
    }

    win32_testing::MessageBoxRecorder recorder;
};

// A rows x columns cell whose every element is [], as MATLAB passes it.
Array emptyCell(mwSize rows, mwSize columns) {
    // Linear index k walks the elements in column-major order; with zero rows or columns the
    // product is 0 and the loop never runs, so 100000 x 0 makes an empty cell.
    Array cell(mxCreateCellMatrix(rows, columns));
    for (mwIndex k = 0; k < rows * columns; ++k) mxSetCell(cell.get(), k, mxCreateDoubleMatrix(0, 0, mxREAL));
    return cell;
}

// Inputs are built by a function so that each case gets fresh arrays when it runs; text is the
// exact box text expected.
struct WrongInputCase {
    const char* name;
    std::function<std::vector<Array>()> inputs;
    const char* text;
};

// Four inputs that pass every refusal; the helpers below start from these, so a case differs from
// a passing call in one place only.
std::vector<Array> validInputs() {
    return plugin_call::inputs(mx_host::text("book.xlsx"), mx_host::cellMatrix(1, 1, {1.0}),
                               mx_host::text("copy.xlsx"), mx_host::number(0));
}

// Replaces input k, which must be below 4, and moves the given array into its place.
std::vector<Array> replaced(std::size_t k, Array input) {
    std::vector<Array> inputs = validInputs();
    inputs[k] = std::move(input);
    return inputs;
}

// Keeps the first count inputs: 0 gives none, and 3 drops nanReplacement.
std::vector<Array> firstInputs(std::size_t count) {
    std::vector<Array> inputs = validInputs();
    inputs.resize(count);
    return inputs;
}

TEST_F(TabDepositRefusalTest, TooFewInputsOrDataThatIsNoCellArrayAreRefusedBeforeExcel) {
    const char* tooFew = "tabDeposit needs four inputs: workbookPath, data, copyPath and nanReplacement.";
    const WrongInputCase cases[] = {
        {"no inputs", [] { return firstInputs(0); }, tooFew},
        {"one input", [] { return firstInputs(1); }, tooFew},
        {"three inputs", [] { return firstInputs(3); }, tooFew},
        {"numeric data", [] { return replaced(1, mx_host::number(1)); }, "data must be a cell array."},
        {"text data", [] { return replaced(1, mx_host::text("abc")); }, "data must be a cell array."},
    };
    // Each case gets its own recorder, so boxes from an earlier case are not counted.
    for (const WrongInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        win32_testing::MessageBoxRecorder boxes;
        const mx_host::CallResult result = plugin_call::withInputs(c.inputs());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 3.0 Wrong Input");
        EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    }
}

// Paths that are no text and a nanReplacement of any class are no reason to
// refuse before Excel: the paths become empty texts, the replacement is looked
// at only when it is read.
TEST_F(TabDepositRefusalTest, PathsAndReplacementOfOtherClassesGoOnToExcel) {
    // Every case here expects the start failure box, which shows the call went past all refusals.
    const std::pair<const char*, std::function<std::vector<Array>()>> cases[] = {
        {"numeric workbookPath", [] { return replaced(0, mx_host::number(3)); }},
        {"cell workbookPath", [] { return replaced(0, mx_host::cellMatrix(1, 1, {"book.xlsx"})); }},
        {"numeric copyPath", [] { return replaced(2, mx_host::number(1)); }},
        {"empty nanReplacement", [] { return replaced(3, Array(mxCreateDoubleMatrix(0, 0, mxREAL))); }},
        {"cell nanReplacement", [] { return replaced(3, mx_host::cellMatrix(1, 1, {1.0})); }},
        {"struct nanReplacement", [] { return replaced(3, Array(mxCreateStructMatrix(1, 1, 0, nullptr))); }},
    };
    for (const auto& [name, inputs] : cases) {
        SCOPED_TRACE(name);
        win32_testing::MessageBoxRecorder boxes;
        const auto result = plugin_call::withInputs(inputs());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    }
}

struct SizeCase {
    mwSize rows;
    mwSize columns;
    bool refused;
};

TEST_F(TabDepositRefusalTest, SizeLimitsAre65536RowsAnd256Columns) {
    // Boundaries on both sides: 65536 x 1 and 1 x 256 go on, one more row or column is refused,
    // and 100000 x 0 is refused although it holds no element, so rows are checked even with zero
    // columns.
    const SizeCase cases[] = {{65536, 1, false}, {1, 256, false}, {65537, 1, true},
                              {1, 257, true},    {65537, 2, true},   {100000, 0, true}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        win32_testing::MessageBoxRecorder boxes;
        const auto result = plugin_call::withInputs(replaced(1, emptyCell(c.rows, c.columns)));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        if (c.refused) {
            // The refusal text holds a tab before Columns, and the test holds it exactly as shown.
            EXPECT_EQ(boxes.boxes()[0].text, "Too many rows (max. allowed: 65536) or \tColumns (max allowed: 256)");
            EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 3.0 Exceeds Maximum");
            EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        } else {
            EXPECT_EQ(boxes.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
        }
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    }
}

// Empty data is refused only when copyPath is empty too: 0x0, 0x3 and 3x0 with "" are refused,
// while 0x0 with a copy path and 2x2 without one both go on to Excel.
TEST_F(TabDepositRefusalTest, NothingToExportWhenDataAndCopyPathAreEmpty) {
    struct {
        mwSize rows, columns;
        const char* copyPath;
        bool refused;
    } cases[] = {{0, 0, "", true}, {0, 3, "", true}, {3, 0, "", true}, {0, 0, "copy.xlsx", false},
                 {2, 2, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns) + " '" + c.copyPath + "'");
        win32_testing::MessageBoxRecorder boxes;
        std::vector<Array> inputs = replaced(1, emptyCell(c.rows, c.columns));
        // copyPath is set after replaced(), so that the data and the path of each case are both
        // applied.
        inputs[2] = mx_host::text(c.copyPath);
        const auto result = plugin_call::withInputs(inputs);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  c.refused ? "No elements to export" : "Couldn't start Excel and get an application 0bject");
        EXPECT_EQ(boxes.boxes()[0].caption, "tabDeposit");
        // This refusal uses its own caption and an exclamation icon with an OK button, unlike the
        // wrong-input refusals above.
        EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(result.output(0), nullptr);
    }
}

TEST_F(TabDepositRefusalTest, UnregisteredExcelGivesOnlyTheStartFailureBox) {
    // A 1x2 block of a number and a text passes every refusal and so reaches the start failure.
    const auto result = plugin_call::withInputs(replaced(1, mx_host::cellMatrix(1, 2, {1.0, "a"})));
    expectOnlyBox(result, "Couldn't start Excel and get an application 0bject", "tabDeposit",
                  MB_OK | MB_ICONEXCLAMATION);
    // The status cell made at the start went back to the host unused.
    EXPECT_GE(result.counts().arraysReclaimed, 1u);
}

}  // namespace
