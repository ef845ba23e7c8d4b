// The windows of the process and the threads' message queues. Internal to the platform.
#pragma once

#include <windows.h>
#include <winres.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win32_detail {

enum class WindowClass { dialog, button, staticText, edit };

struct Window {
    WindowClass windowClass;
    std::string text;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;  // in creation (tab) order
    DLGPROC dialogProc = nullptr;
    std::thread::id thread;
    bool destroying = false;
    bool interruptArmed = false;  // a dialog whose Cancel button takes Ctrl-C
};

struct UiState {
    std::mutex mutex;
    std::map<HWND, Window> windows;
    std::map<std::thread::id, std::deque<MSG>> queues;
    std::uintptr_t nextWindowToken = 0;
};

// The one state of the process; lock its mutex while reading or changing it,
// and never hold it while a window procedure runs.
UiState& ui();

// With the mutex held: the window, or null when the handle names none.
Window* findWindow(UiState& state, HWND handle);

// With the mutex held: whether `handle` is `ancestor` or lies below it.
bool isSelfOrDescendant(UiState& state, HWND handle, HWND ancestor);

// The dialog template registered under `id` in the program's resources, or null.
const DialogResourceEntry* findDialogResource(WORD id);

// Ctrl-C: armed while a dialog with a Cancel button exists. A pending
// interrupt becomes a click on the newest such dialog's Cancel button when
// the queue is next pumped.
void armInterrupt();
void disarmInterrupt();
bool takePendingInterrupt();

}  // namespace win32_detail
