/*
 * Finds a printer and builds its device context with the paper turned to match the picture.
 * GetDefaultPrinterName asks the system for the default printer's name. OpenPrinterDC reads the
 * named printer's device mode, changes only the orientation and creates a context from it.
 * ChooseWithPrintDialog first fetches the default device mode without showing anything, sets its
 * orientation, then opens the print dialog with it. A cancelled dialog and several error returns
 * of GetDefaultPrinterName end without a box.
 */
#include "Printer.h"

#include <commdlg.h>
#include <winspool.h>

#include <string>

#include "ErrorReport.h"

short PictureOrientation(int pictureWidth, int pictureHeight)
{
    // A square picture counts as portrait: 800 x 800 is not wider than tall.
    return pictureWidth > pictureHeight ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

DWORD GetDefaultPrinterName(LPSTR& name)
{
    name = NULL;

    OSVERSIONINFOA version;
    ZeroMemory(&version, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);

    // Systems outside the NT family get ERROR_NOT_SUPPORTED and no box.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return ERROR_NOT_SUPPORTED;

    HANDLE heap = GetProcessHeap();

    if (version.dwMajorVersion >= 5) {
        DWORD count = 1;
        // With no buffer this call is a probe: it fails and writes the needed length, terminator
        // included, into count.
        GetDefaultPrinterA(NULL, &count);
        DWORD error = GetLastError();
        // Any last error other than the expected one is reported as no default printer.
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            ShowError("Attempt to use default printer, but there is no default printer!");
            // The caller reads 0 as success, so a probe that left no code
            // still fails with one.
            return error != 0 ? error : ERROR_FILE_NOT_FOUND;
        }

        // One spare zeroed byte beyond the reported length keeps the text terminated.
        LPSTR buffer = (LPSTR)HeapAlloc(heap, HEAP_ZERO_MEMORY, count + 1);
        if (buffer == NULL)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (!GetDefaultPrinterA(buffer, &count)) {
            error = GetLastError();
            HeapFree(heap, 0, buffer);
            return error != 0 ? error : ERROR_FILE_NOT_FOUND;
        }
        name = buffer;
        return 0;
    }

    // Before version 5 the default printer is the "device" entry of the
    // "windows" profile section: name,driver,port.
    const DWORD bufferSize = 1025;
    LPSTR buffer = (LPSTR)HeapAlloc(heap, HEAP_ZERO_MEMORY, bufferSize);
    if (buffer == NULL)
        return ERROR_NOT_ENOUGH_MEMORY;
    // An empty entry gives an empty name with code 0, not an error.
    DWORD n = GetProfileStringA("windows", "device", "", buffer, bufferSize);
    if (n == bufferSize - 1) {
        // The entry filled the buffer and may have been cut.
        HeapFree(heap, 0, buffer);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // Cutting at the first comma keeps only the printer name, so Lab,winspool,LPT1: becomes Lab.
    for (LPSTR p = buffer; *p != '\0'; ++p) {
        if (*p == ',') {
            *p = '\0';
            break;
        }
    }
    name = buffer;
    return 0;
}

bool OpenPrinterDC(const char* printerName, int pictureWidth, int pictureHeight, HDC& dc)
{
    // The quoted name is used only in the error texts.
    std::string quoted = std::string("'") + printerName + "'";

    HANDLE printer = NULL;
    if (!OpenPrinterA((LPSTR)printerName, &printer, NULL)) {
        ShowError("Failed to open printer: " + quoted + ".");
        return false;
    }

    // With no buffers and mode 0, the call returns the size the device mode needs, driver-private
    // part included, which can exceed sizeof(DEVMODEA).
    LONG size = DocumentPropertiesA(NULL, printer, (LPSTR)printerName, NULL, NULL, 0);
    if (size < 1) {
        ClosePrinter(printer);
        ShowError("Unable to determine property structure size on printer: " + quoted + ".");
        return false;
    }

    HANDLE heap = GetProcessHeap();
    LPDEVMODEA devMode = (LPDEVMODEA)HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
    if (devMode == NULL) {
        ClosePrinter(printer);
        ShowError("Unable to allocate memory for device mode from printer: " + quoted + ".");
        return false;
    }

    // DM_OUT_BUFFER fills the buffer with the printer's current settings.
    if (DocumentPropertiesA(NULL, printer, (LPSTR)printerName, devMode, devMode, DM_OUT_BUFFER) != IDOK) {
        HeapFree(heap, 0, devMode);
        ClosePrinter(printer);
        ShowError("Unable to query printer " + quoted + " for document properties.");
        return false;
    }

    // Only orientation is marked as set, so the merge below takes that field and keeps the
    // driver's other settings.
    devMode->dmFields = DM_ORIENTATION;
    devMode->dmOrientation = PictureOrientation(pictureWidth, pictureHeight);

    // The same buffer goes in and out so the driver merges the change and writes back the full
    // mode it will use.
    if (DocumentPropertiesA(NULL, printer, (LPSTR)printerName, devMode, devMode, DM_IN_BUFFER | DM_OUT_BUFFER) !=
        IDOK) {
        HeapFree(heap, 0, devMode);
        ClosePrinter(printer);
        ShowError("Unable to set paper orientation on printer: " + quoted + ".");
        return false;
    }

    dc = CreateDCA("WINSPOOL", printerName, NULL, devMode);
    // The mode buffer and printer handle are freed on this path too; only dc outlives the call.
    HeapFree(heap, 0, devMode);
    ClosePrinter(printer);
    if (dc == NULL) {
        ShowError("Failed to create device context for printer: " + quoted + ".");
        return false;
    }
    return true;
}

bool ChooseWithPrintDialog(int pictureWidth, int pictureHeight, HDC& dc)
{
    PRINTDLGA printDlg;
    ZeroMemory(&printDlg, sizeof(printDlg));
    printDlg.lStructSize = sizeof(printDlg);
    printDlg.hwndOwner = NULL;
    printDlg.hDevMode = NULL;
    printDlg.hDevNames = NULL;
    // PD_RETURNDEFAULT shows nothing: this first call only fills hDevMode and hDevNames for the
    // default printer.
    printDlg.Flags = PD_RETURNDEFAULT | PD_USEDEVMODECOPIESANDCOLLATE;
    printDlg.nFromPage = 0xFFFF;
    printDlg.nToPage = 0xFFFF;
    printDlg.nMinPage = 1;
    printDlg.nMaxPage = 0xFFFF;
    printDlg.nCopies = 1;

    // On failure the handles stay null, so the lock below returns null and the function ends after
    // a second box.
    if (!PrintDlgA(&printDlg))
        ShowError("Unable to retrieve information about default printer.");

    bool chosen = false;
    LPDEVMODEA devMode = (LPDEVMODEA)GlobalLock(printDlg.hDevMode);
    if (devMode == NULL) {
        ShowError("Failed to lock device mode in memory.");
    } else {
        // The orientation is written into the mode the dialog opens with, so the dialog starts on
        // the picture's orientation.
        devMode->dmOrientation = PictureOrientation(pictureWidth, pictureHeight);
        GlobalUnlock(printDlg.hDevMode);

        // This call shows the dialog and may replace hDevMode and hDevNames, which is why they are
        // freed from the structure afterwards, not through devMode.
        printDlg.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
        if (PrintDlgA(&printDlg)) {
            dc = printDlg.hDC;
            chosen = true;
        }
    }

    // The handles are freed whether or not a printer was chosen; the returned dc stays with the
    // caller.
    if (printDlg.hDevMode != NULL)
        GlobalFree(printDlg.hDevMode);
    if (printDlg.hDevNames != NULL)
        GlobalFree(printDlg.hDevNames);
    return chosen;
}
