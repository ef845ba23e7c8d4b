// What shows the platform's windows where a display is present. Without a
// desktop, or where one cannot show a window, the platform keeps to its
// terminal forms. Internal to the platform.
#pragma once

#include <windows.h>
#include <winres.h>

#include <optional>
#include <string>
#include <vector>

namespace win32_detail {

struct PrintDialogAnswer {
    int printer = -1;          // index into the printers offered; -1 when the user cancelled
    short orientation = 0;     // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The button the user pressed (IDOK, IDCANCEL...), or 0 when no window could be shown.
    virtual int messageBox(const std::string& caption, const std::string& text, UINT type) = 0;
    // The print dialog over `printers`, `preset` chosen and `orientation` preset; nothing
    // when no window could be shown.
    virtual std::optional<PrintDialogAnswer> printDialog(const std::vector<std::string>& printers,
                                                         std::size_t preset, short orientation) = 0;
    // A dialog made from `resource` (its WM_INITDIALOG handled): shows its window.
    virtual void dialogCreated(HWND dialog, const DialogResourceEntry& resource) = 0;
    // A window's text or enabled state changed.
    virtual void windowChanged(HWND window) = 0;
    // A dialog is going; its controls go with it.
    virtual void dialogDestroyed(HWND dialog) = 0;
    // Handles the display's pending events without waiting. The windows' clicks reach the
    // thread's message queue from here.
    virtual void pump() = 0;
};

// The desktop in use, or null for none. At first it is the plug-ins' one: message boxes
// shown by the platform's window program, where a display is named.
Desktop* desktop();
void setDesktop(Desktop* desktop);

}  // namespace win32_detail
