// Calls that tabHarvest refuses before Excel is started, and the start failure.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "win32/testing.h"

namespace {

using mx_host::Array;

// With the application not registered, a call that went past its refusal
// shows the start failure box: a refusal is shown alone.
class TabHarvestRefusalTest : public testing::Test {
protected:
    excel_testing::ServerUnregistered unregistered;

    // Nothing is stored and every output made is released again.
    static void expectNoOutputs(const mx_host::CallResult& result) {
        for (std::size_t slot = 0; slot < 7; ++slot) EXPECT_EQ(result.output(slot), nullptr) << slot;
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().arraysReclaimed, 0u);
    }
};

TEST_F(TabHarvestRefusalTest, ACallWithoutInputIsRefusedBeforeExcel) {
    win32_testing::MessageBoxRecorder boxes;
    const mx_host::CallResult result = plugin_call::withInputs({}, 7);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.boxes()[0].text, "tabHarvest needs one input: workbookPath.");
    EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 Wrong Input");
    EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
    expectNoOutputs(result);
}

// A path that is no text is the empty text: no reason to refuse before Excel.
TEST_F(TabHarvestRefusalTest, WithoutExcelOnlyTheStartFailureIsShown) {
    const std::function<Array()> paths[] = {[] { return mx_host::text("input.xlsx"); },
                                            [] { return mx_host::number(1); },
                                            [] { return mx_host::cellMatrix(1, 1, {"input.xlsx"}); }};
    for (const auto& path : paths) {
        win32_testing::MessageBoxRecorder boxes;
        const mx_host::CallResult result = plugin_call::withInputs(plugin_call::inputs(path()), 7);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
        EXPECT_EQ(boxes.boxes()[0].caption, "tabHarvest");
        expectNoOutputs(result);
    }
}

}  // namespace
