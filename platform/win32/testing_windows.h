// Test hooks of the window, dialog and message stand-ins. Only tests include this.
#pragma once

#include <windows.h>

namespace win32_testing {

// Posts a click on the dialog's control `controlId` to the queue, as a press
// of the mouse would: the control's command reaches the dialog procedure only
// when the queue is pumped, and not at all while the control is disabled.
// False when the dialog has no such control. Ctrl-C clicks the Cancel button
// the same way.
bool PostButtonClick(HWND dialog, int controlId);

// How many windows (dialogs and their controls) exist now.
int OpenWindows();

}  // namespace win32_testing
