// Speed and memory of printing a large picture: a 8000 x 6000 24-bit bitmap (about 137 MiB)
// loaded through the picture loader and printed on one page of the built-in PDF printer.
// Run: build/bin/picture_print_bench [scratch folder]
#include <olectl.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "measure.h"

namespace {

using bench::Phase;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A bottom-up 24-bit bitmap file of a colour gradient, in a movable block.
HGLOBAL bitmapFile() {
    const std::size_t stride = (static_cast<std::size_t>(kWidth) * 3 + 3) & ~std::size_t{3};
    const std::size_t pixels = stride * kHeight;
    const std::size_t size = 54 + pixels;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    auto put = [p](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) p[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    std::memset(p, 0, 54);
    p[0] = 'B';
    p[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kWidth, 4);
    put(22, kHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(pixels), 4);
    for (int row = 0; row < kHeight; ++row) {
        unsigned char* r = p + 54 + stride * row;
        for (int col = 0; col < kWidth; ++col) {
            r[col * 3] = static_cast<unsigned char>(col);
            r[col * 3 + 1] = static_cast<unsigned char>(row);
            r[col * 3 + 2] = static_cast<unsigned char>(col ^ row);
        }
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "picture_print_bench";
    fs::create_directories(scratch);
    setenv("PDF_PRINTER_DIR", scratch.c_str(), 1);

    HGLOBAL block = bitmapFile();
    IPicture* picture = nullptr;
    {
        Phase phase("load 8000 x 6000 bitmap");
        LPSTREAM stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) return 1;
        const HRESULT hr = OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture));
        stream->Release();
        if (FAILED(hr)) return 1;
        phase.finish();
    }
    {
        Phase phase("print on the PDF printer");
        HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        LONG hmWidth = 0, hmHeight = 0;
        picture->get_Width(&hmWidth);
        picture->get_Height(&hmHeight);
        DOCINFOA di{};
        di.cbSize = sizeof di;
        di.lpszDocName = "picture_print_bench";
        const int w = GetDeviceCaps(dc, HORZRES);
        const int h = static_cast<int>(static_cast<long long>(w) * kHeight / kWidth);
        if (StartDocA(dc, &di) <= 0 || StartPage(dc) <= 0 ||
            FAILED(picture->Render(dc, 0, 0, w, h, 0, hmHeight, hmWidth, -hmHeight, nullptr)) ||
            EndPage(dc) <= 0 || EndDoc(dc) <= 0)
            return 1;
        DeleteDC(dc);
        phase.finish();
    }
    picture->Release();
    for (const auto& e : fs::directory_iterator(scratch))
        if (e.path().filename().string().rfind("picture_print_bench", 0) == 0) {
            std::printf("%-28s %8.1f MiB\n", "PDF file", fs::file_size(e.path()) / 1048576.0);
            fs::remove(e.path());
        }
    return 0;
}
