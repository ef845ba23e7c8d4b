#include "PrintJob.h"

#include "ErrorReport.h"
#include "PageGeometry.h"
#include "Picture.h"

bool RunPrintJob(HDC dc, Picture& picture)
{
    int pageWidth = GetDeviceCaps(dc, HORZRES);
    int pageHeight = GetDeviceCaps(dc, VERTRES);
    RECT rect = FitPictureToPage(pageWidth, pageHeight, picture.GetWidth(NULL), picture.GetHeight(NULL));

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
