/*
 * Tests the spooler calls a program makes before printing: GetDefaultPrinterA with its size probe,
 * the profile's windows/device entry, OpenPrinterA by name, and the DocumentPropertiesA round that
 * merges a changed orientation into the printer's DEVMODE before CreateDCA. Each test builds its
 * own PrinterEnvironment. With no printer added, the default is the built-in "PDF" printer.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "printing/testing.h"

namespace {

TEST(DefaultPrinter, NullBufferProbeGivesTheSizeNeeded) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    env.setDefaultPrinter("Office Laser");

    // count starts at 1, so a reported 13 proves the probe wrote it.
    DWORD count = 1;
    SetLastError(0);
    EXPECT_FALSE(GetDefaultPrinterA(nullptr, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 13u);  // the name and its terminator

    // Five characters cannot hold the name; count again reports the 13 needed.
    std::vector<char> small(5, 'x');
    count = 5;
    EXPECT_FALSE(GetDefaultPrinterA(small.data(), &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 13u);

    std::vector<char> buffer(count + 1);
    // On success count holds the characters written, terminator included, not the buffer's size.
    EXPECT_TRUE(GetDefaultPrinterA(buffer.data(), &count));
    EXPECT_STREQ(buffer.data(), "Office Laser");
    EXPECT_EQ(count, 13u);
}

TEST(DefaultPrinter, BuiltInPdfPrinterWithoutCupsAndNoneWhenSwitchedOff) {
    printing_testing::PrinterEnvironment env;
    char name[16];
    DWORD count = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &count));
    EXPECT_STREQ(name, "PDF");

    char entry[64];
    // 18 is the length of "PDF,winspool,Ne00:" without its terminator.
    EXPECT_EQ(GetProfileStringA("windows", "device", "", entry, sizeof entry), 18u);
    EXPECT_STREQ(entry, "PDF,winspool,Ne00:");

    env.setDefaultPrinter(std::nullopt);
    count = 1;
    EXPECT_FALSE(GetDefaultPrinterA(nullptr, &count));
    // With no default printer the probe fails with ERROR_FILE_NOT_FOUND instead of reporting a
    // size, and the profile entry is empty.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetProfileStringA("windows", "device", "", entry, sizeof entry), 0u);
}

TEST(Spooler, OpenPrinterFindsPrintersByName) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    HANDLE h = nullptr;
    char unknown[] = "\\\\server\\nothing";
    EXPECT_FALSE(OpenPrinterA(unknown, &h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(h, nullptr);
    // Lookup ignores case, so "office laser" opens "Office Laser".
    char name[] = "office laser";
    ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
    EXPECT_TRUE(ClosePrinter(h));
    // A closed handle cannot be closed again or passed to DocumentPropertiesA.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(DocumentPropertiesA(nullptr, h, name, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The round a program makes to print in landscape: size, current settings, orientation
// merged in, then a device context with the result.
TEST(Spooler, DocumentPropertiesMergesTheOrientationAndTheContextTurns) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    char name[] = "Office Laser";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));

    // With no mode flags the call only returns the size of the printer's full DEVMODE, which may
    // be larger than sizeof(DEVMODEA).
    const LONG size = DocumentPropertiesA(nullptr, h, name, nullptr, nullptr, 0);
    ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEA)));
    std::vector<BYTE> block(size);
    auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, name, dm, dm, DM_OUT_BUFFER), IDOK);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), "Office Laser");
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm->dmPrintQuality, 600);
    const DWORD fields = dm->dmFields;
    EXPECT_TRUE(fields & DM_ORIENTATION);

    // Only fields named in dmFields are merged. Orientation changes, paper size stays letter, and
    // dmFields comes back as the printer's full set.
    dm->dmFields = DM_ORIENTATION;
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dm->dmPaperSize = DMPAPER_A4;  // not named in dmFields: left as the printer has it
    ASSERT_EQ(DocumentPropertiesA(nullptr, h, name, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm->dmFields, fields);

    HDC dc = CreateDCA("WINSPOOL", name, nullptr, dm);
    ASSERT_NE(dc, nullptr);
    // Landscape letter at 600 dpi is 6600 by 5100 pixels; less 150 on each side, that gives 6300
    // by 4800.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6300);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 4800);
    DeleteDC(dc);
    EXPECT_TRUE(ClosePrinter(h));
}

}  // namespace
