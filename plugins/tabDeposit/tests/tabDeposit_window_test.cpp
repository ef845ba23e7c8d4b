// tabDeposit's report box on a display of the test's own: shown by the platform's window
// program, outside the host's process, and answered as a user would.
#include <gtest/gtest.h>

#include <memory>

#include "mx/host.h"
#include "pluginCall.h"
#include "virtual_display.h"
#include "workbookFiles.h"

namespace {

TEST(TabDepositWindowTest, ReportOfAMissingWorkbookIsAWindowAndReturnLetsTheCallReturn) {
    if (!desktop_testing::toolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    desktop_testing::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    workbook_files::TempFolder folder;
    mx_host::resetTotals();

    desktop_testing::ProcessDisplay named(display.name());
    auto answered = desktop_testing::answerWhenShown(display, "KZV Quorvel 5.0 COleDispatchException", "Return");
    const auto result = plugin_call::withInputs(
        plugin_call::inputs(mx_host::text(folder.file("missing.xlsx")), mx_host::cellMatrix(1, 1, {1.0}),
                            mx_host::text(folder.file("copy.xlsx")), mx_host::number(0)));
    EXPECT_TRUE(answered.get());
    EXPECT_EQ(result.output(0), nullptr);
    EXPECT_TRUE(result.faults().empty()) << result.faults().front();
}

}  // namespace
