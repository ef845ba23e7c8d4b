/*
 * Places the picture on a printer page and prints it as a one-page document. PlaceOnPage fits the
 * picture's screen-pixel size into the page's printable area in device pixels. PictureShowsOnPage
 * and RunPrintJob both use it, so the check sees exactly the rectangle the job prints. RunPrintJob
 * stops at the first failing step after showing a box.
 */
#include "PrintJob.h"

#include "ErrorReport.h"
#include "PageGeometry.h"
#include "Picture.h"

// Where the picture goes on dc's page: the same for the check and for the job.
static RECT PlaceOnPage(HDC dc, Picture& picture)
{
    // HORZRES and VERTRES give the printable area in device pixels, not the paper size.
    int pageWidth = GetDeviceCaps(dc, HORZRES);
    int pageHeight = GetDeviceCaps(dc, VERTRES);
    // Screen pixels serve because only the picture's proportions matter; the fit scales them to
    // the page.
    return FitPictureToPage(pageWidth, pageHeight, picture.GetWidth(NULL), picture.GetHeight(NULL));
}

bool PictureShowsOnPage(HDC dc, Picture& picture, const std::string& fileName)
{
    RECT rect = PlaceOnPage(dc, picture);
    // A thin picture can scale below one pixel and truncate to 0. On a 4800 x 6600 page, 1 x 5000
    // gets scale 1.32 and width 1, but 1 x 20000 gets scale 0.33 and width 0.
    if (rect.right == rect.left) {
        ShowWarning("Image is too narrow to show on the page: '" + fileName + "'.");
        return false;
    }
    if (rect.bottom == rect.top) {
        ShowWarning("Image is too low to show on the page: '" + fileName + "'.");
        return false;
    }
    return true;
}

bool RunPrintJob(HDC dc, Picture& picture)
{
    RECT rect = PlaceOnPage(dc, picture);

    DOCINFOA docInfo;
    ZeroMemory(&docInfo, sizeof(docInfo));
    docInfo.cbSize = sizeof(docInfo);
    docInfo.lpszDocName = "MATLAB Application Document";

    if (StartDocA(dc, &docInfo) == SP_ERROR) {
        ShowError(FormatLastError("StartDoc"));
        return false;
    }
    if (StartPage(dc) <= 0) {
        ShowError(FormatLastError("StartPage"));
        return false;
    }
    if (!picture.Render(dc, rect, NULL)) {
        ShowError("Failed to place image into printer device context.");
        return false;
    }
    if (EndPage(dc) <= 0) {
        ShowError("Failed to end current page properly.");
        return false;
    }
    if (EndDoc(dc) <= 0) {
        ShowError("Failed to end current job properly.");
        return false;
    }
    return true;
}
