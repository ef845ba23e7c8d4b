// The cancel dialog shown while the job spools, and the abort procedure that
// pumps its messages.
#pragma once

#include <windows.h>

#include <string>

// 1 while printing may go on; Cancel or a spooler error sets it to 0.
extern int g_continuePrinting;
// The picture file as the command line names it, shown in the dialog.
extern std::string g_printFileName;
// The modeless cancel dialog, null until it is created.
extern HWND g_cancelDialog;

BOOL CALLBACK AbortProc(HDC dc, int error);
INT_PTR CALLBACK CancelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
