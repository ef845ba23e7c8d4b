/*
 * Converts paper given in hundredths of a millimetre into a PageSetup in device pixels, and turns
 * a setup a quarter turn.
 */
#include "printing/page_setup.h"

#include <cmath>

namespace printing {

namespace {
int toPixels(int hundredthsMm, int dpi) {
    // One inch is 2540 hundredths of a millimetre. A width of 21000 at 600 dpi gives 4960.6, which
    // rounds to 4961.
    return static_cast<int>(std::lround(hundredthsMm * static_cast<double>(dpi) / 2540.0));
}
}  // namespace

PageSetup pageSetupFromHundredthsMm(int width, int length, int left, int top, int right,
                                    int bottom, int dpiX, int dpiY) {
    PageSetup s;
    s.dpiX = dpiX;
    s.dpiY = dpiY;
    s.pageWidth = toPixels(width, dpiX);
    s.pageHeight = toPixels(length, dpiY);
    s.printableLeft = toPixels(left, dpiX);
    s.printableTop = toPixels(top, dpiY);
    // When the margins exceed the paper, the printable size is clamped to 0 below.
    s.printableWidth = s.pageWidth - s.printableLeft - toPixels(right, dpiX);
    s.printableHeight = s.pageHeight - s.printableTop - toPixels(bottom, dpiY);
    if (s.printableWidth < 0) s.printableWidth = 0;
    if (s.printableHeight < 0) s.printableHeight = 0;
    return s;
}

PageSetup landscape(const PageSetup& p) {
    PageSetup s;
    s.dpiX = p.dpiY;
    s.dpiY = p.dpiX;
    s.pageWidth = p.pageHeight;
    s.pageHeight = p.pageWidth;
    // The sheet turned a quarter turn clockwise: its left edge is the top now, its bottom
    // edge the left.
    s.printableLeft = p.pageHeight - p.printableTop - p.printableHeight;
    s.printableTop = p.printableLeft;
    s.printableWidth = p.printableHeight;
    s.printableHeight = p.printableWidth;
    return s;
}

}  // namespace printing
