// The page of a printer: its size, printable area and resolution, in device pixels.
#pragma once

namespace printing {

struct PageSetup {
    int dpiX = 600;
    int dpiY = 600;
    // The whole sheet.
    int pageWidth = 0;
    int pageHeight = 0;
    // The printable area within the sheet; device coordinates start at its top-left corner.
    int printableLeft = 0;
    int printableTop = 0;
    int printableWidth = 0;
    int printableHeight = 0;

    bool operator==(const PageSetup&) const = default;
};

// A paper size, portrait.
struct Paper {
    int widthHundredthsMm = 0;
    int lengthHundredthsMm = 0;
    bool operator==(const Paper&) const = default;
};

// A sheet given in hundredths of a millimetre, with its unprintable margins, at a resolution.
PageSetup pageSetupFromHundredthsMm(int width, int length, int left, int top, int right,
                                    int bottom, int dpiX, int dpiY);

// The same sheet turned a quarter turn for landscape printing: the sheet's left edge
// becomes the top.
PageSetup landscape(const PageSetup& portrait);

}  // namespace printing
