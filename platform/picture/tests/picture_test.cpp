#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <olectl.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "pdf_reader.h"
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

// A GIF of two colours written by hand: every pixel is its own code, with a clear code
// before each pair so that codes stay three bits wide. Its one image may cover only part of
// the picture (the screen, in the format's words).
std::string handMadeGif(int width, int height, int screenWidth = 0, int screenHeight = 0) {
    std::string g = "GIF89a";
    auto word = [&g](int v) {
        g += static_cast<char>(v & 0xFF);
        g += static_cast<char>(v >> 8);
    };
    word(screenWidth ? screenWidth : width);
    word(screenHeight ? screenHeight : height);
    g += '\x80';  // a global colour table of two entries
    g += '\0';
    g += '\0';
    g += std::string("\xFF\x00\x00\x00\x00\xFF", 6);  // red, blue
    g += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    g += '\0';
    g += '\x02';  // smallest code size
    std::vector<unsigned> codes;
    const int pixels = width * height;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) codes.push_back(4);  // clear
        codes.push_back(i / width < height / 2 ? 0 : 1);
    }
    codes.push_back(5);  // end
    std::string packed;
    unsigned acc = 0, bits = 0;
    for (unsigned c : codes) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) {
            packed += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits) packed += static_cast<char>(acc & 0xFF);
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        g += static_cast<char>(block.size());
        g += block;
    }
    g += '\0';
    g += ';';
    return g;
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

TEST(OleLoadPicture, DecodedPicturesMeasureTheirPixelsAt96PerInchInHimetric) {
    struct Case {
        const char* format;
        std::string bytes;
        LONG width, height;
        SHORT type;
    };
    const Case cases[] = {
        {"bmp", saved("bmp", 800, 600), 21167, 15875, PICTYPE_BITMAP},
        {"jpeg", saved("jpeg", 600, 800), 15875, 21167, PICTYPE_BITMAP},
        {"gif", handMadeGif(5, 3), 132, 79, PICTYPE_BITMAP},
        {"gif with a smaller image", handMadeGif(5, 3, 96, 48), 2540, 1270, PICTYPE_BITMAP},
        {"ico", saved("ico", 48, 48), 1270, 1270, PICTYPE_ICON},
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
    const std::string gif = handMadeGif(20, 20);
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IPicture* picture = reinterpret_cast<IPicture*>(&picture);
        EXPECT_EQ(load(c.bytes, &picture), CTL_E_INVALIDPICTURE);
        EXPECT_EQ(picture, nullptr);
    }
    EXPECT_EQ(picture_testing::LivePictures(), 0);
    EXPECT_EQ(picture_testing::LiveStreams(), 0);
}

TEST(OleLoadPicture, ReferencesAndInterfaces) {
    IPicture* picture = nullptr;
    ASSERT_EQ(load(handMadeGif(4, 2), &picture), S_OK);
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

TEST_F(RenderTest, NoDeviceContextOrOneWithoutAPageFails) {
    EXPECT_EQ(picture_->Render(nullptr, 0, 0, 10, 10, 0, hmHeight_, hmWidth_, -hmHeight_, nullptr),
              E_INVALIDARG);
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(FAILED(picture_->Render(screen, 0, 0, 10, 10, 0, hmHeight_, hmWidth_, -hmHeight_, nullptr)));
    ReleaseDC(nullptr, screen);
}

}  // namespace
