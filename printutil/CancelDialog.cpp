#include "CancelDialog.h"

#include "resource.h"

int g_continuePrinting = 1;
std::string g_printFileName;
HWND g_cancelDialog = NULL;

BOOL CALLBACK AbortProc(HDC, int error)
{
    // Running out of disk space is worth waiting out; any other spooler
    // error ends the job.
    if (error != 0 && error != SP_OUTOFDISK)
        g_continuePrinting = 0;

    // Cancel stays greyed until the spooler first asks, so it can only be
    // pressed once there is a job to give up.
    HWND cancelButton = GetDlgItem(g_cancelDialog, IDCANCEL);
    if (cancelButton != NULL)
        EnableWindow(cancelButton, TRUE);

    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(g_cancelDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return g_continuePrinting;
}

INT_PTR CALLBACK CancelDlgProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_FILE_NAME, g_printFileName.c_str());
        return TRUE;
    case WM_COMMAND:
        g_continuePrinting = 0;
        return TRUE;
    }
    return FALSE;
}
