// Dialogs from resources, the message queue, Ctrl-C as Cancel, and message boxes pumping the queue.
#include <gtest/gtest.h>

#include <windows.h>
#include <winres.h>

#include <csignal>
#include <string>
#include <vector>

#include "win32/testing.h"

namespace {

// IDD_TEST is the id that the "#101" string near the end of the file also names; the control ids
// are the ones TestDialogProc and the tests look up.
constexpr WORD IDD_TEST = 101;
constexpr int IDC_NOTE = 1000;
constexpr int IDC_NAME = 1001;

// There are three controls, so a made dialog adds four windows (the dialog and these three), which
// is the count the first test checks.
const DIALOGITEMRESOURCE testControls[] = {
    {"button", "Cancel", IDCANCEL, 64, 74, 50, 14, 0x58010301, 0},
    {"static", "Now printing: ", IDC_NOTE, 72, 15, 44, 8, 0x50020001, 0},
    {"static", "A File Name", IDC_NAME, 15, 38, 158, 8, 0x50020001, 0},
};
// Nothing names this object again; the tests reach the template only through IDD_TEST, the id that
// CreateDialogParamA is given.
const DialogResourceEntry testDialog(IDD_TEST,
                                     {0x90C808C0, 0, 0, 0, 186, 95, "Test Abort Dialog", 8, "MS Sans Serif"},
                                     testControls);

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Holds every message the procedure sees, in order, and is shared by all tests; SetUp clears it so
// that counts start at zero.
std::vector<Received> received;
std::string nameAtInit;

// Records each message before answering it, so unanswered ones show up too; setting IDC_NAME
// during WM_INITDIALOG lets a test see that creation runs the procedure before CreateDialogParamA
// returns.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({message, wParam, lParam});
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, IDC_NAME, "pictures/x.bmp");
        return TRUE;
    }
    return message == WM_COMMAND ? TRUE : FALSE;
}

// The print utility's pump: everything waiting, offered to the dialog first.
void pump(HWND dialog) {
    // Loops until PeekMessageA finds the queue empty; with a null dialog, as in TearDown, every
    // message goes through TranslateMessage and DispatchMessageA.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// Counts only click notifications (BN_CLICKED in the high word) for the control in the low word;
// one Cancel click gives 1 for IDCANCEL and 0 for every other id.
int commands(WORD id) {
    int count = 0;
    for (const Received& r : received)
        if (r.message == WM_COMMAND && LOWORD(r.wParam) == id && HIWORD(r.wParam) == BN_CLICKED) ++count;
    return count;
}

class Dialog : public testing::Test {
protected:
    void SetUp() override {
        received.clear();
        windowsBefore_ = win32_testing::OpenWindows();
        // The 42 comes back as the lParam of WM_INITDIALOG, which the first test checks.
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_TEST), nullptr, TestDialogProc,
                                     42);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        // Some tests destroy the dialog themselves, and a second DestroyWindow fails, so only a
        // live dialog is destroyed here.
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
        // Clicks that were posted but never pumped, as in the destroyed-dialog test, would
        // otherwise stay queued into the next test.
        pump(nullptr);  // nothing may be left for the next test
        EXPECT_EQ(win32_testing::OpenWindows(), windowsBefore_);
    }
    std::string itemText(int id) {
        char text[64];
        GetDlgItemTextA(dialog_, id, text, sizeof text);
        return text;
    }
    HWND dialog_ = nullptr;
    int windowsBefore_ = 0;
};

TEST_F(Dialog, IsBuiltFromItsResourceAndInitialisedDuringCreation) {
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(received[0].lParam, 42);
    EXPECT_EQ(itemText(IDC_NAME), "pictures/x.bmp");  // set by the procedure during creation
    EXPECT_EQ(itemText(IDC_NOTE), "Now printing: ");
    char caption[64];
    // 17 is the caption's length without its terminator: Test (4) + blank + Abort (5) + blank +
    // Dialog (6).
    EXPECT_EQ(GetWindowTextA(dialog_, caption, sizeof caption), 17);
    EXPECT_STREQ(caption, "Test Abort Dialog");
    HWND cancel = GetDlgItem(dialog_, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(GetDlgCtrlID(cancel), IDCANCEL);
    EXPECT_FALSE(IsWindowEnabled(cancel));
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_EQ(GetDlgItem(dialog_, 999), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(win32_testing::OpenWindows(), windowsBefore_ + 4);
}

TEST_F(Dialog, TextsAreCutToTheCallersBuffer) {
    ASSERT_TRUE(SetDlgItemTextA(dialog_, IDC_NAME, "a much longer file name.bmp"));
    char small[7];
    // Seven bytes hold six characters and the terminator, so the result is 6 and the text ends
    // after "a much".
    EXPECT_EQ(GetDlgItemTextA(dialog_, IDC_NAME, small, sizeof small), 6u);
    EXPECT_STREQ(small, "a much");
    EXPECT_FALSE(SetDlgItemTextA(dialog_, 999, "x"));
}

TEST_F(Dialog, DisabledButtonGivesNoCommandAndAnEnabledOneOnlyWhenPumped) {
    HWND cancel = GetDlgItem(dialog_, IDCANCEL);
    ASSERT_TRUE(win32_testing::PostButtonClick(dialog_, IDCANCEL));
    pump(dialog_);
    EXPECT_EQ(commands(IDCANCEL), 0);

    // EnableWindow answers whether the window was disabled before the call, so the second call, on
    // a button that is already enabled, gives FALSE.
    EXPECT_TRUE(EnableWindow(cancel, TRUE));  // it was disabled
    EXPECT_FALSE(EnableWindow(cancel, TRUE));
    ASSERT_TRUE(win32_testing::PostButtonClick(dialog_, IDCANCEL));
    EXPECT_EQ(commands(IDCANCEL), 0);
    MSG peeked;
    // Peeking without removing shows the click addressed to the button itself, and delivers
    // nothing.
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peeked.hwnd, cancel);
    EXPECT_EQ(commands(IDCANCEL), 0);
    pump(dialog_);
    ASSERT_EQ(commands(IDCANCEL), 1);
    EXPECT_EQ(received.back().lParam, reinterpret_cast<LPARAM>(cancel));
    EXPECT_FALSE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Dialog, MessagesForOtherWindowsAreNotTheDialogs) {
    // A null window posts to the thread's queue; such a message belongs to no dialog, so
    // IsDialogMessageA refuses it and DispatchMessageA returns 0.
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER, 1, 2));  // the thread's own message
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(IsDialogMessageA(dialog_, &message));
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_FALSE(IsDialogMessageA(nullptr, &message));

    ASSERT_TRUE(PostMessageA(dialog_, WM_USER + 1, 3, 4));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    const std::size_t before = received.size();
    EXPECT_TRUE(IsDialogMessageA(dialog_, &message));
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back().message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(Dialog, DestroyedDialogTakesNoMoreMessages) {
    EnableWindow(GetDlgItem(dialog_, IDCANCEL), TRUE);
    // The click is queued before the dialog goes, so the pump below shows that the queued messages
    // of a destroyed window are dropped.
    ASSERT_TRUE(win32_testing::PostButtonClick(dialog_, IDCANCEL));
    ASSERT_TRUE(DestroyWindow(dialog_));
    EXPECT_EQ(received.back().message, static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(dialog_));
    pump(dialog_);
    EXPECT_EQ(commands(IDCANCEL), 0);
    EXPECT_FALSE(DestroyWindow(dialog_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(dialog_, WM_USER, 0, 0));
}

TEST_F(Dialog, CtrlCBecomesACancelCommandOnlyWhenTheQueueIsPumped) {
    EnableWindow(GetDlgItem(dialog_, IDCANCEL), TRUE);
    // raise returns and the test goes on because a Ctrl-C handler is installed while the dialog
    // exists; the Cancel command waits in the queue until it is pumped.
    ASSERT_EQ(raise(SIGINT), 0);  // the process goes on
    EXPECT_EQ(commands(IDCANCEL), 0);
    pump(dialog_);
    EXPECT_EQ(commands(IDCANCEL), 1);
    pump(dialog_);
    EXPECT_EQ(commands(IDCANCEL), 1);  // one Ctrl-C, one command
}

TEST_F(Dialog, CtrlCWhileCancelIsDisabledGivesNoCommand) {
    ASSERT_EQ(raise(SIGINT), 0);
    pump(dialog_);
    EXPECT_EQ(commands(IDCANCEL), 0);
}

TEST_F(Dialog, CtrlCHandlingEndsWithTheLastCancelDialog) {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    // While the dialog with its Cancel button lives, SIGINT has a handler other than the default;
    // destroying this fixture's only dialog restores SIG_DFL.
    EXPECT_NE(current.sa_handler, SIG_DFL);
    ASSERT_TRUE(DestroyWindow(dialog_));
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(Dialog, MessageBoxDeliversWaitingMessagesWhileItIsShown) {
    EnableWindow(GetDlgItem(dialog_, IDCANCEL), TRUE);
    ASSERT_TRUE(win32_testing::PostButtonClick(dialog_, IDCANCEL));
    // The click is posted before the recorder exists, and the test never pumps; showing the box
    // still delivers the click, because the box pumps the queue.
    win32_testing::MessageBoxRecorder boxes;
    EXPECT_EQ(MessageBoxA(nullptr, "Printer does not support StretchDIBits.", "Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(commands(IDCANCEL), 1);
}

TEST(DialogResource, UnknownTemplateOrModuleMakesNoDialog) {
    const int before = win32_testing::OpenWindows();
    EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(4711), nullptr, TestDialogProc, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CreateDialogParamA(reinterpret_cast<HINSTANCE>(0x1234), MAKEINTRESOURCE(IDD_TEST), nullptr,
                                 TestDialogProc, 0),
              nullptr);
    {
        // With the default times of -1, every CreateDialogParamA in this block fails; the block
        // ends the arming before the "#101" call below.
        win32_testing::FailingCall failing("CreateDialogParamA", ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(IDD_TEST), nullptr, TestDialogProc, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    EXPECT_EQ(win32_testing::OpenWindows(), before);
    // The "#101" form names the same template as MAKEINTRESOURCE(101).
    HWND dialog = CreateDialogParamA(nullptr, "#101", nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    DestroyWindow(dialog);
}

}  // namespace
