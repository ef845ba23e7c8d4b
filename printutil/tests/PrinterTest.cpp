/*
 * Tests the printer helpers GetDefaultPrinterName, OpenPrinterDC and ChooseWithPrintDialog, each
 * against a PrinterEnvironment of recording printers. A VersionOverride picks the way
 * GetDefaultPrinterName takes: it asks the spooler from major version 5 on, reads the device
 * profile entry on older NT, and reads nothing outside the NT family. Failures are injected with
 * FailingCall and boxes are caught by MessageBoxRecorder. Kernel object counts taken before and
 * after a call show that a failing or cancelled path gives back the handles it opened. A status of
 * 0 means success throughout.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "Printer.h"
#include "printing/testing.h"
#include "win32/print/testing.h"
#include "win32/testing.h"

namespace {

using printing_testing::PrinterEnvironment;
using win32_testing::DeviceProfileOverride;
using win32_testing::MessageBoxRecorder;
using win32_testing::VersionOverride;

const char kNoDefault[] = "Attempt to use default printer, but there is no default printer!";

struct DefaultName {
    DWORD status;
    std::optional<std::string> name;
};

// Wraps the call so each test gets the status and a copy of the name, and frees the name the way a
// caller must.
DefaultName QueryDefaultPrinterName()
{
    // The pointer starts non-null, so a nullopt result shows that the call itself set it to NULL.
    LPSTR name = (LPSTR)"not touched";
    DWORD status = GetDefaultPrinterName(name);
    DefaultName result{status, std::nullopt};
    if (name != NULL) {
        result.name = std::string(name);
        // A returned name comes from the process heap and belongs to the caller.
        HeapFree(GetProcessHeap(), 0, name);
    }
    return result;
}

TEST(GetDefaultPrinterName, AsksTheSpoolerFromVersionFiveOn)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    printers.setDefaultPrinter("Office Laser");
    // Versions 5, 6 and 10 all take the spooler path and give the same answer.
    for (DWORD major : {5u, 6u, 10u}) {
        VersionOverride version(VER_PLATFORM_WIN32_NT, major, 0);
        MessageBoxRecorder boxes;
        DefaultName result = QueryDefaultPrinterName();
        EXPECT_EQ(result.status, 0u);
        EXPECT_EQ(result.name, "Office Laser");
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST(GetDefaultPrinterName, SpoolerWithoutDefaultPrinterIsReported)
{
    PrinterEnvironment printers;
    printers.setDefaultPrinter(std::nullopt);
    VersionOverride version(VER_PLATFORM_WIN32_NT, 5, 1);
    MessageBoxRecorder boxes;
    DefaultName result = QueryDefaultPrinterName();
    // On the spooler path a missing default gives a box as well as a nonzero status.
    EXPECT_NE(result.status, 0u);
    EXPECT_EQ(result.name, std::nullopt);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kNoDefault);
    EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
}

TEST(GetDefaultPrinterName, FailedProbeAlwaysGivesANonzeroStatus)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    printers.setDefaultPrinter("Office Laser");
    VersionOverride version(VER_PLATFORM_WIN32_NT, 5, 0);
    struct Case {
        DWORD error, status;
    };
    // A probe that fails without a code still fails: the caller reads 0 as success.
    const Case cases[] = {{ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED}, {0, ERROR_FILE_NOT_FOUND}};
    for (const Case& c : cases) {
        // GetDefaultPrinterA fails with c.error as its last error; with 0 the status falls back to
        // ERROR_FILE_NOT_FOUND.
        win32_testing::FailingCall failing("GetDefaultPrinterA", c.error, 1);
        MessageBoxRecorder boxes;
        DefaultName result = QueryDefaultPrinterName();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.name, std::nullopt);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kNoDefault);
    }
}

struct ProfileCase {
    const char* name;
    std::optional<std::string> entry;
    DWORD status;
    std::optional<std::string> printer;
};

TEST(GetDefaultPrinterName, ReadsTheDeviceProfileEntryBeforeVersionFive)
{
    // Older NT takes the name from the device profile entry, as the text before the first comma;
    // an empty or missing entry still succeeds, with an empty name.
    const ProfileCase cases[] = {
        {"NameDriverPort", "Office Laser,winspool,Ne00:", 0, "Office Laser"},
        {"NoComma", "Office Laser", 0, "Office Laser"},
        {"LeadingComma", ",winspool,Ne00:", 0, ""},
        {"Empty", "", 0, ""},
        {"Missing", std::nullopt, 0, ""},
        {"Longest", std::string(1023, 'p'), 0, std::string(1023, 'p')},
        {"LongestBeforeComma", std::string(1000, 'p') + "," + std::string(22, 'q'), 0, std::string(1000, 'p')},
        {"TooLong", std::string(1024, 'p'), ERROR_INSUFFICIENT_BUFFER, std::nullopt},
        {"FarTooLong", std::string(5000, 'p') + ",winspool,Ne00:", ERROR_INSUFFICIENT_BUFFER, std::nullopt},
    };
    VersionOverride version(VER_PLATFORM_WIN32_NT, 4, 0);
    for (const ProfileCase& c : cases) {
        DeviceProfileOverride profile(c.entry);
        MessageBoxRecorder boxes;
        DefaultName result = QueryDefaultPrinterName();
        // Longest shows that 1023 characters are read, and TooLong that 1024 are not;
        // LongestBeforeComma is 1000 + 1 + 22 = 1023 characters in all, so it fits and yields its
        // first 1000.
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.name, c.printer) << c.name;
        // This path shows no box, even when the entry is too long.
        EXPECT_TRUE(boxes.boxes().empty()) << c.name;
    }
}

TEST(GetDefaultPrinterName, FailsQuietlyOutsideTheNtFamily)
{
    VersionOverride version(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    // An entry is set so that the quiet failure cannot come from a missing one.
    DeviceProfileOverride profile(std::string("Office Laser,winspool,Ne00:"));
    MessageBoxRecorder boxes;
    DefaultName result = QueryDefaultPrinterName();
    EXPECT_EQ(result.status, (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_EQ(result.name, std::nullopt);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(OpenPrinterDC, TurnsThePageAfterThePictureShape)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");  // letter, 4800 x 6300 printable
    struct Case {
        int width, height, horzres, vertres;
    };
    // Only a picture wider than tall turns the page: 800 x 600 gives 6300 across, while 600 x 800
    // and the square 600 x 600 stay at 4800 across.
    const Case cases[] = {{800, 600, 6300, 4800}, {600, 800, 4800, 6300}, {600, 600, 4800, 6300}};
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        HDC dc = NULL;
        ASSERT_TRUE(OpenPrinterDC("Office Laser", c.width, c.height, dc));
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzres) << c.width << "x" << c.height;
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertres) << c.width << "x" << c.height;
        EXPECT_TRUE(boxes.boxes().empty());
        DeleteDC(dc);
    }
}

TEST(OpenPrinterDC, UnknownPrinterIsReportedWithItsWholeName)
{
    PrinterEnvironment printers;
    // The names include one that looks like an option, a network path and the empty string; each
    // is quoted whole in the box.
    for (const char* name : {"No Such Printer", "-I", "\\\\server\\queue", ""}) {
        MessageBoxRecorder boxes;
        HDC dc = NULL;
        EXPECT_FALSE(OpenPrinterDC(name, 10, 10, dc));
        ASSERT_EQ(boxes.boxes().size(), 1u) << name;
        EXPECT_EQ(boxes.boxes()[0].text, std::string("Failed to open printer: '") + name + "'.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
    }
}

TEST(OpenPrinterDC, EachFailingStepIsReportedAndGivesBackWhatItTook)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    struct Case {
        const char* call;
        int callsBefore;  // calls of the same name that go through first
        const char* text;
    };
    // The cases follow the calls in order: open, size query, allocation, device-mode query,
    // orientation set and context creation. A callsBefore of 1 or 2 lets that many
    // DocumentPropertiesA calls through, so the second or third one fails.
    const Case cases[] = {
        {"OpenPrinterA", 0, "Failed to open printer: 'Office Laser'."},
        {"DocumentPropertiesA", 0, "Unable to determine property structure size on printer: 'Office Laser'."},
        {"HeapAlloc", 0, "Unable to allocate memory for device mode from printer: 'Office Laser'."},
        {"DocumentPropertiesA", 1, "Unable to query printer 'Office Laser' for document properties."},
        {"DocumentPropertiesA", 2, "Unable to set paper orientation on printer: 'Office Laser'."},
        {"CreateDCA", 0, "Failed to create device context for printer: 'Office Laser'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " after " << c.callsBefore);
        // Counted before the failure is armed, so the comparison afterwards shows that each
        // failing step closes what the earlier steps opened.
        win32_testing::KernelObjectCounts before = win32_testing::OpenKernelObjects();
        win32_testing::FailingCall failing(c.call, ERROR_NOT_ENOUGH_MEMORY, 1, c.callsBefore);
        MessageBoxRecorder boxes;
        HDC dc = NULL;
        EXPECT_FALSE(OpenPrinterDC("Office Laser", 800, 600, dc));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
    }
}

TEST(ChooseWithPrintDialog, FailingDefaultQueryReportsBothSteps)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    printers.setDefaultPrinter("Office Laser");
    win32_testing::FailingCall failing("PrintDlgA", 0, 1);
    MessageBoxRecorder boxes;
    HDC dc = NULL;
    // A failed default query does not stop the function. It goes on to lock the device mode, which
    // fails too, so two boxes come in this order.
    EXPECT_FALSE(ChooseWithPrintDialog(800, 600, dc));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Unable to retrieve information about default printer.");
    EXPECT_EQ(boxes.boxes()[1].text, "Failed to lock device mode in memory.");
}

TEST(ChooseWithPrintDialog, WithoutDefaultPrinterReportsBothSteps)
{
    PrinterEnvironment printers;
    printers.setDefaultPrinter(std::nullopt);
    MessageBoxRecorder boxes;
    HDC dc = NULL;
    // With no default printer the same two steps fail, in the same order.
    EXPECT_FALSE(ChooseWithPrintDialog(800, 600, dc));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Unable to retrieve information about default printer.");
    EXPECT_EQ(boxes.boxes()[1].text, "Failed to lock device mode in memory.");
}

TEST(ChooseWithPrintDialog, CancelledDialogGivesNoBoxAndNoBlocks)
{
    // Without a terminal the dialog is cancelled at once.
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    printers.setDefaultPrinter("Office Laser");
    win32_testing::KernelObjectCounts before = win32_testing::OpenKernelObjects();
    MessageBoxRecorder boxes;
    HDC dc = NULL;
    EXPECT_FALSE(ChooseWithPrintDialog(800, 600, dc));
    EXPECT_TRUE(boxes.boxes().empty());
    // A cancel leaves the counted objects as they were.
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
}

TEST(ChooseWithPrintDialog, OpensOnTheDefaultPrinterTurnedAfterThePicture)
{
    PrinterEnvironment printers;
    printers.addRecordingPrinter("Office Laser");
    printers.setDefaultPrinter("Office Laser");
    struct Case {
        int width, height, horzres, vertres;
    };
    const Case cases[] = {{800, 600, 6300, 4800}, {600, 800, 4800, 6300}, {600, 600, 4800, 6300}};
    for (const Case& c : cases) {
        // The user takes the preset printer with Enter.
        win32_print_testing::PrintDialogTerminal terminal(std::string("\n"));
        // Taken after the terminal is set up, so its own objects are not counted.
        win32_testing::KernelObjectCounts before = win32_testing::OpenKernelObjects();
        MessageBoxRecorder boxes;
        HDC dc = NULL;
        ASSERT_TRUE(ChooseWithPrintDialog(c.width, c.height, dc));
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzres) << c.width << "x" << c.height;
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertres) << c.width << "x" << c.height;
        EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
        DeleteDC(dc);
    }
}

}  // namespace
