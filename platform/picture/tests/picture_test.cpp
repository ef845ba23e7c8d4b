#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <olectl.h>
#include <windows.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf_reader.h"
#include "picture/image_file.h"
#include "picture/tests/picture_files.h"
#include "picture/testing.h"
#include "printing/testing.h"
#include "win32/testing_kernel.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// An image whose upper half is red and lower half blue, saved by gdk-pixbuf.
std::string saved(const char* format, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            guchar* p = data + row * stride + col * 3;
            const bool upper = row < height / 2;
            p[0] = upper ? 0xFF : 0;
            p[1] = 0;
            p[2] = upper ? 0 : 0xFF;
        }
    gchar* buffer = nullptr;
    gsize size = 0;
    const bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr);
    g_object_unref(pixbuf);
    EXPECT_TRUE(ok) << format;
    std::string bytes(buffer ? buffer : "", size);
    g_free(buffer);
    return bytes;
}

// Loads bytes the way a program does: a movable block, a stream that owns it, the loader.
HRESULT load(const std::string& bytes, IPicture** picture) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    void* p = GlobalLock(block);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    LPSTREAM stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(block, TRUE, &stream);
    if (FAILED(hr)) return hr;
    *picture = nullptr;
    hr = OleLoadPicture(stream, bytes.empty() ? 1 : 0, FALSE, IID_IPicture,
                        reinterpret_cast<LPVOID*>(picture));
    stream->Release();
    return hr;
}

// The bytes with a 16-bit word put in at the given place.
std::string withWord(std::string bytes, std::size_t at, std::uint32_t value, bool bigEndian = false) {
    bytes[at] = static_cast<char>(bigEndian ? value >> 8 : value);
    bytes[at + 1] = static_cast<char>(bigEndian ? value : value >> 8);
    return bytes;
}

// A bitmap that stores its rows from the top down, as a negative height says.
std::string topDown(std::string bmp) {
    const auto height = static_cast<std::uint32_t>(-static_cast<std::int32_t>(
        static_cast<unsigned char>(bmp[22]) | static_cast<unsigned char>(bmp[23]) << 8));
    return withWord(withWord(bmp, 22, height & 0xFFFF), 24, height >> 16);
}

TEST(OleLoadPicture, DecodedPicturesMeasureTheirPixelsAt96PerInchInHimetric) {
    struct Case {
        const char* format;
        std::string bytes;
        LONG width, height;
        SHORT type;
    };
    const Case cases[] = {
        {"bmp", saved("bmp", 800, 600), 21167, 15875, PICTYPE_BITMAP},
        {"bmp stored top-down", topDown(saved("bmp", 800, 600)), 21167, 15875, PICTYPE_BITMAP},
        {"jpeg", saved("jpeg", 600, 800), 15875, 21167, PICTYPE_BITMAP},
        {"gif", picture_files::Gif(5, 3), 132, 79, PICTYPE_BITMAP},
        {"gif with a smaller image", picture_files::Gif(5, 3, 96, 48), 2540, 1270, PICTYPE_BITMAP},
        {"progressive jpeg", picture_files::Jpeg(96, 48, true), 2540, 1270, PICTYPE_BITMAP},
        {"ico", saved("ico", 48, 48), 1270, 1270, PICTYPE_ICON},
        // A metafile's size is its bounding box: 2 x 1 inches.
        {"wmf", picture_files::Metafile(2000, 1000, 1000), 5080, 2540, PICTYPE_METAFILE},
    };
    const auto before = win32_testing::OpenKernelObjects();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        IPicture* picture = nullptr;
        ASSERT_EQ(load(c.bytes, &picture), S_OK);
        ASSERT_NE(picture, nullptr);
        LONG width = 0, height = 0;
        SHORT type = 0;
        EXPECT_EQ(picture->get_Width(&width), S_OK);
        EXPECT_EQ(picture->get_Height(&height), S_OK);
        EXPECT_EQ(picture->get_Type(&type), S_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(picture_testing::LivePictures(), 1);
        EXPECT_EQ(picture->Release(), 0u);
    }
    EXPECT_EQ(picture_testing::LivePictures(), 0);
    EXPECT_EQ(picture_testing::LiveStreams(), 0);
    // Each stream gave its block back when it went.
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
}

TEST(OleLoadPicture, RefusesWhatThePlatformsLoaderDoesNotTake) {
    const std::string bmp = saved("bmp", 20, 10);
    const std::string jpeg = saved("jpeg", 64, 64);
    const std::string gif = picture_files::Gif(20, 20);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "just some words, not a picture\n"},
        {"PNG, not one of the loader's formats", saved("png", 20, 10)},
        {"truncated bitmap", bmp.substr(0, bmp.size() / 2)},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
        {"truncated GIF", gif.substr(0, gif.size() / 2)},
        {"header alone", "BM"},
        {"empty", ""},
        {"enhanced metafile, which nothing here renders",
         std::string("\x01\0\0\0\x6C\0\0\0", 8) + std::string(32, '\0') + " EMF" + std::string(64, '\0')},
        {"metafile without its last record", picture_files::Metafile(300, 200, 100).substr(0, 100)},
        {"metafile without a unit", picture_files::Metafile(300, 200, 0)},
        {"metafile smaller than a screen pixel", picture_files::Metafile(1, 1, 1440)},
        {"GIF whose image is no pixel wide", withWord(picture_files::Gif(20, 20), 24, 0)},
        // Its directory says the image ends where the file does; its rows do not.
        {"icon cut within its rows", [] {
             const std::string ico = saved("ico", 16, 16);
             const std::size_t cut = ico.size() - 300;
             const std::size_t image = static_cast<unsigned char>(ico[18]) | static_cast<unsigned char>(ico[19]) << 8;
             return withWord(withWord(ico.substr(0, cut), 14, static_cast<std::uint32_t>(cut - image)), 16, 0);
         }()},
        {"icon whose image is a PNG", [] {
             const std::string png = saved("png", 16, 16);
             std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
             ico += withWord(withWord(std::string(4, '\0'), 0, static_cast<std::uint32_t>(png.size())), 2, 0);
             ico += withWord(std::string(4, '\0'), 0, 22);
             return ico + png;
         }()},
        // Its header: nine words from byte 22; the largest record's size in words at 34.
        {"metafile whose header is not nine words", withWord(picture_files::Metafile(300, 200, 100), 24, 10)},
        {"metafile with a record larger than its header allows",
         withWord(picture_files::Metafile(300, 200, 100), 34, 2)},
        {"metafile whose closing record is not three words", [] {
             const std::string wmf = picture_files::Metafile(300, 200, 100);
             return withWord(wmf, wmf.size() - 6, 4) + std::string(2, '\0');
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IPicture* picture = reinterpret_cast<IPicture*>(&picture);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.bytes, &picture), CTL_E_INVALIDPICTURE);
        // The program reports in its own boxes: the libraries say nothing on the terminal.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(picture, nullptr);
    }
    EXPECT_EQ(picture_testing::LivePictures(), 0);
    EXPECT_EQ(picture_testing::LiveStreams(), 0);
}

TEST(OleLoadPicture, ReferencesAndInterfaces) {
    IPicture* picture = nullptr;
    ASSERT_EQ(load(picture_files::Gif(4, 2), &picture), S_OK);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(picture->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IStream* notAStream = nullptr;
    EXPECT_EQ(picture->QueryInterface(IID_IStream, reinterpret_cast<void**>(&notAStream)), E_NOINTERFACE);
    EXPECT_EQ(notAStream, nullptr);
    EXPECT_EQ(picture->Release(), 1u);
    EXPECT_EQ(picture_testing::LivePictures(), 1);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(picture_testing::LivePictures(), 0);

    LPSTREAM stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    void* out = &out;
    EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    stream->Release();
}

// A file whose headers declare far more pixels than it holds.
std::string jpegDeclaring(int width, int height) {
    std::string jpeg = picture_files::Jpeg(16, 16, false);
    const std::size_t frame = jpeg.find("\xFF\xC0");  // height, then width, after length and precision
    return withWord(withWord(jpeg, frame + 5, height, true), frame + 7, width, true);
}

// In a child process: 0 when the loader gives `expected` and no picture within 2 GiB.
int loadUnderTwoGiB(const std::string& bytes, HRESULT expected) {
    const rlimit limit{2UL << 30, 2UL << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    IPicture* picture = nullptr;
    const HRESULT hr = load(bytes, &picture);
    std::fprintf(stderr, "loader: %08lx\n", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    return hr == expected && picture == nullptr ? 0 : 1;
}

TEST(OleLoadPicture, DeclaredSizesBeyondTheBudgetAreRefusedBeforeAnyPixelIsAllocated) {
    const std::string bmp = saved("bmp", 4, 4);
    const std::string ico = saved("ico", 16, 16);
    const std::size_t icoImage = static_cast<unsigned char>(ico[18]) | static_cast<unsigned char>(ico[19]) << 8;
    const struct {
        const char* what;
        std::string bytes;
        HRESULT result;
    } cases[] = {
        {"GIF screen 65535 x 65535", withWord(withWord(picture_files::Gif(4, 4), 6, 65535), 8, 65535), E_OUTOFMEMORY},
        {"GIF image 65535 x 65535 on a small screen",
         withWord(withWord(picture_files::Gif(4, 4), 24, 65535), 26, 65535), E_OUTOFMEMORY},
        // Its image descriptor: left, top, width, height from byte 20. The canvas reaches 40000 across.
        {"GIF image 20000 x 20000 at 20000 across on a small screen",
         withWord(withWord(withWord(picture_files::Gif(4, 4), 20, 20000), 24, 20000), 26, 20000), E_OUTOFMEMORY},
        {"bitmap 65535 x 65535", withWord(withWord(bmp, 18, 65535), 22, 65535), E_OUTOFMEMORY},
        {"icon image 65535 x 65535", withWord(withWord(ico, icoImage + 4, 65535), icoImage + 8, 65534), E_OUTOFMEMORY},
        {"metafile of 30000 x 30000 inches", picture_files::Metafile(30000, 30000, 1), E_OUTOFMEMORY},
        {"JPEG 30000 x 30000", jpegDeclaring(30000, 30000), E_OUTOFMEMORY},
        // Beyond what the JPEG format holds at all.
        {"JPEG 65535 x 65535", jpegDeclaring(65535, 65535), CTL_E_INVALIDPICTURE},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(std::exit(loadUnderTwoGiB(c.bytes, c.result)), testing::ExitedWithCode(0), "");
    }
}

// A colour seen on the page, as near as JPEG keeps it: a channel may move by a step or two.
void expectNear(std::uint32_t seen, std::uint32_t want, const std::string& what) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(seen >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 3)
            << what << " " << std::hex << seen;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer_ = env_.addRecordingPrinter("Office Laser");
        dc_ = CreateDCA("WINSPOOL", "Office Laser", nullptr, nullptr);
        DOCINFOA di{};
        di.cbSize = sizeof di;
        di.lpszDocName = "Picture";
        ASSERT_GT(StartDocA(dc_, &di), 0);
        ASSERT_GT(StartPage(dc_), 0);
        ASSERT_EQ(load(saved("bmp", 300, 200), &picture_), S_OK);
        picture_->get_Width(&hmWidth_);
        picture_->get_Height(&hmHeight_);
    }
    void TearDown() override {
        if (picture_) picture_->Release();
        DeleteDC(dc_);
    }
    const printing_testing::RecordedJob& finish() {
        EXPECT_GT(EndPage(dc_), 0);
        EXPECT_GT(EndDoc(dc_), 0);
        return printer_->jobs().at(0);
    }

    printing_testing::PrinterEnvironment env_;
    std::shared_ptr<printing_testing::RecordingPrinter> printer_;
    HDC dc_ = nullptr;
    IPicture* picture_ = nullptr;
    LONG hmWidth_ = 0, hmHeight_ = 0;
};

TEST_F(RenderTest, WholePictureFromItsBottomEdgeUpIsDrawnUprightAtItsOwnResolution) {
    ASSERT_EQ(picture_->Render(dc_, 0, 0, 1200, 800, 0, hmHeight_, hmWidth_, -hmHeight_, nullptr), S_OK);
    const auto& job = finish();
    ASSERT_EQ(job.pages.at(0).drawings.size(), 1u);
    const auto& d = job.pages[0].drawings[0];
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.width, 1200);
    EXPECT_EQ(d.height, 800);
    EXPECT_EQ(d.sourceWidth, 300);
    EXPECT_EQ(d.sourceHeight, 200);
    const auto pages = pdf_reader::readPdf(job.pdf);
    ASSERT_EQ(pages.at(0).images.size(), 1u);
    EXPECT_EQ(pages[0].images[0].pixelWidth, 300);  // not resampled to the device
    EXPECT_EQ(pages[0].images[0].pixelHeight, 200);
    // 1200 x 800 device pixels from the printable corner (18, 18 points): 144 x 96 points.
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 90, 30), kRed);
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 90, 100), kBlue);
}

TEST_F(RenderTest, SourceFromTheTopEdgeDownDrawsThePictureUpsideDown) {
    ASSERT_EQ(picture_->Render(dc_, 0, 0, 1200, 800, 0, 0, hmWidth_, hmHeight_, nullptr), S_OK);
    const auto& job = finish();
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 90, 30), kBlue);
    EXPECT_EQ(pdf_reader::colorAt(job.pdf, 0, 90, 100), kRed);
}

TEST_F(RenderTest, EveryFormatArrivesInItsOwnColours) {
    constexpr std::uint32_t kColour = 0x3366CC;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"baseline jpeg", picture_files::Jpeg(64, 48, false, kColour)},
        {"progressive jpeg", picture_files::Jpeg(64, 48, true, kColour)},
        {"cmyk jpeg", picture_files::CmykJpeg(64, 48, kColour)},
        {"icon", picture_files::Icon(32, 32, kColour)},
        {"metafile", picture_files::Metafile(640, 480, 96, kColour)},
    };
    // Side by side, 600 device pixels (72 points) apart, from the printable corner at 18 points.
    // The left half of each: a JPEG drawn whole would reach the page as its own file.
    int slot = 0;
    for (const auto& c : cases) {
        IPicture* picture = nullptr;
        ASSERT_EQ(load(c.bytes, &picture), S_OK) << c.what;
        LONG width = 0, height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        EXPECT_EQ(picture->Render(dc_, 600 * slot++, 0, 600, 600, 0, height, width / 2, -height, nullptr), S_OK);
        picture->Release();
    }
    const auto& job = finish();
    slot = 0;
    for (const auto& c : cases) {
        expectNear(pdf_reader::colorAt(job.pdf, 0, 18 + 72 * slot++ + 36, 18 + 36), kColour, c.what);
    }
}

std::size_t timesIn(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

TEST_F(RenderTest, JpegDrawnWholeReachesThePdfAsItsOwnFileOnce) {
    constexpr std::uint32_t kColour = 0x3366CC;
    const std::string jpeg = picture_files::Jpeg(64, 48, false, kColour);
    const std::string cmyk = picture_files::CmykJpeg(64, 48, kColour);
    const std::string arithmetic = picture_files::Jpeg(64, 48, false, kColour, true);
    IPicture* photo = nullptr;
    IPicture* inks = nullptr;
    IPicture* arithmeticPhoto = nullptr;
    ASSERT_EQ(load(jpeg, &photo), S_OK);
    ASSERT_EQ(load(cmyk, &inks), S_OK);
    ASSERT_EQ(load(arithmetic, &arithmeticPhoto), S_OK);
    LONG width = 0, height = 0;
    photo->get_Width(&width);
    photo->get_Height(&height);
    // Whole twice, then its left half; the four-ink and the arithmetic-coded JPEGs whole.
    // 72 points apart.
    EXPECT_EQ(photo->Render(dc_, 0, 0, 600, 600, 0, height, width, -height, nullptr), S_OK);
    EXPECT_EQ(photo->Render(dc_, 600, 0, 600, 600, 0, height, width, -height, nullptr), S_OK);
    EXPECT_EQ(photo->Render(dc_, 1200, 0, 600, 600, 0, height, width / 2, -height, nullptr), S_OK);
    EXPECT_EQ(inks->Render(dc_, 1800, 0, 600, 600, 0, height, width, -height, nullptr), S_OK);
    EXPECT_EQ(arithmeticPhoto->Render(dc_, 2400, 0, 600, 600, 0, height, width, -height, nullptr), S_OK);
    photo->Release();
    inks->Release();
    arithmeticPhoto->Release();
    const auto& job = finish();
    EXPECT_EQ(timesIn(job.pdf, jpeg), 1u);
    // Four-ink files go as their decoded pixels: writers disagree on how they store the inks.
    EXPECT_EQ(timesIn(job.pdf, cmyk), 0u);
    // Arithmetic-coded ones too: a PDF reader need not read them.
    EXPECT_EQ(timesIn(job.pdf, arithmetic), 0u);
    for (int slot = 0; slot < 5; ++slot)
        expectNear(pdf_reader::colorAt(job.pdf, 0, 18 + 72 * slot + 36, 18 + 36), kColour,
                   "slot " + std::to_string(slot));
}

// Only a JPEG drawn whole may reach the page as its file: a part of it goes as that part's pixels.
TEST_F(RenderTest, JpegDrawnWholeOrInPartLandsAndTurnsAsItsPixelsWould) {
    IPicture* photo = nullptr;
    ASSERT_EQ(load(saved("jpeg", 300, 200), &photo), S_OK);
    LONG width = 0, height = 0;
    photo->get_Width(&width);
    photo->get_Height(&height);
    // 600 x 400 device pixels each (72 x 48 points), 72 points apart, below the printable
    // corner at 18 points: upright, upside down, the upper half, the left half.
    EXPECT_EQ(photo->Render(dc_, 600, 200, 600, 400, 0, height, width, -height, nullptr), S_OK);
    EXPECT_EQ(photo->Render(dc_, 1200, 200, 600, 400, 0, 0, width, height, nullptr), S_OK);
    EXPECT_EQ(photo->Render(dc_, 1800, 200, 600, 400, 0, height, width, -height / 2, nullptr), S_OK);
    EXPECT_EQ(photo->Render(dc_, 2400, 200, 600, 400, 0, height, width / 2, -height, nullptr), S_OK);
    photo->Release();
    const auto& job = finish();
    const auto at = [&job](double x, double y) { return pdf_reader::colorAt(job.pdf, 0, x, y); };
    expectNear(at(126, 48), kRed, "upright, upper half");
    expectNear(at(126, 78), kBlue, "upright, lower half");
    expectNear(at(198, 48), kBlue, "upside down, upper half");
    expectNear(at(198, 78), kRed, "upside down, lower half");
    expectNear(at(270, 48), kRed, "upper half stretched, top");
    expectNear(at(270, 78), kRed, "upper half stretched, bottom");
    expectNear(at(342, 48), kRed, "left half stretched, top");
    expectNear(at(342, 78), kBlue, "left half stretched, bottom");
    // Nothing outside the places drawn.
    expectNear(at(80, 60), 0xFFFFFF, "left of the first");
    expectNear(at(126, 40), 0xFFFFFF, "above the first");
    expectNear(at(126, 96), 0xFFFFFF, "below the first");
    expectNear(at(270, 100), 0xFFFFFF, "below the upper half");
    expectNear(at(390, 60), 0xFFFFFF, "right of the left half");
}

TEST_F(RenderTest, NoDeviceContextOrOneWithoutAPageFails) {
    EXPECT_EQ(picture_->Render(nullptr, 0, 0, 10, 10, 0, hmHeight_, hmWidth_, -hmHeight_, nullptr),
              E_INVALIDARG);
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(FAILED(picture_->Render(screen, 0, 0, 10, 10, 0, hmHeight_, hmWidth_, -hmHeight_, nullptr)));
    ReleaseDC(nullptr, screen);
}

TEST(DecodeImageFile, PicturesPlacedInDocumentsInTheirFourFormatsAndNothingElse) {
    const std::string png = saved("png", 20, 10);
    std::string huge = png;  // declares 100000 x 100000 pixels
    for (std::size_t at : {16, 20}) huge.replace(at, 4, std::string("\0\x01\x86\xA0", 4));
    const struct {
        const char* what;
        std::string bytes;
        int width;  // 0: refused
        int height;
    } cases[] = {
        {"PNG", png, 20, 10},
        {"bitmap", saved("bmp", 8, 6), 8, 6},
        {"JPEG", saved("jpeg", 16, 16), 16, 16},
        {"GIF", picture_files::Gif(12, 7), 12, 7},
        {"truncated PNG", png.substr(0, png.size() / 2), 0, 0},
        {"PNG beyond the pixel budget", huge, 0, 0},
        {"icon, which documents do not place", picture_files::Icon(16, 16), 0, 0},
        {"text", "no picture", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        const auto image = picture::decodeImageFile(c.bytes);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        if (c.width == 0) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    }
    // The PNG's own colours; a JPEG's file rides with its pixels.
    const auto decoded = picture::decodeImageFile(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels.front(), kRed);
    EXPECT_EQ(decoded->pixels.back(), kBlue);
    const std::string jpeg = saved("jpeg", 16, 16);
    const auto decodedJpeg = picture::decodeImageFile(jpeg);
    ASSERT_TRUE(decodedJpeg);
    EXPECT_EQ(decodedJpeg->jpeg, jpeg);
}

}  // namespace
