/*
 * Tests PrintDlgA in two modes: PD_RETURNDEFAULT, which hands back the default printer's DEVMODE
 * and DEVNAMES blocks without showing anything, and the full dialog, which reads its choice from a
 * PrintDialogTerminal given as text input. The fixture adds two recording printers, makes "Office
 * Laser" the default, and records the open kernel objects. Tests compare against that record after
 * freeing the blocks and deleting the device context. presetLandscape first runs the defaults
 * request, then turns its DEVMODE to landscape, so the dialog tests start from the settings a
 * program would pass in.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "printing/testing.h"
#include "win32/print/testing.h"
#include "win32/testing_kernel.h"

namespace {

// Builds the request for the default printer's blocks. Both handles start null, one copy is asked
// for, min page is 1, and from, to and max pages are 0xFFFF.
PRINTDLGA defaultsRequest() {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nFromPage = pd.nToPage = pd.nMaxPage = 0xFFFF;
    pd.nMinPage = 1;
    pd.nCopies = 1;
    return pd;
}

// DEVNAMES offsets count characters from the start of the block, so wDeviceOffset is added to the
// char pointer, not to the DEVNAMES pointer. The name is copied into the string before the block
// is unlocked.
std::string deviceOf(HGLOBAL names) {
    auto* p = static_cast<const char*>(GlobalLock(names));
    const auto* dn = reinterpret_cast<const DEVNAMES*>(p);
    std::string device = p + dn->wDeviceOffset;
    GlobalUnlock(names);
    return device;
}

// The handles are set to null after freeing, so a second call or a reused struct does not free
// them again.
void freeBlocks(PRINTDLGA& pd) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    pd.hDevMode = pd.hDevNames = nullptr;
}

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.addRecordingPrinter("Office Laser");
        env_.addRecordingPrinter("Plotter");
        env_.setDefaultPrinter("Office Laser");
        // Taken after the printers are added, so only objects a test opens later count against it.
        before_ = win32_testing::OpenKernelObjects();
    }
    // The dialog as a program opens it: on the default printer's settings, turned to
    // landscape.
    PRINTDLGA presetLandscape() {
        PRINTDLGA pd = defaultsRequest();
        EXPECT_TRUE(PrintDlgA(&pd));
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        GlobalUnlock(pd.hDevMode);
        // Dropping PD_RETURNDEFAULT makes the next PrintDlgA show the dialog. PD_RETURNDC asks for
        // a device context built from the edited DEVMODE.
        pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
        return pd;
    }

    printing_testing::PrinterEnvironment env_;
    win32_testing::KernelObjectCounts before_;
};

TEST_F(PrintDialogTest, ReturnDefaultHandsBackTheDefaultPrintersBlocks) {
    PRINTDLGA pd = defaultsRequest();
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    ASSERT_NE(pd.hDevMode, nullptr);
    ASSERT_NE(pd.hDevNames, nullptr);
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    ASSERT_NE(dm, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), "Office Laser");
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(deviceOf(pd.hDevNames), "Office Laser");
    freeBlocks(pd);
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before_);
}

TEST_F(PrintDialogTest, ReturnDefaultFailures) {
    PRINTDLGA pd = defaultsRequest();
    // 10 is not sizeof(PRINTDLGA), so the call fails with CDERR_STRUCTSIZE.
    pd.lStructSize = 10;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    {
        // This inner environment clears the default printer for the requests made inside this
        // block.
        printing_testing::PrinterEnvironment none;
        none.setDefaultPrinter(std::nullopt);
        pd = defaultsRequest();
        EXPECT_FALSE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_NODEFAULTPRN));
        EXPECT_EQ(pd.hDevMode, nullptr);
    }
    pd = defaultsRequest();
    ASSERT_TRUE(PrintDlgA(&pd));
    // The first call left both handles set. PD_RETURNDEFAULT needs them null on entry, so this
    // second call fails with PDERR_RETDEFFAILURE.
    EXPECT_FALSE(PrintDlgA(&pd));  // the blocks must not be there yet
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
    freeBlocks(pd);
}

TEST_F(PrintDialogTest, WithoutATerminalTheDialogIsCancelled) {
    // Built with no input, the terminal makes the dialog count as cancelled: FALSE with extended
    // error 0, no DC, and the caller's DEVMODE handle left in place.
    win32_print_testing::PrintDialogTerminal terminal(std::nullopt);
    PRINTDLGA pd = presetLandscape();
    const HGLOBAL mode = pd.hDevMode;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(pd.hDevMode, mode);
    freeBlocks(pd);
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before_);
}

TEST_F(PrintDialogTest, TerminalChoiceGivesADeviceContextWithThePresetOrientation) {
    struct Case {
        const char* input;
        const char* printer;
    };
    const Case cases[] = {
        {"\n", "Office Laser"},         // Enter: the preset printer
        {"2\n", "Plotter"},             // printers: Office Laser, Plotter, PDF
        {"7\nx\n2\n", "Plotter"},       // asked again after a wrong answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        win32_print_testing::PrintDialogTerminal terminal(std::string(c.input));
        PRINTDLGA pd = presetLandscape();
        ASSERT_TRUE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        ASSERT_NE(pd.hDC, nullptr);
        // 6300 is the 11-inch side at 600 dpi (6600 pixels) less 150 pixels at each end. This
        // shows the preset orientation reached the DC whichever printer was picked.
        EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 6300);  // landscape letter
        EXPECT_EQ(deviceOf(pd.hDevNames), c.printer);
        // The listing numbers from 1 and marks the preset printer with '*', whatever the input
        // then chose.
        EXPECT_NE(terminal.output().find("  * 1. Office Laser\n"), std::string::npos);
        DeleteDC(pd.hDC);
        freeBlocks(pd);
    }
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before_);
}

TEST_F(PrintDialogTest, CancelOnTheTerminal) {
    // Both "c" and input with nothing typed cancel, with no extended error.
    for (const char* input : {"c\n", ""}) {
        win32_print_testing::PrintDialogTerminal terminal{std::string(input)};
        PRINTDLGA pd = presetLandscape();
        EXPECT_FALSE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(pd.hDC, nullptr);
        freeBlocks(pd);
    }
}

}  // namespace
