// Dialogs and their controls: made from the program's dialog resources,
// destroyed with DestroyWindow, their texts and enabled states.
#include <windows.h>
#include <winres.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "win32/desktop.h"
#include "win32/injected_failures.h"
#include "win32/testing_windows.h"
#include "win32/ui_state.h"

namespace win32_detail {

// One function-local UiState is shared by all threads; every reader and writer of its table takes
// state.mutex.
UiState& ui() {
    static UiState state;
    return state;
}

Window* findWindow(UiState& state, HWND handle) {
    auto it = state.windows.find(handle);
    return it == state.windows.end() ? nullptr : &it->second;
}

// Walks up the parent links from handle. A null handle, or a link to a window that is not in the
// table, ends the walk with false.
bool isSelfOrDescendant(UiState& state, HWND handle, HWND ancestor) {
    while (handle) {
        if (handle == ancestor) return true;
        const Window* window = findWindow(state, handle);
        if (!window) return false;
        handle = window->parent;
    }
    return false;
}

}  // namespace win32_detail

using win32_detail::findWindow;
using win32_detail::ui;
using win32_detail::UiState;
using win32_detail::Window;
using win32_detail::WindowClass;

namespace {

// Matches the three names without regard to case. A null or unknown name returns false and leaves
// windowClass as it was.
bool controlClass(const char* name, WindowClass& windowClass) {
    if (!name) return false;
    if (strcasecmp(name, "button") == 0) windowClass = WindowClass::button;
    else if (strcasecmp(name, "static") == 0) windowClass = WindowClass::staticText;
    else if (strcasecmp(name, "edit") == 0) windowClass = WindowClass::edit;
    else return false;
    return true;
}

// With the mutex held.
HWND addWindow(UiState& state, Window window) {
    // A counter makes each handle distinct; the first window gets (1 << 4) | 0x2, that is 0x12.
    HWND handle = reinterpret_cast<HWND>((++state.nextWindowToken << 4) | 0x2);
    window.thread = std::this_thread::get_id();
    // The parent must already be in the table. CreateDialogParamA checks hWndParent under the same
    // lock, and each control's parent is the dialog added just before it.
    if (window.parent) findWindow(state, window.parent)->children.push_back(handle);
    state.windows.emplace(handle, std::move(window));
    return handle;
}

// With the mutex held: removes the window and everything below it.
void removeTree(UiState& state, HWND handle, int& disarm) {
    // Removes the children first. Their list is copied because each child's removal erases it from
    // this list. The window is then looked up again, since the recursion changed the table.
    Window* window = findWindow(state, handle);
    if (!window) return;
    const std::vector<HWND> children = window->children;
    for (HWND child : children) removeTree(state, child, disarm);
    window = findWindow(state, handle);
    // Counts the armed dialogs in the tree, so the caller can disarm them once the mutex is
    // released.
    if (window->interruptArmed) ++disarm;
    if (Window* parent = findWindow(state, window->parent)) std::erase(parent->children, handle);
    state.windows.erase(handle);
}

// The integer form rejects id 0. For the string form, "#" alone parses nothing and gives 0, so it
// fails. "#12a" fails on the trailing character, and "#70000" fails for being above 0xFFFF.
bool resourceId(LPCSTR name, WORD& id) {
    if (IS_INTRESOURCE(name)) {
        id = LOWORD(name);
        return id != 0;
    }
    // "#101" names the resource numbered 101.
    if (name[0] != '#') return false;
    char* end = nullptr;
    const long value = std::strtol(name + 1, &end, 10);
    if (*end != '\0' || value <= 0 || value > 0xFFFF) return false;
    id = static_cast<WORD>(value);
    return true;
}

void invalidWindow() { SetLastError(ERROR_INVALID_WINDOW_HANDLE); }

// Without the mutex held: the desktop's window follows the change.
void windowChanged(HWND handle) {
    if (win32_detail::Desktop* desktop = win32_detail::desktop()) desktop->windowChanged(handle);
}

}  // namespace

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    if (win32_detail::CallFails("CreateDialogParamA")) return nullptr;
    // The program is the only module: its resources are the only ones.
    if (hInstance && hInstance != GetModuleHandleA(nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    WORD id = 0;
    const DialogResourceEntry* resource = resourceId(lpTemplateName, id) ? win32_detail::findDialogResource(id)
                                                                         : nullptr;
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // All control classes are resolved before anything is added, so an unknown class fails with no
    // windows left behind.
    std::vector<WindowClass> classes(resource->controlCount);
    for (UINT i = 0; i < resource->controlCount; ++i) {
        if (!controlClass(resource->controls[i].windowClass, classes[i])) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }

    UiState& state = ui();
    HWND dialog = nullptr;
    HWND focus = nullptr;
    bool armInterrupt = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (hWndParent && !findWindow(state, hWndParent)) {
            invalidWindow();
            return nullptr;
        }
        Window window;
        window.windowClass = WindowClass::dialog;
        window.text = resource->dialog.caption ? resource->dialog.caption : "";
        window.style = resource->dialog.style;
        window.exStyle = resource->dialog.exStyle;
        window.parent = hWndParent;
        window.dialogProc = lpDialogFunc;
        dialog = addWindow(state, std::move(window));
        for (UINT i = 0; i < resource->controlCount; ++i) {
            const DIALOGITEMRESOURCE& item = resource->controls[i];
            Window control;
            control.windowClass = classes[i];
            control.text = item.text ? item.text : "";
            control.id = item.id;
            control.style = item.style;
            control.exStyle = item.exStyle;
            control.parent = dialog;
            HWND handle = addWindow(state, std::move(control));
            // The focus goes to the first control that can take it.
            if (!focus && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED)) focus = handle;
            // A Cancel button arms the Ctrl-C handling. The dialog records this so that
            // DestroyWindow disarms exactly as often as it was armed.
            if (classes[i] == WindowClass::button && item.id == IDCANCEL) armInterrupt = true;
        }
        findWindow(state, dialog)->interruptArmed = armInterrupt;
    }
    // The arming takes its own mutex and is done after the UI lock is released.
    if (armInterrupt) win32_detail::armInterrupt();

    // WM_INITDIALOG is sent with the lock released, because the procedure may call SetDlgItemTextA
    // or other functions here that lock the mutex. The focus control, which may be null, is passed
    // in wParam.
    if (lpDialogFunc) lpDialogFunc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), dwInitParam);
    // A dialog that destroyed itself while it was made is no dialog.
    if (!IsWindow(dialog)) return nullptr;
    if (win32_detail::Desktop* desktop = win32_detail::desktop()) desktop->dialogCreated(dialog, *resource);
    return dialog;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    UiState& state = ui();
    DLGPROC procedure = nullptr;
    bool isDialog = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = findWindow(state, hWnd);
        if (!window) {
            invalidWindow();
            return FALSE;
        }
        // A DestroyWindow made while the window is already being destroyed, for instance from its
        // WM_DESTROY handler, returns TRUE without sending a second WM_DESTROY.
        if (window->destroying) return TRUE;
        window->destroying = true;
        isDialog = window->windowClass == WindowClass::dialog;
        if (isDialog) procedure = window->dialogProc;
    }
    // Only a dialog's procedure is called, and only for the window named here. It runs before the
    // removal so it can still read its controls. The children are removed without messages.
    if (procedure) procedure(hWnd, WM_DESTROY, 0, 0);
    if (win32_detail::Desktop* desktop = win32_detail::desktop(); desktop && isDialog) desktop->dialogDestroyed(hWnd);
    int disarm = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        removeTree(state, hWnd, disarm);
    }
    while (disarm-- > 0) win32_detail::disarmInterrupt();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    return findWindow(state, hWnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Visible when it and every window above it have WS_VISIBLE.
    const Window* window = findWindow(state, hWnd);
    if (!window) return FALSE;
    for (; window; window = findWindow(state, window->parent))
        if (!(window->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

// Searches only the dialog's direct children and returns the first one whose id matches.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    const Window* dialog = findWindow(state, hDlg);
    if (!dialog) {
        invalidWindow();
        return nullptr;
    }
    for (HWND child : dialog->children)
        if (findWindow(state, child)->id == nIDDlgItem) return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    const Window* window = findWindow(state, hWnd);
    if (!window) {
        invalidWindow();
        return 0;
    }
    return window->id;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    UiState& state = ui();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = findWindow(state, hWnd);
        if (!window) {
            invalidWindow();
            return FALSE;
        }
        // A null string sets empty text. The desktop is told after the lock is released.
        window->text = lpString ? lpString : "";
    }
    windowChanged(hWnd);
    return TRUE;
}

// The text is cut to fit nMaxCount - 1 characters plus the terminator. For "Hello" with nMaxCount
// 3, the buffer gets "He" and the call returns 2.
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    const Window* window = findWindow(state, hWnd);
    if (!window) {
        invalidWindow();
        // On a bad handle the buffer is still left empty when it has room.
        if (lpString && nMaxCount > 0) lpString[0] = '\0';
        return 0;
    }
    if (!lpString || nMaxCount <= 0) return 0;
    const std::size_t length = std::min(window->text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::memcpy(lpString, window->text.data(), length);
    lpString[length] = '\0';
    return static_cast<int>(length);
}

// When the control is not found, GetDlgItem has already set the last error.
BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SetWindowTextA(control, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
        if (lpString && cchMax > 0) lpString[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, lpString, cchMax));
}

// Any nonzero bEnable enables the window.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    UiState& state = ui();
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = findWindow(state, hWnd);
        if (!window) {
            invalidWindow();
            return FALSE;
        }
        wasDisabled = (window->style & WS_DISABLED) != 0;
        if (bEnable) window->style &= ~static_cast<DWORD>(WS_DISABLED);
        else window->style |= WS_DISABLED;
    }
    // The desktop is told only when the state really changes. For example, a disabled window with
    // bEnable TRUE has wasDisabled equal to true, so the desktop is told and the call returns
    // TRUE.
    if (wasDisabled == static_cast<bool>(bEnable)) windowChanged(hWnd);
    // The result tells whether the window was disabled before.
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    const Window* window = findWindow(state, hWnd);
    if (!window) {
        invalidWindow();
        return FALSE;
    }
    return (window->style & WS_DISABLED) ? FALSE : TRUE;
}

namespace win32_testing {

// Counts dialogs and their controls alike.
int OpenWindows() {
    UiState& state = ui();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<int>(state.windows.size());
}

}  // namespace win32_testing
