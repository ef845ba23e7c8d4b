// Choosing the printer and making its device context, oriented after the
// picture's shape (landscape when wider than tall, else portrait).
#pragma once

#include <windows.h>

// DMORIENT_LANDSCAPE when the picture is wider than tall, else DMORIENT_PORTRAIT.
short PictureOrientation(int pictureWidth, int pictureHeight);

// 0 with name set to a new text (free it with HeapFree on the process heap);
// otherwise a nonzero error code and name null.
DWORD GetDefaultPrinterName(LPSTR& name);

// True with dc set; false after an error box.
bool OpenPrinterDC(const char* printerName, int pictureWidth, int pictureHeight, HDC& dc);

// True with dc set to the printer the user chose; false after an error box, or
// without one when the dialog was cancelled.
bool ChooseWithPrintDialog(int pictureWidth, int pictureHeight, HDC& dc);
