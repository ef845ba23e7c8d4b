// What the platform tells the desktop, and what it takes from it: message boxes answered in a
// window, a dialog's window following the dialog, and the window's clicks reaching the dialog
// procedure when the queue is pumped.
#include <gtest/gtest.h>

#include <windows.h>
#include <winres.h>

#include <string>
#include <vector>

#include "win32/desktop.h"

namespace {

constexpr WORD IDD_DESKTOP = 202;
constexpr int IDC_LABEL = 1000;

const DIALOGITEMRESOURCE desktopControls[] = {
    {"button", "Cancel", IDCANCEL, 64, 74, 50, 14, WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0},
    {"static", "A label", IDC_LABEL, 15, 38, 158, 8, WS_CHILD | WS_VISIBLE, 0},
};
const DialogResourceEntry desktopDialog(IDD_DESKTOP, {WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 186, 95, "Desktop", 8, "MS Sans Serif"},
                                        desktopControls);

// A desktop that records what it is told and answers boxes with `boxAnswer`; its pump
// clicks the window's Cancel button once `clickCancel` is set, as a user would.
class RecordingDesktop : public win32_detail::Desktop {
public:
    RecordingDesktop() : previous_(win32_detail::desktop()) { win32_detail::setDesktop(this); }
    ~RecordingDesktop() override { win32_detail::setDesktop(previous_); }

    int messageBox(const std::string& caption, const std::string& text, UINT) override {
        events.push_back("box " + caption + ": " + text);
        return boxAnswer;
    }
    std::optional<win32_detail::PrintDialogAnswer> printDialog(const std::vector<std::string>&, std::size_t,
                                                               short) override {
        return std::nullopt;
    }
    void dialogCreated(HWND dialog, const DialogResourceEntry& resource) override {
        char label[64];
        GetDlgItemTextA(dialog, IDC_LABEL, label, sizeof label);
        events.push_back("created " + std::to_string(resource.id) + " showing " + label);
    }
    void windowChanged(HWND window) override {
        char text[64];
        GetWindowTextA(window, text, sizeof text);
        events.push_back(std::string("changed ") + text + (IsWindowEnabled(window) ? " enabled" : " greyed"));
    }
    void dialogDestroyed(HWND) override { events.push_back("destroyed"); }
    void pump() override {
        ++pumps;
        if (clickCancel) {
            PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            clickCancel = false;
        }
    }

    int boxAnswer = IDOK;
    HWND dialog = nullptr;
    bool clickCancel = false;
    int pumps = 0;
    std::vector<std::string> events;

private:
    win32_detail::Desktop* previous_;
};

int commands = 0;

INT_PTR CALLBACK DesktopDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, IDC_LABEL, "set while made");
        return TRUE;
    }
    if (message == WM_COMMAND) ++commands;
    return message == WM_COMMAND;
}

TEST(Desktop, MessageBoxGivesTheWindowsAnswerOrFallsBackToStandardError) {
    RecordingDesktop desktop;
    desktop.boxAnswer = IDCANCEL;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Shown", "In a window", MB_OKCANCEL), IDCANCEL);
    desktop.boxAnswer = 0;  // no window could be shown
    EXPECT_EQ(MessageBoxA(nullptr, "Not shown", "On the terminal", MB_OKCANCEL), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "On the terminal: Not shown\n");
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"box In a window: Shown", "box On the terminal: Not shown"}));
}

TEST(Desktop, DialogsWindowFollowsTheDialogAndItsClicksArriveWhenTheQueueIsPumped) {
    RecordingDesktop desktop;
    commands = 0;
    HWND dialog =
        CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_DESKTOP), nullptr, DesktopDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    desktop.dialog = dialog;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);

    // A click while Cancel is greyed does nothing.
    desktop.clickCancel = true;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
    EXPECT_EQ(commands, 0);

    EnableWindow(cancel, TRUE);
    EnableWindow(cancel, TRUE);  // no change, nothing to follow
    desktop.clickCancel = true;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
    EXPECT_EQ(commands, 1);
    EXPECT_GE(desktop.pumps, 2);

    SetDlgItemTextA(dialog, IDC_LABEL, "new text");
    DestroyWindow(dialog);
    // The desktop hears of changes made while the dialog is made too, and shows its window
    // once the dialog is made.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"changed set while made enabled",
                                                        "created 202 showing set while made",
                                                        "changed Cancel enabled", "changed new text enabled",
                                                        "destroyed"}));
}

}  // namespace
