// Where the picture goes on the page.
#pragma once

#include <windows.h>

// The rectangle, in device pixels, that a picture of pictureWidth x
// pictureHeight screen pixels fills on a page of pageWidth x pageHeight: the
// largest size that fits with the proportions kept, centred. Both picture
// sizes must be positive.
RECT FitPictureToPage(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight);
