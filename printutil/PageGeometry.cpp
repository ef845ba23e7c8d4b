#include "PageGeometry.h"

// An integer times the scale, formed exactly in double and truncated toward
// zero. 64 bits hold it whatever the sizes: a picture far taller than wide
// gives a product far beyond the page before the refit brings it back.
static long long ScaledSize(int size, float scale)
{
    return (long long)((double)size * (double)scale);
}

RECT FitPictureToPage(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight)
{
    // The scale is a float on purpose: the printed rectangles have always been
    // computed with it, and a double scale moves them by a pixel. Pixel counts
    // convert to float exactly, so the quotient is rounded once.
    float scale = (float)pageWidth / (float)pictureWidth;
    if (ScaledSize(pictureHeight, scale) > pageHeight)
        scale = (float)pageHeight / (float)pictureHeight;

    // Once fitted, both sizes lie within the page, so they fit an int.
    int width = (int)ScaledSize(pictureWidth, scale);
    int height = (int)ScaledSize(pictureHeight, scale);
    int left = pageWidth / 2 - width / 2;
    int top = pageHeight / 2 - height / 2;

    RECT rect;
    SetRect(&rect, left, top, left + width, top + height);
    return rect;
}
