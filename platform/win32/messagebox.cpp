// MessageBoxA: a window where the desktop can show one; otherwise the box is written to
// standard error as "caption: text" and answered with IDOK at once. Tests record boxes instead.
// While the box is up, its modal loop delivers the messages waiting in the
// thread's queue, so modeless dialogs keep answering behind it.
#include <windows.h>

#include <cstdio>

#include "win32/desktop.h"
#include "win32/testing.h"

namespace {
win32_testing::MessageBoxRecorder* activeRecorder = nullptr;
}

namespace win32_testing {

MessageBoxRecorder::MessageBoxRecorder() : previous_(activeRecorder) { activeRecorder = this; }

MessageBoxRecorder::~MessageBoxRecorder() { activeRecorder = previous_; }

void MessageBoxRecorder::add(MessageBoxRecord box) {
    if (whenShown_) whenShown_();
    boxes_.push_back(std::move(box));
}

}  // namespace win32_testing

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    int answer = 0;
    if (activeRecorder) {
        activeRecorder->add({hWnd, text, caption, uType});
        answer = IDOK;
    } else if (win32_detail::Desktop* desktop = win32_detail::desktop()) {
        answer = desktop->messageBox(caption, text, uType);
    }
    if (answer == 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        answer = IDOK;
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return answer;
}
