// An 8000 x 6000 photo printed on the built-in PDF printer, as the picture print utility does.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <olectl.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pdf_reader.h"
#include "printing/testing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A photo-like picture (smooth shades with some grain), saved by gdk-pixbuf's JPEG saver.
const std::string& photo() {
    static const std::string bytes = [] {
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        guchar* data = gdk_pixbuf_get_pixels(pixbuf);
        std::uint32_t grain = 1;
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                guchar* p = data + static_cast<std::size_t>(row) * stride + col * 3;
                grain = grain * 1103515245 + 12345;
                const int g = static_cast<int>(grain >> 28);
                p[0] = static_cast<guchar>(col * 255 / kWidth + g);
                p[1] = static_cast<guchar>(row * 255 / kHeight);
                p[2] = static_cast<guchar>(128 + g);
            }
        gchar* buffer = nullptr;
        gsize size = 0;
        const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr,
                                                     "quality", "90", nullptr);
        g_object_unref(pixbuf);
        std::string jpeg = saved ? std::string(buffer, size) : std::string();
        g_free(buffer);
        return jpeg;
    }();
    return bytes;
}

class LargeJpegPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(photo().empty());
        char tmpl[] = "/tmp/largejpeg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("PDF_PRINTER_DIR", dir_.c_str(), 1);

        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, photo().size());
        std::memcpy(GlobalLock(block), photo().data(), photo().size());
        GlobalUnlock(block);
        LPSTREAM stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
        ASSERT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture_)), S_OK);
        stream->Release();

        dc_ = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
        DOCINFOA di{};
        di.cbSize = sizeof di;
        di.lpszDocName = "Photo";
        ASSERT_GT(StartDocA(dc_, &di), 0);
        ASSERT_GT(StartPage(dc_), 0);
        // Across the page's width, as the print utility fits a wide picture on a portrait page.
        LONG hmWidth = 0, hmHeight = 0;
        picture_->get_Width(&hmWidth);
        picture_->get_Height(&hmHeight);
        const int width = GetDeviceCaps(dc_, HORZRES);
        ASSERT_EQ(picture_->Render(dc_, 0, 0, width, width * kHeight / kWidth, 0, hmHeight, hmWidth,
                                   -hmHeight, nullptr),
                  S_OK);
    }
    void TearDown() override {
        if (picture_) picture_->Release();
        DeleteDC(dc_);
        ::unsetenv("PDF_PRINTER_DIR");
        fs::remove_all(dir_);
    }

    fs::path dir_;
    IPicture* picture_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(LargeJpegPrintTest, PdfIsAtMostHalfAsLargeAgainAsThePictureFile) {
    ASSERT_GT(EndPage(dc_), 0);
    ASSERT_GT(EndDoc(dc_), 0);
    const std::string pdf = pdf_reader::readFile((dir_ / "Photo.pdf").string());
    EXPECT_LE(pdf.size(), photo().size() * 3 / 2) << pdf.size() << " bytes for " << photo().size();
    EXPECT_NE(pdf.find(photo()), std::string::npos);  // the file itself, not its pixels again
    const auto pages = pdf_reader::readPdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].images.size(), 1u);
    EXPECT_EQ(pages[0].images[0].pixelWidth, kWidth);
}

// The abort procedure as the print utility's cancel dialog answers it: stop, once Cancel
// was pressed.
bool cancelPressed = false;
std::chrono::steady_clock::time_point cancelSeenAt;

BOOL CALLBACK answerCancel(HDC, int) {
    if (!cancelPressed) return TRUE;
    cancelSeenAt = std::chrono::steady_clock::now();
    return FALSE;
}

TEST_F(LargeJpegPrintTest, CancelDuringThePageEndsTheJobWithinHalfASecond) {
    SetAbortProc(dc_, answerCancel);
    cancelPressed = true;
    EXPECT_EQ(EndPage(dc_), SP_ERROR);
    const auto late = std::chrono::steady_clock::now() - cancelSeenAt;
    cancelPressed = false;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_LT(late, std::chrono::milliseconds(500));
    EXPECT_EQ(EndDoc(dc_), SP_ERROR);
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
