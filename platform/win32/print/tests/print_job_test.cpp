/*
 * Tests the spooling path on a printer DC: CreateDCA, then StartDocA, StartPage, drawing, EndPage
 * and EndDoc. For a recording printer the tests check the pages, drawings and PDF it receives; for
 * the built-in "PDF" printer, the file it writes into the folder named by PDF_PRINTER_DIR. SetUp
 * makes a fresh temporary folder for each test, so filesWritten shows whether a job left a file
 * behind. The two abort procedures share globals with the tests: countingAbortProc records its
 * calls and says stop from a chosen call on, while cancellingAbortProc acts from inside EndPage's
 * write-out.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pdf_reader.h"
#include "printing/testing.h"

namespace fs = std::filesystem;

namespace {

// A 32-bit top-down bitmap of width x height in one colour.
struct Bitmap {
    BITMAPINFO info{};
    std::vector<DWORD> pixels;
    // The negative biHeight makes the bitmap top-down. The size_t product keeps width times height
    // from overflowing int.
    Bitmap(int width, int height, DWORD color) : pixels(static_cast<std::size_t>(width) * height, color) {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
    }
};

DOCINFOA docInfo(const char* name) {
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    return di;
}

// Each code passed to countingAbortProc, in call order.
std::vector<int> abortCalls;
int abortAnswerFrom = 1000;  // the call (counted from 0) from which the procedure says stop

BOOL CALLBACK countingAbortProc(HDC, int code) {
    abortCalls.push_back(code);
    // Goes on while the count after this call is at most abortAnswerFrom. With 1, the first call
    // (count 1) goes on and the second (count 2) says stop; with 0, the first call already stops.
    return static_cast<int>(abortCalls.size()) <= abortAnswerFrom;
}

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/printjob-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("PDF_PRINTER_DIR", dir_.c_str(), 1);
        printer_ = env_.addRecordingPrinter("Office Laser");
        abortCalls.clear();
        // At 1000 no test reaches the stop unless it lowers the value.
        abortAnswerFrom = 1000;
    }
    void TearDown() override {
        ::unsetenv("PDF_PRINTER_DIR");
        fs::remove_all(dir_);
    }
    std::size_t filesWritten() const {
        // Counts the folder's entries, files and folders alike.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    printing_testing::PrinterEnvironment env_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
    fs::path dir_;
};

TEST_F(PrintJobTest, OnePageJobReachesThePrinterWithTheImageAtItsRectangle) {
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const DOCINFOA di = docInfo("MATLAB Application Document");
    Bitmap red(40, 30, 0x00FF0000);
    EXPECT_GT(StartDocA(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    RECT r;
    // A 4000 by 3000 rectangle at (1,16). StretchDIBits then reports the 30 source lines it drew.
    ASSERT_TRUE(SetRect(&r, 1, 16, 4001, 3016));
    EXPECT_EQ(StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 40, 30,
                            red.pixels.data(), &red.info, DIB_RGB_COLORS, SRCCOPY),
              30);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    ASSERT_EQ(printer_->jobs().size(), 1u);
    const auto& job = printer_->jobs()[0];
    EXPECT_EQ(job.name, "MATLAB Application Document");
    ASSERT_EQ(job.pages.size(), 1u);
    ASSERT_EQ(job.pages[0].drawings.size(), 1u);
    const auto& d = job.pages[0].drawings[0];
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 16);
    EXPECT_EQ(d.width, 4000);
    EXPECT_EQ(d.height, 3000);

    const auto pages = pdf_reader::readPdf(job.pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPoints, 612, 0.01);   // 5100 pixels at 600 dpi
    EXPECT_NEAR(pages[0].heightPoints, 792, 0.01);  // 6600
    ASSERT_EQ(pages[0].images.size(), 1u);
    // Page positions include the 150-pixel margin, and 0.12 converts 600-dpi pixels to points
    // (72/600). So (150+1)*0.12 gives 18.12 points.
    EXPECT_NEAR(pages[0].images[0].left, (150 + 1) * 0.12, 0.01);
    EXPECT_NEAR(pages[0].images[0].top, (150 + 16) * 0.12, 0.01);
    EXPECT_EQ(pages[0].images[0].pixelWidth, 40);
    // The image is 4000*0.12 = 480 points wide and 3000*0.12 = 360 high from about 19.9 points
    // down. (100,100) lies inside it; 400 points down lies below its bottom at about 380.
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 100, 100), 0xFF0000u);
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 100, 400), 0xFFFFFFu);
    // The recording printer keeps its job in memory, so the PDF folder stays empty.
    EXPECT_EQ(filesWritten(), 0u);
}

TEST_F(PrintJobTest, BuiltInPdfPrinterWritesTheJobAsAFile) {
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    const DOCINFOA di = docInfo("Picture");
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // The PDF printer names its file after the document name.
    const auto pages = pdf_reader::readPdf(pdf_reader::readFile((dir_ / "Picture.pdf").string()));
    ASSERT_EQ(pages.size(), 1u);
    // 4961 by 7016 pixels at 0.12 points each is about 595 by 842 points, the A4 size.
    EXPECT_NEAR(pages[0].widthPoints, 4961 * 0.12, 0.01);
    EXPECT_NEAR(pages[0].heightPoints, 7016 * 0.12, 0.01);
}

TEST_F(PrintJobTest, AbortProcedureReturningZeroFailsTheSpoolingCallAndDiscardsTheJob) {
    struct Case {
        const char* stopsAt;
        int answerFrom;  // abort procedure calls answered 1 before it says stop
    };
    // StartPage, EndPage and EndDoc each call the abort procedure once. answerFrom TRUE answers
    // let that many calls pass before the next one says stop.
    const Case cases[] = {{"StartPage", 0}, {"EndPage", 1}, {"EndDoc", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopsAt);
        for (const char* name : {"Office Laser", "PDF"}) {
            abortCalls.clear();
            abortAnswerFrom = c.answerFrom;
            HDC dc = CreateDCA("WINSPOOL", name, nullptr, nullptr);
            EXPECT_GT(SetAbortProc(dc, countingAbortProc), 0);
            const DOCINFOA di = docInfo("Cancelled");
            ASSERT_GT(StartDocA(dc, &di), 0);
            int result = StartPage(dc);
            if (result > 0) result = EndPage(dc);
            if (result > 0) result = EndDoc(dc);
            EXPECT_EQ(result, SP_ERROR);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
            // answerFrom TRUE answers plus the one that said stop.
            EXPECT_EQ(abortCalls.size(), static_cast<std::size_t>(c.answerFrom + 1));
            // The job is gone: the calls after it fail too, and nothing is printed.
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
            // Once the job is gone, EndDoc no longer calls the abort procedure.
            EXPECT_EQ(abortCalls.size(), static_cast<std::size_t>(c.answerFrom + 1));
            DeleteDC(dc);
        }
        EXPECT_TRUE(printer_->jobs().empty());
        EXPECT_EQ(filesWritten(), 0u);
    }
    // abortCalls is cleared per run, so this holds the last run, the EndDoc case on "PDF": three
    // calls, each given code 0.
    EXPECT_EQ(abortCalls, std::vector<int>({0, 0, 0}));
}

TEST_F(PrintJobTest, PrinterRefusingAStepFailsThatCallWithItsError) {
    // failAt makes the recording printer refuse one step with the given error; an error of 0 lifts
    // the refusal, as done below.
    printer_->failAt(printing::SpoolStep::StartDoc, ERROR_NOT_READY);
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
    const DOCINFOA di = docInfo("Doc");
    EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    printer_->failAt(printing::SpoolStep::StartDoc, 0);
    printer_->failAt(printing::SpoolStep::StartPage, ERROR_DISK_FULL);
    // The refused StartDocA left no job open, so a new one can start.
    EXPECT_GT(StartDocA(dc, &di), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    DeleteDC(dc);  // the open job goes with its context
    EXPECT_TRUE(printer_->jobs().empty());
}

TEST_F(PrintJobTest, CallsOutOfOrderOrOnTheScreenFail) {
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
    Bitmap px(1, 1, 0);
    // Before StartDocA there is no page: StartPage fails and drawing reports 0 lines.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, px.pixels.data(), &px.info, DIB_RGB_COLORS, SRCCOPY), 0);
    const DOCINFOA di = docInfo("Doc");
    EXPECT_GT(StartDocA(dc, &di), 0);
    // EndPage inside a document but without StartPage fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // AbortDoc ends the document, so the EndDoc after it has nothing to end.
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_TRUE(printer_->jobs().empty());

    HDC screen = GetDC(nullptr);
    // The screen DC from GetDC(nullptr) is not a printer DC and cannot start a document.
    EXPECT_EQ(StartDocA(screen, &di), SP_ERROR);
    ReleaseDC(nullptr, screen);
}

TEST_F(PrintJobTest, BottomUp24BitBitmapIsDrawnUpright) {
    // 2 x 32 pixels, stored bottom row first: 16 rows of blue, then 16 of red on top. Rows of
    // 24-bit pixels are padded to four bytes.
    std::vector<BYTE> bits;
    for (int row = 0; row < 32; ++row) {
        // Each pixel is blue, green, red; two pixels take 6 bytes and two zero bytes pad the row
        // to 8. Rows 0 to 15 come first and are the bottom of a bottom-up bitmap, so they are
        // blue.
        const BYTE b = row < 16 ? 0xFF : 0, r = row < 16 ? 0 : 0xFF;
        for (BYTE byte : {b, BYTE(0), r, b, BYTE(0), r, BYTE(0), BYTE(0)}) bits.push_back(byte);
    }
    BITMAPINFO info{};
    // A positive biHeight of 32 marks the bitmap bottom-up.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 32, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
    const DOCINFOA di = docInfo("Doc");
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 1200, 1200, 0, 0, 2, 32, bits.data(), &info, DIB_RGB_COLORS,
                            SRCCOPY),
              32);
    // EndDoc without a preceding EndPage still delivers the open page in the job.
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_EQ(printer_->jobs().size(), 1u);
    const std::string& pdf = printer_->jobs()[0].pdf;
    // The image covers 18..162 points each way; its upper half is red.
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 90, 40), 0xFF0000u);
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 90, 140), 0x0000FFu);
}

// What the abort procedure does once it is called while EndPage writes the page out.
enum class InWriteOut { SayStop, DeleteTheContext, AbortTheDocument };
// Chosen per case before EndPage runs.
InWriteOut inWriteOut;
bool inEndPage = false;
int endPageCalls = 0;
std::chrono::steady_clock::time_point cancelledAt;

BOOL CALLBACK cancellingAbortProc(HDC dc, int) {
    // Calls outside EndPage, and the first call inside it, go on. endPageCalls counts only while
    // inEndPage is set.
    if (!inEndPage || ++endPageCalls == 1) return TRUE;  // the first is EndPage's own
    // The second call comes from the write-out. It stamps the time the cancel began, from which
    // the test measures how long EndPage takes to return.
    if (endPageCalls == 2) {
        cancelledAt = std::chrono::steady_clock::now();
        if (inWriteOut == InWriteOut::DeleteTheContext) DeleteDC(dc);
        if (inWriteOut == InWriteOut::AbortTheDocument) AbortDoc(dc);
        // The page cannot be ended again from here while it is being written.
        EXPECT_EQ(EndPage(dc), SP_ERROR);
    }
    // SayStop returns FALSE. The other two return TRUE and rely on the deleted context or the
    // aborted document to end the write-out.
    return inWriteOut != InWriteOut::SayStop;
}

TEST_F(PrintJobTest, CancelWhileALongPageIsWrittenOutEndsTheJobWithinHalfASecond) {
    // 48 MB of noisy pixels, which take seconds to compress into the PDF.
    Bitmap noise(4000, 3000, 0);
    std::uint32_t x = 1;
    // The recurrence gives neighbouring pixels unrelated values, so the page resists compression.
    for (DWORD& p : noise.pixels) p = x = x * 1103515245 + 12345;
    const struct {
        const char* what;
        InWriteOut action;
    } cases[] = {{"says stop", InWriteOut::SayStop},
                 {"deletes the device context", InWriteOut::DeleteTheContext},
                 {"aborts the document", InWriteOut::AbortTheDocument}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inWriteOut = c.action;
        endPageCalls = 0;
        HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        SetAbortProc(dc, cancellingAbortProc);
        const DOCINFOA di = docInfo("Long page");
        ASSERT_GT(StartDocA(dc, &di), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_EQ(StretchDIBits(dc, 0, 0, 4000, 3000, 0, 0, 4000, 3000, noise.pixels.data(),
                                &noise.info, DIB_RGB_COLORS, SRCCOPY),
                  3000);
        // Set only around EndPage, so the abort procedure's calls from StartPage are not counted.
        inEndPage = true;
        EXPECT_EQ(EndPage(dc), SP_ERROR);
        inEndPage = false;
        // Time from the second abort procedure call to EndPage's return.
        const auto late = std::chrono::steady_clock::now() - cancelledAt;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        ASSERT_GE(endPageCalls, 2) << "the abort procedure was not asked during the write-out";
        EXPECT_LT(late, std::chrono::milliseconds(500));
        EXPECT_EQ(EndDoc(dc), SP_ERROR);
        DeleteDC(dc);
        // None of the three actions leaves a partial PDF in the folder.
        EXPECT_EQ(filesWritten(), 0u);
    }
}

TEST_F(PrintJobTest, SpoolingCallFailsWithTheErrorOfTheJobsFile) {
    // The printer's folder cannot be made: a file stands where its parent should be.
    std::ofstream(dir_ / "file") << "in the way";
    ::setenv("PDF_PRINTER_DIR", (dir_ / "file" / "PDF").c_str(), 1);
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    const DOCINFOA di = docInfo("Doc");
    ASSERT_GT(StartDocA(dc, &di), 0);
    // StartDocA succeeds; the file is made at StartPage, which fails with the error from creating
    // it.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
}

}  // namespace
