// Test hooks of the window, dialog and message stand-ins. Only tests include this.
#pragma once

#include <windows.h>
#include <winres.h>

namespace win32_testing {

// Posts a click on the dialog's control `controlId` to the queue, as a press
// of the mouse would: the control's command reaches the dialog procedure only
// when the queue is pumped, and not at all while the control is disabled.
// False when the dialog has no such control. Ctrl-C clicks the Cancel button
// the same way.
bool PostButtonClick(HWND dialog, int controlId);

// How many windows (dialogs and their controls) exist now.
int OpenWindows();

// The dialog template registered under `id` in the program's resources, the
// one CreateDialogParamA builds from, or null when there is none.
const DialogResourceEntry* RegisteredDialog(WORD id);

}  // namespace win32_testing
