// The threads' message queues: posting, peeking, and delivering messages to
// the windows' procedures. A dialog's procedure is the program's; a button
// answers a click (BM_CLICK) with a BN_CLICKED command to its dialog while it
// and its dialog are enabled; other controls take no messages.
#include <windows.h>

#include <chrono>

#include "win32/desktop.h"
#include "win32/testing_windows.h"
#include "win32/ui_state.h"

using win32_detail::findWindow;
using win32_detail::ui;
using win32_detail::UiState;
using win32_detail::Window;
using win32_detail::WindowClass;

namespace {

DWORD messageTime() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LRESULT windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UiState& state = ui();
    WindowClass windowClass;
    DLGPROC procedure = nullptr;
    HWND parent = nullptr;
    int id = 0;
    bool clickable = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        const Window* window = findWindow(state, hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        windowClass = window->windowClass;
        procedure = window->dialogProc;
        parent = window->parent;
        id = window->id;
        const Window* dialog = findWindow(state, parent);
        clickable = !(window->style & WS_DISABLED) && dialog && !(dialog->style & WS_DISABLED);
    }
    switch (windowClass) {
    case WindowClass::dialog:
        return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
    case WindowClass::button:
        if (message == BM_CLICK && clickable)
            return windowProcedure(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return 0;
    }
}

// A Ctrl-C that came since the last pump clicks the Cancel button of the
// newest dialog that has one.
void deliverInterrupt() {
    if (!win32_detail::takePendingInterrupt()) return;
    UiState& state = ui();
    HWND button = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        for (auto it = state.windows.rbegin(); it != state.windows.rend() && !button; ++it) {
            if (!it->second.interruptArmed) continue;
            for (HWND child : it->second.children) {
                const Window* control = findWindow(state, child);
                if (control->windowClass == WindowClass::button && control->id == IDCANCEL) button = child;
            }
        }
    }
    if (button) PostMessageA(button, BM_CLICK, 0, 0);
}

bool matches(UiState& state, const MSG& message, HWND filter, UINT first, UINT last) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (message.hwnd) return false;
    } else if (filter && !win32_detail::isSelfOrDescendant(state, message.hwnd, filter)) {
        return false;
    }
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

}  // namespace

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::thread::id thread = std::this_thread::get_id();
    if (hWnd) {
        const Window* window = findWindow(state, hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = window->thread;  // a window's messages wait in its own thread's queue
    }
    state.queues[thread].push_back(MSG{hWnd, Msg, wParam, lParam, messageTime(), {0, 0}});
    return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    // The display's events first: a click on a window posts its message here.
    if (win32_detail::Desktop* desktop = win32_detail::desktop()) desktop->pump();
    deliverInterrupt();
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto& queue = state.queues[std::this_thread::get_id()];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matches(state, *it, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
        if (lpMsg) *lpMsg = *it;
        if (wRemoveMsg & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The desktop's windows take their keys themselves and post what they mean
// (a click), so there are no key messages to turn into characters.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;  // a thread's own message has no window to go to
    return windowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return FALSE;
    {
        UiState& state = ui();
        std::lock_guard<std::mutex> lock(state.mutex);
        const Window* dialog = findWindow(state, hDlg);
        if (!dialog || dialog->windowClass != WindowClass::dialog ||
            !win32_detail::isSelfOrDescendant(state, lpMsg->hwnd, hDlg))
            return FALSE;
    }
    windowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    return TRUE;
}

namespace win32_testing {

bool PostButtonClick(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    return control && PostMessageA(control, BM_CLICK, 0, 0);
}

}  // namespace win32_testing
