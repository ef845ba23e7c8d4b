// Speed and memory of printing a large picture on one page of the built-in PDF printer: an
// 8000 x 6000 JPEG photo and a 4000 x 3000 24-bit bitmap, each decoded alone and then loaded
// and printed, with the PDF's size beside the picture file's.
// Run: build/bin/picture_print_bench [scratch folder]
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <olectl.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "measure.h"

namespace {

using bench::Phase;
namespace fs = std::filesystem;

// A colour gradient with some grain, so a JPEG of it is about as large as a photo's.
GdkPixbuf* photoLike(int width, int height) {
    // Three bytes a pixel with no alpha; each row starts at a multiple of the row stride, which
    // may be longer than width × 3.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // A fixed seed gives the same grain, and so the same encoded sizes, on every run.
    std::minstd_rand grain(7);
    for (int row = 0; row < height; ++row) {
        guchar* p = pixels + static_cast<std::size_t>(stride) * row;
        for (int col = 0; col < width; ++col) {
            const int noise = static_cast<int>(grain() % 32);
            // Red rises across the width, green down the height and blue follows col ^ row, each
            // with 0 to 31 of noise and wrapped by & 0xFF: in an 8000-wide picture, column 4000
            // gives 127 plus noise.
            p[col * 3] = static_cast<guchar>((col * 255 / width + noise) & 0xFF);
            p[col * 3 + 1] = static_cast<guchar>((row * 255 / height + noise) & 0xFF);
            p[col * 3 + 2] = static_cast<guchar>(((col ^ row) + noise) & 0xFF);
        }
    }
    return pixbuf;
}

std::vector<char> encoded(GdkPixbuf* pixbuf, const char* type) {
    gchar* buffer = nullptr;
    gsize size = 0;
    // JPEG is saved at quality 90; other types take the library's defaults.
    const bool saved = std::strcmp(type, "jpeg") == 0
                           ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, "quality", "90", nullptr)
                           : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
    std::vector<char> bytes;
    // A failed save leaves bytes empty, which main takes as failure.
    if (saved) bytes.assign(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

IPicture* load(const std::vector<char>& file) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, file.size());
    // The file's bytes are copied into a movable global block; with TRUE, the stream frees the
    // block when it is released.
    std::memcpy(GlobalLock(block), file.data(), file.size());
    GlobalUnlock(block);
    LPSTREAM stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) return nullptr;
    IPicture* picture = nullptr;
    const HRESULT hr = OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture));
    stream->Release();
    return SUCCEEDED(hr) ? picture : nullptr;
}

// The picture across the page's width, as a fitted landscape picture is printed.
bool print(IPicture* picture, const char* document) {
    // A device context on the printer named PDF; its pages become the PDF file that measure then
    // looks for in the scratch folder.
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    LONG hmWidth = 0, hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = document;
    // The picture spans the page's full width in device pixels, and its height follows the
    // picture's HIMETRIC aspect, worked in long long so the product stays exact: 4:3 at 4800
    // pixels wide gives 3600.
    const int w = GetDeviceCaps(dc, HORZRES);
    const int h = static_cast<int>(static_cast<long long>(w) * hmHeight / hmWidth);
    // Each step runs only if the one before it succeeded; Render starts at hmHeight with a
    // negative height because HIMETRIC counts upward, so the picture comes out upright.
    const bool printed = StartDocA(dc, &di) > 0 && StartPage(dc) > 0 &&
                         SUCCEEDED(picture->Render(dc, 0, 0, w, h, 0, hmHeight, hmWidth, -hmHeight, nullptr)) &&
                         EndPage(dc) > 0 && EndDoc(dc) > 0;
    DeleteDC(dc);
    return printed;
}

bool measure(const char* name, const std::vector<char>& file, const fs::path& scratch) {
    std::printf("%s: file %.1f MiB\n", name, file.size() / 1048576.0);
    {
        const std::string title = std::string("  decode alone");
        Phase phase(title.c_str());
        IPicture* picture = load(file);
        if (!picture) return false;
        picture->Release();
        phase.finish();
    }
    {
        Phase phase("  load and print on the PDF printer");
        IPicture* picture = load(file);
        if (!picture) return false;
        const bool printed = print(picture, name);
        picture->Release();
        if (!printed) return false;
        phase.finish();
    }
    // The PDF is the file whose name starts with the document name given to StartDocA; it is
    // removed so a later measure does not count it.
    for (const auto& e : fs::directory_iterator(scratch))
        if (e.path().filename().string().rfind(name, 0) == 0) {
            const double pdf = static_cast<double>(fs::file_size(e.path()));
            std::printf("  PDF %.1f MiB, %.2f times the picture file\n", pdf / 1048576.0, pdf / file.size());
            fs::remove(e.path());
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "picture_print_bench";
    fs::create_directories(scratch);
    // PDF_PRINTER_DIR names the scratch folder, where measure looks for the printed PDF.
    setenv("PDF_PRINTER_DIR", scratch.c_str(), 1);

    std::vector<char> jpeg, bitmap;
    {
        GdkPixbuf* photo = photoLike(8000, 6000);
        jpeg = encoded(photo, "jpeg");
        g_object_unref(photo);
        GdkPixbuf* picture = photoLike(4000, 3000);
        bitmap = encoded(picture, "bmp");
        g_object_unref(picture);
    }
    if (jpeg.empty() || bitmap.empty()) return 1;
    // The bitmap is measured only if the photo succeeded; any failure gives exit code 1.
    return measure("photo 8000 x 6000 JPEG", jpeg, scratch) && measure("bitmap 4000 x 3000 BMP", bitmap, scratch) ? 0 : 1;
}
