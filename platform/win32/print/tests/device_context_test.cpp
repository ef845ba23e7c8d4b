/*
 * Tests device contexts. Printer contexts made by CreateDCA report page size, margins and
 * resolution from the printer and its DEVMODE, and the screen context reports 96 pixels per inch.
 * The MFC classes CDC and CWindowDC convert HIMETRIC sizes at the context's resolution and release
 * or delete the contexts they hold. Printer tests first make a PrinterEnvironment and add the
 * printers they use to it; the built-in PDF printer needs none added.
 */
#include <afxwin.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "printing/testing.h"

namespace {

TEST(DeviceContext, PrinterHasItsPrintableAreaResolutionAndStretchCapability) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");  // letter, 600 dpi, quarter-inch margins
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Letter is 8.5 by 11 inches, or 5100 by 6600 pixels at 600 dpi; less a 150-pixel quarter inch
    // on each side, 4800 by 6300 are printable.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 6300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 6600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 150);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 150);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
    EXPECT_TRUE(DeleteDC(dc));
    // A deleted context is gone, so deleting it again fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(DeviceContext, LandscapeDeviceModeTurnsThePage) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    // Landscape swaps the printable and physical width and height.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6300);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 4800);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 6600);
    DeleteDC(dc);

    // Without DM_ORIENTATION among the fields the orientation is not read.
    dm.dmFields = 0;
    dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, &dm);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4800);
    DeleteDC(dc);
}

TEST(DeviceContext, UnknownPrinterOrOneThatCannotStretchBitmaps) {
    printing_testing::PrinterEnvironment env;
    // setStretchesBitmaps(false) makes the printer leave RC_STRETCHDIB out of its raster
    // capabilities.
    env.addRecordingPrinter("Plotter")->setStretchesBitmaps(false);
    EXPECT_EQ(CreateDCA("WINSPOOL", "Nowhere", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    HDC dc = CreateDCA("WINSPOOL", "Plotter", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
    DeleteDC(dc);
}

TEST(DeviceContext, BuiltInPdfPrinterIsA4At600PixelsPerInch) {
    printing_testing::PrinterEnvironment env;
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // A4 is 210 by 297 mm: 210 / 25.4 × 600 = 4960.6 rounds to 4961, and 297 mm gives 7015.7, so
    // 7016, with no margin.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 7016);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    DeleteDC(dc);
}

TEST(DeviceContext, ScreenHas96LogicalPixelsPerInch) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // Releasing the screen context a second time gives 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

TEST(DeviceContextClasses, HimetricToDevicePixelsRoundsAtTheDevicesResolution) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    struct Case {
        LONG cx, cy;
        bool printer;
        LONG wantX, wantY;
    };
    // HIMETRIC units are 0.01 mm. 21167 is 8.333 inches, which is 800 pixels at 96 dpi and 5000 at
    // 600. 15875 is 6.25 inches, which is 600 and 3750. 13 and 14 are 0.49 and 0.53 of a screen
    // pixel.
    const Case cases[] = {
        {21167, 15875, false, 800, 600},
        {21167, 15875, true, 5000, 3750},
        {13, 14, false, 0, 1},  // MulDiv rounds to the nearest pixel
    };
    for (const auto& c : cases) {
        SIZE size{c.cx, c.cy};
        if (c.printer) {
            HDC printer = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
            CDC dc;
            ASSERT_TRUE(dc.Attach(printer));
            dc.HIMETRICtoDP(&size);
            // Detach hands back the same handle without deleting it.
            EXPECT_EQ(dc.Detach(), printer);
            // Detached, the context is still the caller's.
            EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
            DeleteDC(printer);
        } else {
            CWindowDC screen(nullptr);
            ASSERT_NE(screen.m_hDC, nullptr);
            screen.HIMETRICtoDP(&size);
        }
        EXPECT_EQ(size.cx, c.wantX);
        EXPECT_EQ(size.cy, c.wantY);
    }
}

TEST(DeviceContextClasses, ScreenContextIsReleasedAndAnAttachedOneDeleted) {
    HDC held = nullptr;
    {
        CWindowDC screen(nullptr);
        held = screen.m_hDC;
        EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    }
    // Leaving the scope released the screen context, so queries on the old handle give 0.
    EXPECT_EQ(GetDeviceCaps(held, LOGPIXELSX), 0);

    printing_testing::PrinterEnvironment env;
    HDC printer = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    {
        CDC dc;
        dc.Attach(printer);
    }
    // Destroying a CDC with a context attached deletes that context, so DeleteDC on it afterwards
    // fails.
    EXPECT_FALSE(DeleteDC(printer));
}

}  // namespace
