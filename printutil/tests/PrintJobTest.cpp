/*
 * Tests RunPrintJob, which spools a loaded Picture to a printer device context as a one-page job,
 * against a recording printer from the printing test environment. AddPrinter registers a printer
 * with an exact printable area and opens a WINSPOOL context on it into dc_. LoadPicture writes a
 * bitmap into the TempFolder and loads it. A test calls both before RunPrintJob, then checks the
 * recorded job, its pages and drawings, and the boxes a MessageBoxRecorder caught.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>
#include <string>

#include "BmpFile.h"
#include "CancelDialog.h"
#include "Picture.h"
#include "PrintJob.h"
#include "TempFolder.h"
#include "resource.h"
#include "printing/testing.h"
#include "win32/print/testing.h"
#include "win32/testing.h"

namespace {

using printing::SpoolStep;
using win32_testing::MessageBoxRecorder;

// A printer whose printable area is exactly width x height device pixels.
printing::PageSetup Page(int width, int height)
{
    printing::PageSetup setup;
    setup.pageWidth = setup.printableWidth = width;
    setup.pageHeight = setup.printableHeight = height;
    return setup;
}

class RunPrintJobTest : public testing::Test {
protected:
    std::shared_ptr<printing_testing::RecordingPrinter> AddPrinter(int width, int height)
    {
        auto printer = printers_.addRecordingPrinter("Recorder", Page(width, height));
        // The context is opened by the name the printer was registered under, and TearDown deletes
        // it.
        dc_ = CreateDCA("WINSPOOL", "Recorder", NULL, NULL);
        EXPECT_NE(dc_, nullptr);
        return printer;
    }
    void LoadPicture(int width, int height)
    {
        // Load answers 1 on success; the file is a fresh bitmap of the given size.
        ASSERT_EQ(picture_.Load(folder_.file("p.bmp", BmpBytes(width, height))), 1);
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the picture is released before
        // folder_ removes its file.
        picture_.Release();
        if (dc_ != NULL)
            DeleteDC(dc_);
    }

    TempFolder folder_;
    printing_testing::PrinterEnvironment printers_;
    Picture picture_;
    HDC dc_ = NULL;
};

TEST_F(RunPrintJobTest, PrintsOnePageWithThePictureScaledAndCentred)
{
    auto printer = AddPrinter(6360, 4800);
    LoadPicture(800, 600);
    MessageBoxRecorder boxes;
    EXPECT_TRUE(RunPrintJob(dc_, picture_));
    EXPECT_TRUE(boxes.boxes().empty());

    ASSERT_EQ(printer->jobs().size(), 1u);
    const printing_testing::RecordedJob& job = printer->jobs()[0];
    EXPECT_EQ(job.name, "MATLAB Application Document");
    ASSERT_EQ(job.pages.size(), 1u);
    ASSERT_EQ(job.pages[0].drawings.size(), 1u);
    const printing::Drawing& drawing = job.pages[0].drawings[0];
    // 6360 / 800 = 7.95, and 600 x 7.95 = 4770 fits under 4800, so the width bounds the scale; the
    // drawing is 6359 x 4769, and the 1 and 31 pixels left over give offsets 1 and 16.
    EXPECT_EQ(drawing.x, 1);
    EXPECT_EQ(drawing.y, 16);
    EXPECT_EQ(drawing.width, 6359);
    EXPECT_EQ(drawing.height, 4769);
}

TEST_F(RunPrintJobTest, StartDocAnsweringZeroStillPrints)
{
    auto printer = AddPrinter(4800, 6400);
    LoadPicture(60, 80);
    // While this lives StartDoc answers 0; the run does not take that as a failure, so the job is
    // still recorded with its page and no box is shown.
    win32_print_testing::StartDocAnswersZero zero;
    MessageBoxRecorder boxes;
    EXPECT_TRUE(RunPrintJob(dc_, picture_));
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(printer->jobs().size(), 1u);
    EXPECT_EQ(printer->jobs()[0].pages.size(), 1u);
}

TEST_F(RunPrintJobTest, TallPictureIsRefittedToThePageHeight)
{
    auto printer = AddPrinter(4800, 6360);
    LoadPicture(600, 800);
    EXPECT_TRUE(RunPrintJob(dc_, picture_));
    ASSERT_EQ(printer->jobs().size(), 1u);
    ASSERT_EQ(printer->jobs()[0].pages.size(), 1u);
    const printing::Drawing& drawing = printer->jobs()[0].pages[0].drawings.at(0);
    // The same fit turned: the height bounds the scale, and the 1 and 31 spare pixels give offsets
    // 16 and 1.
    EXPECT_EQ(drawing.x, 16);
    EXPECT_EQ(drawing.y, 1);
    EXPECT_EQ(drawing.width, 4769);
    EXPECT_EQ(drawing.height, 6359);
}

struct StepFailure {
    SpoolStep step;
    std::string box;
};

TEST_F(RunPrintJobTest, EachFailingSpoolingStepIsReportedAndEndsTheJob)
{
    auto printer = AddPrinter(4800, 6400);
    LoadPicture(60, 80);
    const StepFailure cases[] = {
        {SpoolStep::StartDoc, "StartDoc failed with error 112: "},
        {SpoolStep::StartPage, "StartPage failed with error 112: "},
        {SpoolStep::EndPage, "Failed to end current page properly."},
        {SpoolStep::EndDoc, "Failed to end current job properly."},
    };
    for (const StepFailure& c : cases) {
        // The run deletes the device context after a failed job; so does each case.
        HDC dc = CreateDCA("WINSPOOL", "Recorder", NULL, NULL);
        // The StartDoc and StartPage texts quote the code given here; EndPage and EndDoc show
        // fixed texts.
        printer->failAt(c.step, ERROR_DISK_FULL);
        MessageBoxRecorder boxes;
        EXPECT_FALSE(RunPrintJob(dc, picture_)) << c.box;
        DeleteDC(dc);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.box;
        // Reports of a failed call carry the system's text after the code.
        EXPECT_EQ(boxes.boxes()[0].text.rfind(c.box, 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
        // A code of 0 clears the failure, so the next case fails only at its own step.
        printer->failAt(c.step, 0);
    }
    EXPECT_TRUE(printer->jobs().empty());

    // The printer still takes the next job.
    EXPECT_TRUE(RunPrintJob(dc_, picture_));
    EXPECT_EQ(printer->jobs().size(), 1u);
}

TEST_F(RunPrintJobTest, CtrlCDuringTheJobCancelsItAtTheNextSpoolingCall)
{
    auto printer = AddPrinter(4800, 6400);
    LoadPicture(60, 80);
    // As the run prepares the job: flag, file name, abort procedure, dialog.
    g_continuePrinting = 1;
    g_printFileName = "p.bmp";
    SetAbortProc(dc_, AbortProc);
    g_cancelDialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_CANCEL), NULL, CancelDlgProc, 0);
    ASSERT_NE(g_cancelDialog, nullptr);

    // The interrupt waits in the queue until the abort procedure first pumps
    // it, right after it has made Cancel usable.
    ASSERT_EQ(raise(SIGINT), 0);
    MessageBoxRecorder boxes;
    EXPECT_FALSE(RunPrintJob(dc_, picture_));
    EXPECT_EQ(g_continuePrinting, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The interrupt is acted on before StartPage: that call is refused, its box is the only one,
    // and no job is kept.
    EXPECT_EQ(boxes.boxes()[0].text.rfind("StartPage failed with error 63: ", 0), 0u) << boxes.boxes()[0].text;
    EXPECT_TRUE(printer->jobs().empty());

    // The dialog and globals were set by the test, so the test destroys the dialog and resets the
    // handle itself.
    DestroyWindow(g_cancelDialog);
    g_cancelDialog = NULL;
}

}  // namespace
