// The Octave modules on a display of the test's own: their boxes and tabProof's print preview
// are shown by the window program beside the modules, outside Octave's process, and the calls
// go on once the user has answered.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "virtual_display.h"

namespace {

TEST(OctaveWindowTest, ReportBoxAndPrintPreviewAreWindowsAnsweredByTheUser) {
    if (!desktop_testing::toolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    desktop_testing::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    std::string pattern = (std::filesystem::temp_directory_path() / "octave-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;

    // tabDeposit on a workbook that is not there reports it; tabProof previews the shipped
    // template (opened, never written) and succeeds once the preview is closed.
    const std::string script = "addpath('" MODULE_DIR "');"
                               "tabDeposit('" + (folder / "missing.xlsx").string() + "', {1}, '" +
                               (folder / "copy.xlsx").string() + "', 0);"
                               "status = tabProof('" TEMPLATE_WORKBOOK "', num2cell(magic(4)), 1, 0);"
                               "exit(!isequal(status, {'Success'}));";
    std::vector<std::string> environment = desktop_testing::environmentWith(display.name());
    environment.push_back("PDF_PRINTER_DIR=" + folder.string());
    environment.push_back("CUPS_SERVER=" + (folder / "no-print-server.sock").string());
    desktop_testing::Child octave({OCTAVE_CLI, "--no-gui", "--norc", "--no-history", "--eval", script}, environment);
    ASSERT_TRUE(octave.started());

    const unsigned long box = display.waitForWindow("^KZV Quorvel 5.0 COleDispatchException$");
    ASSERT_NE(box, 0ul);
    EXPECT_TRUE(display.press(box, "Return"));
    const unsigned long preview = display.waitForWindow("^template.xlsx - Print Preview$");
    ASSERT_NE(preview, 0ul);
    EXPECT_TRUE(display.press(preview, "Escape"));
    EXPECT_EQ(octave.wait(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing printed, nothing saved";
    std::filesystem::remove_all(folder);
}

}  // namespace
