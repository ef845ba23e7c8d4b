// Pictopress: prints one picture file on one page, scaled to fit and centred.
#include <windows.h>

#include <io.h>
#include <string>

#include "CancelDialog.h"
#include "CommandLine.h"
#include "ErrorReport.h"
#include "Picture.h"
#include "PrintJob.h"
#include "Printer.h"
#include "resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    std::string fileName;
    std::string printerName;
    bool deleteAfter = false;
    // A wrongly shaped command line never returns from ParseCommandLine; false here means an error
    // box was already shown.
    if (!ParseCommandLine(fileName, printerName, deleteAfter))
        return -1;

    Picture picture;
    // A failed load shows two boxes: the picture's own, then this one.
    if (!picture.Load(fileName)) {
        ShowError("Failed to load image from file: '" + fileName + "'.");
        picture.Release();
        return -1;
    }

    // These are screen pixels, the same measure PlaceOnPage uses, so this check and the later fit
    // agree.
    int width = picture.GetWidth(NULL);
    int height = picture.GetHeight(NULL);
    // The fit divides by both sizes: a picture too small to cover a screen
    // pixel in either direction cannot be placed on a page.
    if (width <= 0 || height <= 0) {
        ShowError("Image has zero width or height: '" + fileName + "'.");
        picture.Release();
        return -1;
    }

    HDC dc = NULL;
    // -i arrives as the printer token but asks for the dialog instead of naming a printer.
    if (printerName == "-i") {
        if (!ChooseWithPrintDialog(width, height, dc)) {
            picture.Release();
            return -1;
        }
    } else {
        // No printer token, or a lone -d, means the default printer.
        if (printerName.empty()) {
            LPSTR defaultName = NULL;
            // GetDefaultPrinterName shows no box for some codes, so this exit can be silent.
            if (GetDefaultPrinterName(defaultName) != 0) {
                picture.Release();
                return -1;
            }
            printerName = defaultName;
            HeapFree(GetProcessHeap(), 0, defaultName);
        }
        if (!OpenPrinterDC(printerName.c_str(), width, height, dc)) {
            picture.Release();
            return -1;
        }
    }

    if (!PictureShowsOnPage(dc, picture, fileName)) {
        DeleteDC(dc);
        picture.Release();
        return -1;
    }

    // The flag, name and abort procedure are set before the dialog exists, because CancelDlgProc
    // reads the name on WM_INITDIALOG during creation.
    g_continuePrinting = 1;
    g_printFileName = fileName;
    SetAbortProc(dc, AbortProc);

    g_cancelDialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_CANCEL), NULL, CancelDlgProc, 0);
    if (g_cancelDialog == NULL) {
        ShowError("Unable to create Cancel dialog.");
        DeleteDC(dc);
        picture.Release();
        return -1;
    }

    // This check runs after the dialog is created, so this path destroys the dialog as well.
    if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB)) {
        DeleteDC(dc);
        ShowError("Printer does not support StretchDIBits.");
        DestroyWindow(g_cancelDialog);
        picture.Release();
        return -1;
    }

    // The exit code is 0, and -d deletes the file, whatever the job's outcome; the job's boxes are
    // the only report of a failure.
    RunPrintJob(dc, picture);

    if (deleteAfter)
        _unlink(fileName.c_str());

    DeleteDC(dc);
    DestroyWindow(g_cancelDialog);
    picture.Release();
    return 0;
}
