/*
 * Runs WinMain end to end against an environment whose default printer records its jobs. A command
 * line holds a picture file, an optional printer name, -i for the print dialog and -d to delete
 * the file. The fixture writes an 80 x 60 bitmap. Run sets the command line, calls WinMain, checks
 * that no window or device context is left, and copies the boxes into boxes_ for comparison. Runs
 * that stop before the job answer -1 and keep the file; once the job has been tried, even if it
 * failed, the answer is 0 and -d deletes a writable file.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <winres.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "TempFolder.h"
#include "picture/testing.h"
#include "picture/tests/picture_files.h"
#include "printing/testing.h"
#include "win32/print/testing.h"
#include "win32/testing.h"

namespace {

using printing::SpoolStep;
using win32_testing::CommandLineOverride;
using win32_testing::FailingCall;
using win32_testing::MessageBoxRecorder;

struct Box {
    std::string caption;
    std::string text;
    // Error boxes are the usual case, so only the warning cases name a style.
    UINT style = MB_OK | MB_ICONERROR;
    bool operator==(const Box&) const = default;
};

// googletest calls this to print a Box in a failed comparison.
void PrintTo(const Box& box, std::ostream* os)
{
    *os << box.caption << ": " << box.text << " (style " << box.style << ")";
}

// A window of the test's own: the run's only message pump, the abort
// procedure's during the job, hands it what was posted to it.
const DialogResourceEntry kWatcherDialog(4242, {WS_POPUP, 0, 0, 0, 10, 10, "Watcher", 8, "MS Sans Serif"}, NULL, 0);
std::string g_watchedFile;
// Stays -1 until the watcher runs; then it is 1 if the picture file existed at that moment, 0 if
// not.
int g_fileSeenDuringJob = -1;

INT_PTR CALLBACK WatcherProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER) {
        // Runs only when the posted message is delivered, which here happens inside the job.
        g_fileSeenDuringJob = std::filesystem::exists(g_watchedFile) ? 1 : 0;
        return TRUE;
    }
    return FALSE;
}

const char kError[] = "Pictopress Error";
const char kPictureError[] = "Pictopress Error (Picture class)";

// One run of the program with the given command line, with its boxes and
// result; an "Office Laser" printer is the default.
class WinMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        laser_ = printers_.addRecordingPrinter("Office Laser");
        printers_.setDefaultPrinter("Office Laser");
        // Wide: 80 x 60 turns the letter page to landscape.
        picture_ = folder_.file("wide.bmp", BmpBytes(80, 60));
    }

    int Run(const std::string& arguments)
    {
        // The program name comes first, as on a real command line; WinMain reads the line from the
        // override, not from its NULL argument.
        CommandLineOverride commandLine("Pictopress.exe " + arguments);
        MessageBoxRecorder recorder;
        int windowsBefore = win32_testing::OpenWindows();
        int contextsBefore = win32_print_testing::OpenDeviceContexts();
        int result = WinMain(GetModuleHandleA(NULL), NULL, NULL, SW_SHOWDEFAULT);
        // Every run ends without a window or a device context left.
        EXPECT_EQ(win32_testing::OpenWindows(), windowsBefore);
        EXPECT_EQ(win32_print_testing::OpenDeviceContexts(), contextsBefore);
        boxes_.clear();
        for (const auto& box : recorder.boxes()) {
            // Every box is shown without an owner window.
            EXPECT_EQ(box.owner, nullptr);
            boxes_.push_back({box.caption, box.text, box.style});
        }
        return result;
    }

    bool PictureExists() const { return std::filesystem::exists(picture_); }

    TempFolder folder_;
    printing_testing::PrinterEnvironment printers_;
    std::shared_ptr<printing_testing::RecordingPrinter> laser_;
    std::string picture_;
    std::vector<Box> boxes_;
};

TEST_F(WinMainTest, PrintsOnTheDefaultPrinterAndDeletesTheFile)
{
    EXPECT_EQ(Run(picture_ + " -d"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(PictureExists());

    ASSERT_EQ(laser_->jobs().size(), 1u);
    const printing_testing::RecordedJob& job = laser_->jobs()[0];
    EXPECT_EQ(job.name, "MATLAB Application Document");
    ASSERT_EQ(job.pages.size(), 1u);
    // A wide picture turns the letter page: 6300 x 4800 printable.
    const printing::PageSetup& page = job.pages[0].setup;
    EXPECT_EQ(page.printableWidth, 6300);
    EXPECT_EQ(page.printableHeight, 4800);
    ASSERT_EQ(job.pages[0].drawings.size(), 1u);
    const printing::Drawing& drawing = job.pages[0].drawings[0];
    // 6300 / 80 = 78.75 exactly: 6300 x 4725, centred down the page.
    EXPECT_EQ(drawing.x, 0);
    // The 75 rows left over put 38 above the picture.
    EXPECT_EQ(drawing.y, 38);
    EXPECT_EQ(drawing.width, 6300);
    EXPECT_EQ(drawing.height, 4725);
}

TEST_F(WinMainTest, DeletesTheFileOnlyAfterTheJob)
{
    HWND watcher = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(4242), NULL, WatcherProc, 0);
    ASSERT_NE(watcher, nullptr);
    g_watchedFile = picture_;
    g_fileSeenDuringJob = -1;
    ASSERT_TRUE(PostMessageA(watcher, WM_USER, 0, 0));

    EXPECT_EQ(Run(picture_ + " -d"), 0);
    // 1 shows the file still existed when the job pumped messages; it is gone once the run
    // returns.
    EXPECT_EQ(g_fileSeenDuringJob, 1);
    EXPECT_FALSE(PictureExists());
    EXPECT_EQ(laser_->jobs().size(), 1u);
    DestroyWindow(watcher);
}

TEST_F(WinMainTest, KeepsTheFileWithoutDeleteAndPrintsTallPicturesPortrait)
{
    std::string tall = folder_.file("tall.bmp", BmpBytes(60, 80));
    std::string square = folder_.file("square.bmp", BmpBytes(50, 50));
    for (const std::string& file : {tall, square}) {
        // The second, quoted argument names the printer, and without -d the file stays; tall and
        // square pictures both print portrait.
        EXPECT_EQ(Run("\"" + file + "\" \"Office Laser\""), 0);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    ASSERT_EQ(laser_->jobs().size(), 2u);
    for (const printing_testing::RecordedJob& job : laser_->jobs()) {
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_EQ(job.pages[0].setup.printableWidth, 4800);
        EXPECT_EQ(job.pages[0].setup.printableHeight, 6300);
    }
}

struct StopCase {
    const char* name;
    std::string arguments;
    std::vector<Box> boxes;
};

TEST_F(WinMainTest, RunsThatStopBeforeTheJobExitWithMinusOneAndKeepTheFile)
{
    std::string text = folder_.file("notes.bmp", "not a picture at all\n");
    std::string missing = folder_.path() + "/missing.bmp";
    // Each case stops before any job: a missing file, text that is not a picture, a printer that
    // cannot be opened, or a cancelled dialog. The missing file's box carries the system's text
    // for the error. A picture that will not load gives two boxes, the picture class's first. Only
    // lower-case -i asks for the dialog; -I is taken as a printer name.
    const StopCase cases[] = {
        {"MissingFile", missing + " -d",
         {{kError, "Could not access file: '" + missing + "': No such file or directory"}}},
        {"PictureNotLoaded", text + " -d",
         {{kPictureError, "Failed to load picture from stream. File: '" + text + "'."},
          {kError, "Failed to load image from file: '" + text + "'."}}},
        {"UnknownPrinter", picture_ + " \"Back Office\" -d", {{kError, "Failed to open printer: 'Back Office'."}}},
        {"UpperCaseIIsAPrinterName", picture_ + " -I -d", {{kError, "Failed to open printer: '-I'."}}},
        // Without a terminal the print dialog is cancelled: no box.
        {"PrintDialogCancelled", picture_ + " -i -d", {}},
    };
    for (const StopCase& c : cases) {
        EXPECT_EQ(Run(c.arguments), -1) << c.name;
        EXPECT_EQ(boxes_, c.boxes) << c.name;
    }
    EXPECT_TRUE(PictureExists());
    EXPECT_TRUE(std::filesystem::exists(text));
    EXPECT_TRUE(laser_->jobs().empty());
}

// The bytes cut after `keep` of them; a negative count keeps all but that many.
std::string Cut(const std::string& bytes, long keep)
{
    // A negative keep counts from the end: Cut of 100 bytes with -2 keeps the first 98.
    return bytes.substr(0, keep >= 0 ? (size_t)keep : bytes.size() - (size_t)-keep);
}

TEST_F(WinMainTest, CutOrUnreadablePicturesStopBeforeThePrinterAndKeepTheFile)
{
    const std::string baseline = picture_files::Jpeg(240, 160, false);
    const std::string progressive = picture_files::Jpeg(240, 160, true);
    // scan is where the first two-byte scan marker starts, and secondScan is where the next one
    // starts in the progressive file.
    const size_t scan = baseline.find("\xFF\xDA");
    const size_t secondScan = progressive.find("\xFF\xDA", progressive.find("\xFF\xDA") + 2);
    const std::string gif = picture_files::Gif(40, 30);
    const std::string bmp = BmpBytes(40, 30);
    const std::string icon = picture_files::Icon(32, 32);
    const struct {
        const char* name;
        std::string bytes;
    } cuts[] = {
        {"BaselineJpegInItsScanHeader", Cut(baseline, (long)scan + 6)},
        {"BaselineJpegEarlyInItsScan", Cut(baseline, (long)scan + 40)},
        {"BaselineJpegHalfway", Cut(baseline, (long)baseline.size() / 2)},
        {"BaselineJpegWithoutItsEndMarker", Cut(baseline, -2)},
        {"ProgressiveJpegBetweenScans", Cut(progressive, (long)secondScan)},
        {"ProgressiveJpegHalfway", Cut(progressive, (long)progressive.size() / 2)},
        {"ProgressiveJpegWithoutItsEndMarker", Cut(progressive, -2)},
        {"GifInItsColourTable", Cut(gif, 16)},
        {"GifHalfway", Cut(gif, (long)gif.size() / 2)},
        {"GifWithoutItsLastCodes", Cut(gif, -3)},
        {"BitmapInItsHeader", Cut(bmp, 30)},
        {"BitmapHalfway", Cut(bmp, (long)bmp.size() / 2)},
        {"BitmapWithoutItsLastByte", Cut(bmp, -1)},
        {"IconInItsDirectory", Cut(icon, 12)},
        {"IconHalfway", Cut(icon, (long)icon.size() / 2)},
        {"IconWithoutItsMask", Cut(icon, -128)},
    };
    for (const auto& c : cuts) {
        std::string file = folder_.file(std::string(c.name) + ".pic", c.bytes);
        EXPECT_EQ(Run(file + " -d"), -1) << c.name;
        // Every cut, whatever its format, fails in the stream load and gives the same two boxes;
        // the file is kept.
        EXPECT_EQ(boxes_, (std::vector<Box>{{kPictureError, "Failed to load picture from stream. File: '" + file + "'."},
                                            {kError, "Failed to load image from file: '" + file + "'."}}))
            << c.name;
        EXPECT_TRUE(std::filesystem::exists(file)) << c.name;
    }

    // A pipe with no writer, and a folder: neither is waited on, neither has a size.
    std::string pipe = folder_.path() + "/picture.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string folder = folder_.path() + "/picture.bmp";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    alarm(20);  // a run that waits for a writer ends the test instead of hanging it
    for (const std::string& file : {pipe, folder}) {
        EXPECT_EQ(Run(file + " -d"), -1) << file;
        // A pipe or a folder fails earlier, at reading, with its own first box.
        EXPECT_EQ(boxes_, (std::vector<Box>{{kPictureError, "Could not read image file: '" + file + "'."},
                                            {kError, "Failed to load image from file: '" + file + "'."}}));
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
    // Cancels the pending alarm, so it cannot fire in a later test.
    alarm(0);
    EXPECT_TRUE(laser_->jobs().empty());
}

TEST_F(WinMainTest, PictureTooNarrowOrTooLowForThePageIsNotPrinted)
{
    // On the letter page 4800 x 6300 pixels (turned for the wide one), one pixel across
    // 10000 scales to less than one device pixel.
    std::string narrow = folder_.file("narrow.bmp", BmpBytes(1, 10000));
    std::string low = folder_.file("low.bmp", BmpBytes(10000, 1));
    // The size refusals are warnings, unlike the error boxes elsewhere.
    const UINT warning = MB_OK | MB_ICONWARNING;
    EXPECT_EQ(Run(narrow + " -d"), -1);
    EXPECT_EQ(boxes_,
              (std::vector<Box>{{kError, "Image is too narrow to show on the page: '" + narrow + "'.", warning}}));
    EXPECT_EQ(Run(low + " -d"), -1);
    EXPECT_EQ(boxes_, (std::vector<Box>{{kError, "Image is too low to show on the page: '" + low + "'.", warning}}));
    EXPECT_TRUE(std::filesystem::exists(narrow));
    EXPECT_TRUE(std::filesystem::exists(low));
    EXPECT_TRUE(laser_->jobs().empty());
    // Both refusals release every picture they loaded.
    EXPECT_EQ(picture_testing::LivePictures(), 0);
}

struct PictureFault {
    const char* name;
    const char* failingCall;         // a call of the picture loader that answers E_FAIL, or S_OK
    HRESULT result;
    std::optional<SIZE> himetricSize;  // what the picture reports instead of its own size
    std::vector<Box> boxes;
};

TEST_F(WinMainTest, PicturesThatCannotBeMadeOrPlacedStopBeforeThePrinter)
{
    const std::string notLoaded = "Failed to load image from file: '" + picture_ + "'.";
    const std::string zeroSize = "Image has zero width or height: '" + picture_ + "'.";
    // The first three cases fail while making the picture and give two boxes; the rest make a
    // picture with no usable size and give only the zero-size box.
    const PictureFault cases[] = {
        {"StreamFails", "CreateStreamOnHGlobal", E_OUTOFMEMORY, std::nullopt,
         {{kPictureError, "Internal error: CreateStreamOnHGlobal() failed."}, {kError, notLoaded}}},
        {"NullStream", "CreateStreamOnHGlobal", S_OK, std::nullopt,
         {{kPictureError, "Internal error: CreateStreamOnHGlobal() created a NULL stream."}, {kError, notLoaded}}},
        {"NoPictureFromLoader", "OleLoadPicture", S_OK, std::nullopt,
         {{kPictureError, "Failed to load picture from stream. File: '" + picture_ + "'."}, {kError, notLoaded}}},
        // 13 HIMETRIC is 0 screen pixels, 2000 is 76.
        {"ZeroWidth", nullptr, S_OK, SIZE{13, 2000}, {{kError, zeroSize}}},
        {"ZeroHeight", nullptr, S_OK, SIZE{2000, 13}, {{kError, zeroSize}}},
        {"NoSize", nullptr, S_OK, SIZE{0, 0}, {{kError, zeroSize}}},
        // A size query that fails counts as 0, without a box of its own.
        {"WidthQueryFails", "IPicture::get_Width", E_FAIL, std::nullopt, {{kError, zeroSize}}},
        {"HeightQueryFails", "IPicture::get_Height", E_FAIL, std::nullopt, {{kError, zeroSize}}},
    };
    for (const PictureFault& c : cases) {
        // The guards live until the end of each iteration, so each case's fault lasts for its own
        // run only.
        std::unique_ptr<picture_testing::FailingCall> failing;
        if (c.failingCall != nullptr)
            failing = std::make_unique<picture_testing::FailingCall>(c.failingCall, c.result);
        std::unique_ptr<picture_testing::HimetricSizeOverride> size;
        if (c.himetricSize)
            size = std::make_unique<picture_testing::HimetricSizeOverride>(c.himetricSize->cx, c.himetricSize->cy);
        EXPECT_EQ(Run(picture_ + " -d"), -1) << c.name;
        EXPECT_EQ(boxes_, c.boxes) << c.name;
        EXPECT_TRUE(PictureExists()) << c.name;
    }
    EXPECT_TRUE(laser_->jobs().empty());
    // No picture object is left alive after any of these stops.
    EXPECT_EQ(picture_testing::LivePictures(), 0);
}

TEST_F(WinMainTest, PictureOfOneScreenPixelIsPrinted)
{
    // 14 HIMETRIC, one more than the zero-width case, makes a picture of one screen pixel each
    // way.
    picture_testing::HimetricSizeOverride size(14, 14);
    EXPECT_EQ(Run(picture_ + " -d"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(PictureExists());
    ASSERT_EQ(laser_->jobs().size(), 1u);
    ASSERT_EQ(laser_->jobs()[0].pages.size(), 1u);
    // Square: portrait, and the one pixel fills the page's width.
    ASSERT_EQ(laser_->jobs()[0].pages[0].drawings.size(), 1u);
    const printing::Drawing& drawing = laser_->jobs()[0].pages[0].drawings[0];
    EXPECT_EQ(drawing.width, 4800);
    EXPECT_EQ(drawing.height, 4800);
}

TEST_F(WinMainTest, PictureThatCannotBeDrawnEndsTheJobWithZeroAndDeletesTheFile)
{
    picture_testing::FailingCall failing("IPicture::Render", E_FAIL);
    // The job is tried, so the answer is 0 and the file is deleted, yet no job is recorded.
    EXPECT_EQ(Run(picture_ + " -d"), 0);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption, kPictureError);
    EXPECT_EQ(boxes_[0].text.rfind("IPicture::Render failed with error ", 0), 0u) << boxes_[0].text;
    EXPECT_EQ(boxes_[1], (Box{kError, "Failed to place image into printer device context."}));
    EXPECT_FALSE(PictureExists());
    EXPECT_TRUE(laser_->jobs().empty());
}

TEST_F(WinMainTest, PrintDialogChoiceIsPrintedAndTheFileDeleted)
{
    // The user takes the preset printer, the default one, with Enter.
    win32_print_testing::PrintDialogTerminal terminal(std::string("\n"));
    EXPECT_EQ(Run(picture_ + " -i -d"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(PictureExists());
    ASSERT_EQ(laser_->jobs().size(), 1u);
    ASSERT_EQ(laser_->jobs()[0].pages.size(), 1u);
    // The printer chosen in the dialog gets a page turned after the picture, just as a named
    // printer does.
    EXPECT_EQ(laser_->jobs()[0].pages[0].setup.printableWidth, 6300);  // landscape
}

TEST_F(WinMainTest, DefaultPrinterThatFailsIsNamedWhole)
{
    FailingCall failing("OpenPrinterA", ERROR_ACCESS_DENIED);
    // With no printer argument the default printer is used, and its failure names it in full.
    EXPECT_EQ(Run(picture_), -1);
    EXPECT_EQ(boxes_, (std::vector<Box>{{kError, "Failed to open printer: 'Office Laser'."}}));
}

TEST_F(WinMainTest, EmptyCommandLineExitsWithMinusOne)
{
    // Called directly rather than through Run, with no program name on the line.
    CommandLineOverride commandLine("");
    MessageBoxRecorder recorder;
    EXPECT_EQ(WinMain(GetModuleHandleA(NULL), NULL, NULL, SW_SHOWDEFAULT), -1);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Failed to retrieve application command line.");
}

TEST_F(WinMainTest, NoDefaultPrinterExitsWithMinusOne)
{
    printers_.setDefaultPrinter(std::nullopt);
    EXPECT_EQ(Run(picture_ + " -d"), -1);
    EXPECT_EQ(boxes_, (std::vector<Box>{{kError, "Attempt to use default printer, but there is no default printer!"}}));
    EXPECT_TRUE(PictureExists());
}

TEST_F(WinMainTest, CancelDialogThatCannotBeMadeStopsBeforeTheJob)
{
    FailingCall failing("CreateDialogParamA", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Run(picture_ + " -d"), -1);
    // The cancel dialog is made before the job starts, so its failure keeps the file.
    EXPECT_EQ(boxes_, (std::vector<Box>{{kError, "Unable to create Cancel dialog."}}));
    EXPECT_TRUE(PictureExists());
    EXPECT_TRUE(laser_->jobs().empty());
}

TEST_F(WinMainTest, PrinterThatCannotStretchBitmapsIsRefused)
{
    // The printer reports that it cannot stretch bitmaps, and the run refuses it before any job.
    laser_->setStretchesBitmaps(false);
    EXPECT_EQ(Run(picture_ + " -d"), -1);
    EXPECT_EQ(boxes_, (std::vector<Box>{{kError, "Printer does not support StretchDIBits."}}));
    EXPECT_TRUE(PictureExists());
    EXPECT_TRUE(laser_->jobs().empty());
}

TEST_F(WinMainTest, FailedJobStillEndsWithZeroAndDeletesTheFile)
{
    struct Case {
        SpoolStep step;
        std::string box;
    };
    const Case cases[] = {
        {SpoolStep::StartDoc, "StartDoc failed with error 112: "},
        {SpoolStep::StartPage, "StartPage failed with error 112: "},
        {SpoolStep::EndPage, "Failed to end current page properly."},
        {SpoolStep::EndDoc, "Failed to end current job properly."},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since the previous run deleted it.
        std::string file = folder_.file("job.bmp", BmpBytes(20, 10));
        laser_->failAt(c.step, ERROR_DISK_FULL);
        // A failing spooling step still counts as a tried job: 0, one box, and the file deleted.
        EXPECT_EQ(Run(file + " -d"), 0) << c.box;
        ASSERT_EQ(boxes_.size(), 1u) << c.box;
        EXPECT_EQ(boxes_[0].caption, kError);
        EXPECT_EQ(boxes_[0].text.rfind(c.box, 0), 0u) << boxes_[0].text;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.box;
        laser_->failAt(c.step, 0);
    }
    EXPECT_TRUE(laser_->jobs().empty());
}

TEST_F(WinMainTest, ReadOnlyFileStaysWithoutAReport)
{
    // Only the owner may read the file; the run prints it, leaves it in place and shows no box
    // about the delete.
    std::filesystem::permissions(picture_, std::filesystem::perms::owner_read);
    EXPECT_EQ(Run(picture_ + " -d"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(PictureExists());
    EXPECT_EQ(laser_->jobs().size(), 1u);
}

TEST_F(WinMainTest, WrongShapeOfCommandLineShowsUsageAndExitsWithMinusOne)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CommandLineOverride commandLine("Pictopress.exe " + picture_ + " -d Office");
            WinMain(GetModuleHandleA(NULL), NULL, NULL, SW_SHOWDEFAULT);
        },
        testing::ExitedWithCode(255), "Pictopress Usage: Usage: Pictopress.exe file.bmp");
    // The usage stop comes before the file is touched.
    EXPECT_TRUE(PictureExists());
}

}  // namespace
