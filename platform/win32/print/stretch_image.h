// How a picture reaches a printer's page: its pixels, shared with the job rather than copied,
// with the file they were decoded from. IPicture::Render draws this way; StretchDIBits copies
// the caller's bits into such an image and goes the same way. Internal to the platform.
#pragma once

#include <windows.h>

#include <memory>

#include "printing/image.h"

namespace gdi {

// StretchDIBits for an image counted from its top-left corner: the number of source rows
// drawn, or 0 with the last error set.
int StretchImage(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                 int ySrc, int srcWidth, int srcHeight, std::shared_ptr<const printing::Image> image);

}  // namespace gdi
