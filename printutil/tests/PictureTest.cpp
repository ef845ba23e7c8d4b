/*
 * Exercises the Picture class, which reads an image file into global memory, turns it into a
 * stream with CreateStreamOnHGlobal, loads it with OleLoadPicture, measures it and renders it into
 * a device context. Fault injection through FailingCall, ReadInterruption and HimetricSizeOverride
 * makes the file, memory, stream, loader and size calls fail. Each failing load checked here must
 * show exactly one error box and give back what it took. Rendering is checked on a recording
 * printer whose drawings are read back afterwards.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "Picture.h"
#include "TempFolder.h"
#include "picture/testing.h"
#include "printing/testing.h"
#include "win32/testing.h"

namespace {

using win32_testing::FailingCall;
using win32_testing::MessageBoxRecorder;
using win32_testing::OpenKernelObjects;

// Failures inside the picture class carry this caption, not the program's own error caption.
const char kPictureCaption[] = "Pictopress Error (Picture class)";

class PictureTest : public testing::Test {
protected:
    // Loads path into picture, and checks that the load gave back every
    // handle and block it took, whatever it returned.
    int LoadCounted(Picture& picture, const std::string& path)
    {
        // The counts are taken around the load alone, so anything Load opens and fails to close,
        // on success or on failure, shows up as a difference.
        win32_testing::KernelObjectCounts before = OpenKernelObjects();
        int result = picture.Load(path);
        EXPECT_EQ(OpenKernelObjects(), before) << path;
        return result;
    }

    void ExpectOnePictureBox(const MessageBoxRecorder& boxes, const std::string& text)
    {
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, text);
        EXPECT_EQ(boxes.boxes()[0].caption, kPictureCaption);
        // MB_OK is zero, so this style is the same number as MB_OK | MB_ICONERROR.
        EXPECT_EQ(boxes.boxes()[0].style, (UINT)MB_ICONERROR);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    }

    TempFolder folder_;
};

TEST_F(PictureTest, LoadsABitmapAndMeasuresItInScreenPixels)
{
    Picture picture;
    MessageBoxRecorder boxes;
    ASSERT_EQ(LoadCounted(picture, folder_.file("wide.bmp", BmpBytes(80, 60))), 1);
    EXPECT_TRUE(boxes.boxes().empty());

    // NULL asks for screen pixels, so the 80 x 60 bitmap measures 80 x 60.
    SIZE size = picture.GetSize(NULL);
    EXPECT_EQ(size.cx, 80);
    EXPECT_EQ(size.cy, 60);
    EXPECT_EQ(picture.GetWidth(NULL), 80);
    EXPECT_EQ(picture.GetHeight(NULL), 60);

    LONG hmWidth = -1, hmHeight = -1;
    picture.GetHimetricSize(hmWidth, hmHeight);
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch. At 96 screen pixels per
    // inch, 80 pixels are 2116.67, which MulDiv rounds to 2117.
    EXPECT_EQ(hmWidth, MulDiv(80, 2540, 96));
    EXPECT_EQ(hmHeight, MulDiv(60, 2540, 96));
    picture.Release();
}

TEST_F(PictureTest, MeasuresInThePixelsOfAPrinter)
{
    printing_testing::PrinterEnvironment printers;
    printers.addRecordingPrinter("Recorder");  // 600 pixels per inch
    HDC dc = CreateDCA("WINSPOOL", "Recorder", NULL, NULL);
    ASSERT_NE(dc, nullptr);

    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(96, 48))), 1);
    // 96 screen pixels are one inch, which is 600 pixels on this printer, so 48 give 300.
    SIZE size = picture.GetSize(dc);
    EXPECT_EQ(size.cx, 600);
    EXPECT_EQ(size.cy, 300);
    // The caller's device context stays usable.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    picture.Release();
    DeleteDC(dc);
}

TEST_F(PictureTest, EmptyObjectMeasuresNothingAndShowsNothing)
{
    MessageBoxRecorder boxes;
    Picture picture;
    SIZE size = picture.GetSize(NULL);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_EQ(picture.GetWidth(NULL), 0);
    EXPECT_EQ(picture.GetHeight(NULL), 0);
    // Unload and Release on an object that never loaded must show no box.
    picture.Unload();
    picture.Release();
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PictureTest, FileThatCannotBeOpenedIsReported)
{
    std::string missing = folder_.path() + "/missing.bmp";
    {
        MessageBoxRecorder boxes;
        Picture picture;
        EXPECT_EQ(LoadCounted(picture, missing), 0);
        ExpectOnePictureBox(boxes, "Could not read image file: '" + missing + "'.");
    }
    // Another opener that shares nothing keeps the file from us.
    std::string held = folder_.file("held.bmp", BmpBytes(4, 4));
    // Share mode 0 makes this handle exclusive, so Load's own open fails and gets the same text as
    // a missing file.
    HANDLE other = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    {
        MessageBoxRecorder boxes;
        Picture picture;
        EXPECT_EQ(picture.Load(held), 0);
        ExpectOnePictureBox(boxes, "Could not read image file: '" + held + "'.");
    }
    CloseHandle(other);
}

TEST_F(PictureTest, FailuresOfTheFileAndMemoryCallsAreReported)
{
    std::string path = folder_.file("p.bmp", BmpBytes(4, 4));
    struct Case {
        const char* call;
        std::string text;
    };
    // Only the allocation failure names a byte count, and the lock failure names no file.
    const Case cases[] = {
        // A size that cannot be taken is treated as a file that cannot be read.
        {"GetFileSize", "Could not read image file: '" + path + "'."},
        {"GlobalAlloc", "Failed to allocate 102 bytes for image.\nFile: '" + path + "'."},
        {"GlobalLock", "Internal error: Failed to lock image memory."},
        {"ReadFile", "Failed to read image data from '" + path + "'."},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        Picture picture;
        // The named call fails with ERROR_ACCESS_DENIED only while failing lives, which here is
        // one iteration.
        FailingCall failing(c.call, ERROR_ACCESS_DENIED);
        EXPECT_EQ(LoadCounted(picture, path), 0) << c.call;
        ExpectOnePictureBox(boxes, c.text);
    }
}

// Another process cuts the file short while it is read: the bytes that are missing are no
// picture data.
TEST_F(PictureTest, FileCutShortWhileItIsReadIsAFailedRead)
{
    std::string path = folder_.file("cut.bmp", BmpBytes(8, 8));
    MessageBoxRecorder boxes;
    Picture picture;
    // The lambda shortens the file to 80 bytes while Load is reading it. Fewer bytes then arrive
    // than the size taken before the read, and that must be reported as a failed read.
    win32_testing::ReadInterruption cut(60, [&path] { ASSERT_EQ(truncate(path.c_str(), 80), 0); });
    EXPECT_EQ(LoadCounted(picture, path), 0);
    ExpectOnePictureBox(boxes, "Failed to read image data from '" + path + "'.");
}

TEST_F(PictureTest, EmptyFileIsReported)
{
    std::string path = folder_.file("empty.bmp", "");
    MessageBoxRecorder boxes;
    Picture picture;
    EXPECT_EQ(LoadCounted(picture, path), 0);
    // A zero-length file gets its own text, not the read or loader failure.
    ExpectOnePictureBox(boxes, "Empty (zero bytes) image file: '" + path + "'.");
}

TEST_F(PictureTest, BytesTheLoaderRefusesLeaveTheObjectEmpty)
{
    std::string good = folder_.file("good.bmp", BmpBytes(8, 8));
    std::string bmp = BmpBytes(8, 8);
    const std::string refused[] = {folder_.file("text.bmp", "this is no picture\n"),
                                   folder_.file("cut.bmp", bmp.substr(0, 30))};
    for (const std::string& path : refused) {
        Picture picture;
        // A good picture is loaded first to show that a refused load leaves the object empty
        // rather than keeping the old picture.
        ASSERT_EQ(picture.Load(good), 1);
        MessageBoxRecorder boxes;
        EXPECT_EQ(LoadCounted(picture, path), 0);
        ExpectOnePictureBox(boxes, "Failed to load picture from stream. File: '" + path + "'.");
        EXPECT_EQ(picture.GetWidth(NULL), 0);
        EXPECT_EQ(picture.GetHeight(NULL), 0);
        picture.Release();
    }
}

TEST_F(PictureTest, StreamAndLoaderFailuresGiveBackTheBlock)
{
    std::string held = folder_.file("held.bmp", BmpBytes(10, 20));
    std::string path = folder_.file("p.bmp", BmpBytes(4, 4));
    struct Case {
        const char* call;
        HRESULT result;  // a success code: the call hands back no object
        std::string text;
        bool keepsPicture;  // the load failed before the held picture was let go
    };
    // Stream failures happen before the held picture is let go, so it stays at 10 x 20. Loader
    // failures happen after, so the object ends up empty. The S_OK rows must count as failures
    // too.
    const Case cases[] = {
        {"CreateStreamOnHGlobal", E_OUTOFMEMORY, "Internal error: CreateStreamOnHGlobal() failed.", true},
        {"CreateStreamOnHGlobal", S_OK, "Internal error: CreateStreamOnHGlobal() created a NULL stream.", true},
        {"OleLoadPicture", E_OUTOFMEMORY, "Failed to load picture from stream. File: '" + path + "'.", false},
        {"OleLoadPicture", S_OK, "Failed to load picture from stream. File: '" + path + "'.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " answering " << std::hex << (unsigned long)c.result);
        Picture picture;
        ASSERT_EQ(picture.Load(held), 1);
        int streams = picture_testing::LiveStreams();
        MessageBoxRecorder boxes;
        {
            picture_testing::FailingCall failing(c.call, c.result);
            EXPECT_EQ(LoadCounted(picture, path), 0);
        }
        ExpectOnePictureBox(boxes, c.text);
        // An unchanged count shows that the stream was released on every path.
        EXPECT_EQ(picture_testing::LiveStreams(), streams);
        EXPECT_EQ(picture.GetWidth(NULL), c.keepsPicture ? 10 : 0);
        EXPECT_EQ(picture.GetHeight(NULL), c.keepsPicture ? 20 : 0);
        picture.Release();
    }
}

TEST_F(PictureTest, FailedSizeQueriesAreReportedOnlyByTheHimetricSize)
{
    struct Case {
        std::vector<const char*> failing;
        std::vector<std::string> texts;
        LONG hmWidth, hmHeight;
        LONG width, height;  // in screen pixels: a failed query counts as 0
    };
    const LONG hmWidth = MulDiv(80, 2540, 96);
    const LONG hmHeight = MulDiv(60, 2540, 96);
    const Case cases[] = {
        {{"IPicture::get_Width"}, {"Failed to get IPicture width"}, 0, hmHeight, 0, 60},
        {{"IPicture::get_Height"}, {"Failed to get IPicture height"}, hmWidth, 0, 80, 0},
        {{"IPicture::get_Width", "IPicture::get_Height"},
         {"Failed to get IPicture width", "Failed to get IPicture height"},
         0, 0, 0, 0},
    };
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(80, 60))), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.back());
        std::vector<std::unique_ptr<picture_testing::FailingCall>> failing;
        // Each injected failure stays active until the vector is destroyed at the end of the
        // iteration, so both can be active at once.
        for (const char* call : c.failing)
            failing.push_back(std::make_unique<picture_testing::FailingCall>(call, E_UNEXPECTED));
        MessageBoxRecorder boxes;
        LONG width = -1, height = -1;
        picture.GetHimetricSize(width, height);
        EXPECT_EQ(width, c.hmWidth);
        EXPECT_EQ(height, c.hmHeight);
        ASSERT_EQ(boxes.boxes().size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(boxes.boxes()[i].text, c.texts[i]);
            EXPECT_EQ(boxes.boxes()[i].caption, kPictureCaption);
            EXPECT_EQ(boxes.boxes()[i].style, (UINT)MB_ICONERROR);
        }

        // GetSize uses the same queries but shows no box. A failed side counts as 0, and the box
        // count must not grow.
        SIZE size = picture.GetSize(NULL);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        EXPECT_EQ(boxes.boxes().size(), c.texts.size());
    }
    picture.Release();
}

TEST_F(PictureTest, TinyHimetricSizesRoundToTheNearestScreenPixel)
{
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(80, 60))), 1);
    // 13 HIMETRIC is 13 x 96 / 2540 = 0.49 screen pixel, which rounds to 0. 14 is 0.53, which
    // rounds to 1.
    picture_testing::HimetricSizeOverride tiny(13, 14);
    SIZE size = picture.GetSize(NULL);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 1);
    picture.Release();
}

TEST_F(PictureTest, FailedRenderIsReportedWithTheLastError)
{
    printing_testing::PrinterEnvironment printers;
    printers.addRecordingPrinter("Recorder");
    HDC dc = CreateDCA("WINSPOOL", "Recorder", NULL, NULL);
    ASSERT_NE(dc, nullptr);
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(40, 30))), 1);

    picture_testing::FailingCall failing("IPicture::Render", E_FAIL);
    MessageBoxRecorder boxes;
    // The report quotes the last error that stands when Render fails, so it is set just before the
    // call. The system text keeps its "\r\n".
    SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(picture.Render(dc, RECT{100, 200, 500, 500}, NULL), FALSE);
    ExpectOnePictureBox(boxes,
                        "IPicture::Render failed with error 112: There is not enough space left on the disk.\r\n");
    picture.Release();
    DeleteDC(dc);
}

TEST_F(PictureTest, LoadingAgainReplacesThePicture)
{
    // The count taken before any load is the baseline the end of the test is held to.
    const int before = picture_testing::LivePictures();
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("a.bmp", BmpBytes(10, 20))), 1);
    ASSERT_EQ(picture.Load(folder_.file("b.bmp", BmpBytes(30, 5))), 1);
    EXPECT_EQ(picture.GetWidth(NULL), 30);
    EXPECT_EQ(picture.GetHeight(NULL), 5);
    picture.Release();
    // The first picture went when the second came.
    EXPECT_EQ(picture_testing::LivePictures(), before);
}

TEST_F(PictureTest, RenderWithoutDeviceContextDrawsNothing)
{
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(4, 4))), 1);
    MessageBoxRecorder boxes;
    RECT rect = {0, 0, 4, 4};
    // Without a device context, Render returns FALSE and shows no box.
    EXPECT_EQ(picture.Render(NULL, rect, NULL), FALSE);
    EXPECT_TRUE(boxes.boxes().empty());
    picture.Release();
}

// Prints one page with the picture drawn into rect and gives back the page's drawings.
std::vector<printing::Drawing> RenderOnAPage(Picture& picture, RECT rect)
{
    printing_testing::PrinterEnvironment printers;
    auto recorder = printers.addRecordingPrinter("Recorder");
    HDC dc = CreateDCA("WINSPOOL", "Recorder", NULL, NULL);
    DOCINFOA doc = {sizeof(DOCINFOA), "t", NULL, NULL, 0};
    StartDocA(dc, &doc);
    StartPage(dc);
    EXPECT_EQ(picture.Render(dc, rect, NULL), TRUE);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    // If the recorder did not get exactly one job of one page, an empty list comes back, so the
    // caller's size assertion fails instead of indexing past the end.
    if (recorder->jobs().size() != 1 || recorder->jobs()[0].pages.size() != 1)
        return {};
    return recorder->jobs()[0].pages[0].drawings;
}

TEST_F(PictureTest, RenderDrawsTheWholePictureIntoTheRectangle)
{
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(40, 30))), 1);
    // The drawing holds the rectangle in device pixels and the source in picture pixels, so 40 x
    // 30 is stretched to 400 x 300.
    std::vector<printing::Drawing> drawings = RenderOnAPage(picture, RECT{100, 200, 500, 500});
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].x, 100);
    EXPECT_EQ(drawings[0].y, 200);
    EXPECT_EQ(drawings[0].width, 400);
    EXPECT_EQ(drawings[0].height, 300);
    EXPECT_EQ(drawings[0].sourceWidth, 40);
    EXPECT_EQ(drawings[0].sourceHeight, 30);
    picture.Release();
}

TEST_F(PictureTest, RenderIntoAnAllZeroRectangleUsesTheNaturalSizeInDevicePixels)
{
    Picture picture;
    ASSERT_EQ(picture.Load(folder_.file("p.bmp", BmpBytes(48, 24))), 1);
    // An all-zero rectangle makes Render draw at the natural size, converted from screen pixels to
    // the printer's 600 per inch.
    std::vector<printing::Drawing> drawings = RenderOnAPage(picture, RECT{0, 0, 0, 0});
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].x, 0);
    EXPECT_EQ(drawings[0].y, 0);
    EXPECT_EQ(drawings[0].width, 300);  // 48 screen pixels at 600 per inch
    EXPECT_EQ(drawings[0].height, 150);
    picture.Release();
}

}  // namespace
