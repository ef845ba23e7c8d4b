// The print spooler: printers and their settings.
#pragma once

#include "windef.h"
#include "wingdi.h"

typedef struct _PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPDEVMODEA pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008

// Opens a printer by its name; the handle is given back with ClosePrinter.
BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault);
BOOL WINAPI ClosePrinter(HANDLE hPrinter);

// fMode 0: the size in bytes of the printer's device mode record.
// DM_OUT_BUFFER: the printer's settings into pDevModeOutput, merged with the fields of
// pDevModeInput named in its dmFields when DM_IN_BUFFER is given too. Returns IDOK (1),
// or a negative value on failure.
LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName,
                                PDEVMODEA pDevModeOutput, PDEVMODEA pDevModeInput, DWORD fMode);

// The default printer's name. *pcchBuffer is the buffer's size in characters; when it is too
// small (or pszBuffer is NULL) the call fails with ERROR_INSUFFICIENT_BUFFER and sets
// *pcchBuffer to the size needed, terminator included. This is the function that
// WINSPOOL.DRV exports by ordinal 201. With no default printer: ERROR_FILE_NOT_FOUND.
BOOL WINAPI GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer);

#define OpenPrinter OpenPrinterA
#define DocumentProperties DocumentPropertiesA
#define GetDefaultPrinter GetDefaultPrinterA
