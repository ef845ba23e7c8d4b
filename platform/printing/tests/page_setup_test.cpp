#include "printing/page_setup.h"

#include <gtest/gtest.h>

namespace {

TEST(PageSetup, SheetInHundredthsOfAMillimetreBecomesDevicePixels) {
    // A4 with margins of 4.23 mm left/right and 5 mm top/bottom at 600 x 300 dpi.
    const auto s = printing::pageSetupFromHundredthsMm(21000, 29700, 423, 500, 423, 500, 600, 300);
    EXPECT_EQ(s.pageWidth, 4961);
    EXPECT_EQ(s.pageHeight, 3508);
    EXPECT_EQ(s.printableLeft, 100);
    EXPECT_EQ(s.printableTop, 59);
    EXPECT_EQ(s.printableWidth, 4961 - 200);
    EXPECT_EQ(s.printableHeight, 3508 - 118);
}

TEST(PageSetup, LandscapeTurnsSheetMarginsAndResolution) {
    printing::PageSetup p;
    p.dpiX = 600;
    p.dpiY = 300;
    p.pageWidth = 5100;
    p.pageHeight = 3300;
    p.printableLeft = 10;   // right margin 30
    p.printableTop = 20;    // bottom margin 40
    p.printableWidth = 5060;
    p.printableHeight = 3240;
    const auto l = printing::landscape(p);
    EXPECT_EQ(l.dpiX, 300);
    EXPECT_EQ(l.dpiY, 600);
    EXPECT_EQ(l.pageWidth, 3300);
    EXPECT_EQ(l.pageHeight, 5100);
    EXPECT_EQ(l.printableLeft, 40);  // the portrait bottom margin
    EXPECT_EQ(l.printableTop, 10);   // the portrait left margin
    EXPECT_EQ(l.printableWidth, 3240);
    EXPECT_EQ(l.printableHeight, 5060);
}

}  // namespace
