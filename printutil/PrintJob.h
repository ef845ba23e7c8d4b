// The print job: the picture on one page, scaled to fit and centred.
#pragma once

#include <windows.h>

class Picture;

// Prints the picture as the one page of "MATLAB Application Document" on dc.
// True when the page and the document were both ended; false after a box.
bool RunPrintJob(HDC dc, Picture& picture);
