/*
 * Tests the cancel dialog and the abort procedure on the win32 testing layer. First the registered
 * template is checked field by field, then behaviour is checked with a dialog created from it. The
 * fixture sets the shared globals and creates the dialog; tear-down destroys it and empties the
 * message queue so no click leaks into the next test. Clicks are posted, so they take effect only
 * when something pumps messages: AbortProc's loop or a message box's loop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CancelDialog.h"
#include "resource.h"
#include "win32/testing.h"

namespace {

using win32_testing::PostButtonClick;

TEST(CancelDialogResource, HoldsTheTemplateOfTheCancelDialog)
{
    // The entry is looked up by id, the same id dialog creation uses.
    const DialogResourceEntry* entry = win32_testing::RegisteredDialog(IDD_CANCEL);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(IDD_CANCEL, 101);
    // Styles are compared as whole numbers, so any flag added to or dropped from the resource
    // fails here.
    EXPECT_EQ(entry->dialog.style, 0x90C808C0u);
    EXPECT_EQ(entry->dialog.exStyle, 0u);
    EXPECT_EQ(entry->dialog.x, 0);
    EXPECT_EQ(entry->dialog.y, 0);
    EXPECT_EQ(entry->dialog.cx, 186);
    EXPECT_EQ(entry->dialog.cy, 95);
    EXPECT_STREQ(entry->dialog.caption, "Pictopress Abort Dialog");
    EXPECT_EQ(entry->dialog.pointSize, 8);
    EXPECT_STREQ(entry->dialog.typeFace, "MS Sans Serif");

    struct Control {
        const char* windowClass;
        const char* text;
        WORD id;
        SHORT x, y, cx, cy;
        DWORD style;
    };
    // Controls are checked in resource order, which fixes which id sits at which index.
    const Control expected[] = {
        {"button", "Cancel", IDCANCEL, 64, 74, 50, 14, 0x58010301},
        {"static", "Now printing: ", 1000, 72, 15, 44, 8, 0x50020001},
        {"static", "A File Name", 1001, 15, 38, 158, 8, 0x50020001},
    };
    ASSERT_EQ(entry->controlCount, 3u);
    for (int i = 0; i < 3; ++i) {
        const DIALOGITEMRESOURCE& c = entry->controls[i];
        EXPECT_STREQ(c.windowClass, expected[i].windowClass) << i;
        EXPECT_STREQ(c.text, expected[i].text) << i;
        EXPECT_EQ(c.id, expected[i].id) << i;
        EXPECT_EQ(c.x, expected[i].x) << i;
        EXPECT_EQ(c.y, expected[i].y) << i;
        EXPECT_EQ(c.cx, expected[i].cx) << i;
        EXPECT_EQ(c.cy, expected[i].cy) << i;
        EXPECT_EQ(c.style, expected[i].style) << i;
        EXPECT_EQ(c.exStyle, 0u) << i;
    }
    EXPECT_EQ(IDC_NOW_PRINTING, 1000);
    EXPECT_EQ(IDC_FILE_NAME, 1001);
}

// The dialog as the run opens it: flag set, file name set, then created.
class CancelDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_continuePrinting = 1;
        g_printFileName = "pictures/x.bmp";
        // Created modeless with no owner; WM_INITDIALOG runs inside this call and copies
        // g_printFileName into the dialog.
        g_cancelDialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_CANCEL), NULL, CancelDlgProc, 0);
        ASSERT_NE(g_cancelDialog, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(g_cancelDialog);
        g_cancelDialog = NULL;
        MSG message;
        // Drains whatever the test left queued so a posted click cannot reach a later test's
        // dialog.
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        }
    }
    std::string ItemText(int id)
    {
        char text[256] = "";
        GetDlgItemTextA(g_cancelDialog, id, text, sizeof text);
        return text;
    }
    bool CancelEnabled() { return IsWindowEnabled(GetDlgItem(g_cancelDialog, IDCANCEL)) != FALSE; }
};

TEST_F(CancelDialogTest, ShowsTheFileNameAsGivenWithCancelGreyed)
{
    char caption[64] = "";
    GetWindowTextA(g_cancelDialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Pictopress Abort Dialog");
    EXPECT_TRUE(IsWindowVisible(g_cancelDialog));
    EXPECT_EQ(ItemText(IDC_NOW_PRINTING), "Now printing: ");
    EXPECT_EQ(ItemText(IDC_FILE_NAME), "pictures/x.bmp");
    EXPECT_FALSE(CancelEnabled());

    // A click on the greyed button does nothing, even when a box delivers it.
    ASSERT_TRUE(PostButtonClick(g_cancelDialog, IDCANCEL));
    {
        win32_testing::MessageBoxRecorder boxes;
        // The box runs a message loop of its own that delivers the queued click; a disabled button
        // produces no command, so the flag stays 1.
        MessageBoxA(NULL, "Printer does not support StretchDIBits.", "Pictopress Error", MB_OK | MB_ICONERROR);
    }
    EXPECT_EQ(g_continuePrinting, 1);
    // This first call enables Cancel, but the click is already consumed, so it answers 1.
    EXPECT_EQ(AbortProc(NULL, 0), 1);
}

TEST_F(CancelDialogTest, FirstCallOfTheAbortProcedureEnablesCancel)
{
    // Cancel is greyed before this call, as the previous test shows.
    EXPECT_EQ(AbortProc(NULL, 0), 1);
    EXPECT_TRUE(CancelEnabled());
    EXPECT_EQ(AbortProc(NULL, 0), 1);
}

TEST_F(CancelDialogTest, CancelPressedDuringThePumpStopsThatVeryCall)
{
    EXPECT_EQ(AbortProc(NULL, 0), 1);
    ASSERT_TRUE(PostButtonClick(g_cancelDialog, IDCANCEL));
    EXPECT_EQ(g_continuePrinting, 1);  // only the pump delivers the click
    // The pump in this call delivers the click and CancelDlgProc clears the flag, so the same call
    // already returns 0.
    EXPECT_EQ(AbortProc(NULL, 0), 0);
    // Pressed again: same outcome, and the dialog stays with Cancel usable.
    ASSERT_TRUE(PostButtonClick(g_cancelDialog, IDCANCEL));
    // Nothing sets the flag back to 1, so a second press only clears it again.
    EXPECT_EQ(AbortProc(NULL, 0), 0);
    EXPECT_TRUE(IsWindow(g_cancelDialog));
    EXPECT_TRUE(IsWindowVisible(g_cancelDialog));
    // Pressing Cancel neither closes nor destroys the dialog; WinMain destroys it after the job.
    EXPECT_TRUE(CancelEnabled());
}

TEST_F(CancelDialogTest, OutOfDiskDoesNotStopTheJob)
{
    // SP_OUTOFDISK is let through on every call, not only the first.
    EXPECT_EQ(AbortProc(NULL, SP_OUTOFDISK), 1);
    EXPECT_EQ(AbortProc(NULL, SP_OUTOFDISK), 1);
    EXPECT_EQ(AbortProc(NULL, 0), 1);
}

TEST_F(CancelDialogTest, OtherSpoolerErrorsStopTheJobForGood)
{
    // 1 stands for any other nonzero code: every error but SP_OUTOFDISK stops the job.
    for (int error : {SP_ERROR, SP_APPABORT, SP_USERABORT, SP_OUTOFMEMORY, 1}) {
        // Reset each round because AbortProc never sets the flag back, which is what makes the
        // stop final.
        g_continuePrinting = 1;
        EXPECT_EQ(AbortProc(NULL, error), 0) << error;
        EXPECT_EQ(AbortProc(NULL, 0), 0) << error;
        EXPECT_EQ(AbortProc(NULL, SP_OUTOFDISK), 0) << error;
    }
}

TEST_F(CancelDialogTest, AnyCommandClearsTheFlagAndOtherMessagesAreNotHandled)
{
    // Called directly, without the dialog manager; an unhandled message returns FALSE so default
    // handling runs.
    EXPECT_EQ(CancelDlgProc(g_cancelDialog, WM_USER, 0, 0), FALSE);
    EXPECT_EQ(g_continuePrinting, 1);
    // Id 4711 is no control of the dialog, which shows that any WM_COMMAND clears the flag, not
    // only Cancel's.
    EXPECT_EQ(CancelDlgProc(g_cancelDialog, WM_COMMAND, MAKEWPARAM(4711, 0), 0), TRUE);
    EXPECT_EQ(g_continuePrinting, 0);
}

TEST(AbortProc, WithoutADialogStillPumpsAndAnswers)
{
    // Saved and restored because this test shares the globals with the fixture tests.
    HWND before = g_cancelDialog;
    g_cancelDialog = NULL;
    g_continuePrinting = 1;
    // PostMessageA with no window queues a thread message that the pump must remove even without a
    // dialog.
    ASSERT_TRUE(PostMessageA(NULL, WM_USER, 0, 0));
    EXPECT_EQ(AbortProc(NULL, 0), 1);
    MSG message;
    // PM_NOREMOVE only looks, so an empty queue proves the pump took the message.
    EXPECT_FALSE(PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE));
    g_cancelDialog = before;
}

}  // namespace
