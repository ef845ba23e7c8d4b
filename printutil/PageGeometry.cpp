#include "PageGeometry.h"

RECT FitPictureToPage(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight)
{
    // The scale is a float on purpose: the printed rectangles have always been
    // computed with it, and a double scale moves them by a pixel. Pixel counts
    // convert to float exactly, so the quotient is rounded once. Each product
    // is formed in double (exact for an int times a float) and then truncated.
    float scale = (float)pageWidth / (float)pictureWidth;
    if ((int)((double)pictureHeight * (double)scale) > pageHeight)
        scale = (float)pageHeight / (float)pictureHeight;

    int width = (int)((double)pictureWidth * (double)scale);
    int height = (int)((double)pictureHeight * (double)scale);
    int left = pageWidth / 2 - width / 2;
    int top = pageHeight / 2 - height / 2;

    RECT rect;
    SetRect(&rect, left, top, left + width, top + height);
    return rect;
}
