// tabProof's print preview on a display of the test's own, as a user at a desktop sees it.
#include <gtest/gtest.h>

#include <memory>

#include "pluginExcelTest.h"
#include "virtual_display.h"

namespace {

class TabProofWindowTest : public PluginExcelTest {
protected:
    void SetUp() override {
        if (!desktop_testing::toolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        PluginExcelTest::SetUp();
        display = std::make_unique<desktop_testing::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }

    std::unique_ptr<desktop_testing::VirtualDisplay> display;
};

TEST_F(TabProofWindowTest, PreviewShowsThePagesUntilEscapeClosesItAndTheCallSucceeds) {
    desktop_testing::ProcessDisplay named(display->name());
    auto answered = desktop_testing::answerWhenShown(*display, "template.xlsx - Print Preview", "Escape");
    // Enough rows for several pages.
    mx_host::Array data(mxCreateCellMatrix(300, 3));
    for (mwIndex k = 0; k < 900; ++k) mxSetCell(data.get(), k, mxCreateDoubleScalar(k + 0.5));
    const auto result = plugin_call::withInputs(
        plugin_call::inputs(mx_host::text(templatePath), std::move(data), mx_host::number(1), mx_host::number(0)));
    EXPECT_TRUE(answered.get());
    EXPECT_TRUE(holdsSuccess(result));
    expectCleanCall(result);
    EXPECT_TRUE(recorder.boxes().empty());
    // Shown, not printed.
    EXPECT_TRUE(printer->jobs().empty());
}

}  // namespace
