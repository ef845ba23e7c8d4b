// The program's resources: the cancel dialog shown while a job spools.
#include <winres.h>

#include "resource.h"

// The controls are in dialog units. Cancel starts disabled, and the file name static holds a
// placeholder that CancelDlgProc replaces on WM_INITDIALOG.
static const DIALOGITEMRESOURCE cancelControls[] = {
    {"button", "Cancel", IDCANCEL, 64, 74, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_CENTER | BS_DEFPUSHBUTTON, 0},
    {"static", "Now printing: ", IDC_NOW_PRINTING, 72, 15, 44, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 0},
    {"static", "A File Name", IDC_FILE_NAME, 15, 38, 158, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 0},
};

// Binds the template to IDD_CANCEL, the id that WinMain creates the dialog from and that the tests
// look it up by.
static const DialogResourceEntry cancelDialog(
    IDD_CANCEL,
    {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 186, 95,
     "Pictopress Abort Dialog", 8, "MS Sans Serif"},
    cancelControls);
