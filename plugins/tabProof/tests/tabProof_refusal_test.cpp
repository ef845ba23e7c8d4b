// Calls that tabProof refuses before Excel is started, and the start failure.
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

std::vector<Array> validInputs() {
    return plugin_call::inputs(mx_host::text("book.xlsx"), mx_host::cellMatrix(1, 1, {1.0}), mx_host::number(3),
                               mx_host::number(0));
}

std::vector<Array> replaced(std::size_t k, Array input) {
    std::vector<Array> inputs = validInputs();
    inputs[k] = std::move(input);
    return inputs;
}

std::vector<Array> firstInputs(std::size_t count) {
    std::vector<Array> inputs = validInputs();
    inputs.resize(count);
    return inputs;
}

// With the application not registered, a call that went past its refusals
// would show the start failure box: a refusal is shown alone.
class TabProofRefusalTest : public testing::Test {
protected:
    excel_testing::ServerUnregistered unregistered;
};

struct WrongInputCase {
    const char* name;
    std::function<std::vector<Array>()> inputs;
    const char* text;
};

TEST_F(TabProofRefusalTest, TooFewInputsOrDataThatIsNoCellArrayAreRefusedBeforeExcel) {
    const char* tooFew = "tabProof needs four inputs: workbookPath, data, printMode and nanReplacement.";
    const WrongInputCase cases[] = {
        {"no inputs", [] { return firstInputs(0); }, tooFew},
        {"two inputs", [] { return firstInputs(2); }, tooFew},
        {"three inputs", [] { return firstInputs(3); }, tooFew},
        {"numeric data", [] { return replaced(1, mx_host::number(1)); }, "data must be a cell array."},
        {"struct data", [] { return replaced(1, Array(mxCreateStructMatrix(1, 1, 0, nullptr))); },
         "data must be a cell array."},
    };
    for (const WrongInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        win32_testing::MessageBoxRecorder boxes;
        const mx_host::CallResult result = plugin_call::withInputs(c.inputs());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Borathe 2.0 Wrong Input");
        EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
    }
}

TEST_F(TabProofRefusalTest, UnregisteredExcelGivesOnlyTheStartFailureBox) {
    // tabProof looks at its data only once Excel runs: even empty data meets the start failure.
    const std::function<Array()> datas[] = {[] { return mx_host::cellMatrix(1, 2, {1.0, 2.0}); },
                                            [] { return mx_host::cellMatrix(0, 2, {}); }};
    for (const auto& data : datas) {
        win32_testing::MessageBoxRecorder boxes;
        const auto result = plugin_call::withInputs(replaced(1, data()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
        EXPECT_EQ(boxes.boxes()[0].caption, "tabProof");
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, result.counts().textsFreed);
    }
}

// A workbookPath that is no text becomes the empty text; printMode and
// nanReplacement are read only once Excel runs: none is a reason to refuse
// before Excel.
TEST_F(TabProofRefusalTest, PathAndNumbersOfOtherClassesGoOnToExcel) {
    const std::pair<const char*, std::function<std::vector<Array>()>> cases[] = {
        {"numeric workbookPath", [] { return replaced(0, mx_host::number(3)); }},
        {"empty printMode", [] { return replaced(2, Array(mxCreateDoubleMatrix(0, 0, mxREAL))); }},
        {"cell printMode", [] { return replaced(2, mx_host::cellMatrix(1, 1, {1.0})); }},
        {"cell nanReplacement", [] { return replaced(3, mx_host::cellMatrix(1, 1, {1.0})); }},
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

}  // namespace
