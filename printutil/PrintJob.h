// The print job: the picture on one page, scaled to fit and centred.
#pragma once

#include <windows.h>

#include <string>

class Picture;

// False, after a warning box naming fileName, when the picture scaled to dc's page
// would be 0 pixels wide or high: such a page would come out blank.
bool PictureShowsOnPage(HDC dc, Picture& picture, const std::string& fileName);

// Prints the picture as the one page of "MATLAB Application Document" on dc.
// True when the page and the document were both ended; false after a box.
bool RunPrintJob(HDC dc, Picture& picture);
