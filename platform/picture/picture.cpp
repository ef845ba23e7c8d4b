// OleLoadPicture and IPicture over gdk-pixbuf. The loader takes the formats of the
// platform's own picture loader, recognised by their first bytes: BMP, JPEG, GIF and ICO.
// A picture keeps its pixels, and a JPEG its file too, and hands both to the device
// context's StretchDIBits path, which shares them with the print job instead of copying.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <olectl.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture/injected_results.h"
#include "picture/testing.h"
#include "win32/print/stretch_image.h"

namespace {

std::atomic<int> livePictures{0};

constexpr int kHimetricPerInch = 2540;
constexpr int kScreenPixelsPerInch = 96;
constexpr ULONG kChunk = 1 << 20;

class Picture final : public IPicture {
public:
    Picture(std::shared_ptr<const printing::Image> image, SHORT type)
        : image_(std::move(image)), width_(image_->width), height_(image_->height), type_(type) {
        ++livePictures;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPicture) {
            *ppv = static_cast<IPicture*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_Type(SHORT* pType) override {
        if (!pType) return E_POINTER;
        *pType = type_;
        return S_OK;
    }
    // The size in HIMETRIC is the pixel size at the screen's 96 pixels per inch.
    HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* pWidth) override {
        if (!pWidth) return E_POINTER;
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::get_Width", injected)) return injected;
        *pWidth = himetricWidth();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* pHeight) override {
        if (!pHeight) return E_POINTER;
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::get_Height", injected)) return injected;
        *pHeight = himetricHeight();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy,
                                     OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                                     OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                                     LPCRECT) override {
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::Render", injected)) return injected;
        if (!hdc || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
        const LONG hmWidth = himetricWidth();
        const LONG hmHeight = himetricHeight();
        if (hmWidth <= 0 || hmHeight <= 0) return E_INVALIDARG;
        // HIMETRIC source coordinates run up from the picture's bottom edge; the pixels are
        // stored from the top.
        auto pixelsAcross = [&](double v) { return v * width_ / hmWidth; };
        auto pixelsDown = [&](double v) { return v * height_ / hmHeight; };
        const int left = static_cast<int>(std::lround(pixelsAcross(xSrc)));
        const int right = static_cast<int>(std::lround(pixelsAcross(static_cast<double>(xSrc) + cxSrc)));
        const int top = static_cast<int>(std::lround(pixelsDown(static_cast<double>(hmHeight) - ySrc)));
        const int bottom =
            static_cast<int>(std::lround(pixelsDown(static_cast<double>(hmHeight) - ySrc - cySrc)));
        if (left == right || top == bottom) return E_INVALIDARG;

        if (gdi::StretchImage(hdc, x, y, cx, cy, left, top, right - left, bottom - top, image_) == 0)
            return E_FAIL;
        return S_OK;
    }

private:
    ~Picture() { --livePictures; }

    LONG himetricWidth() const {
        LONG width, height;
        if (picture_detail::HimetricSizeOverridden(width, height)) return width;
        return MulDiv(width_, kHimetricPerInch, kScreenPixelsPerInch);
    }
    LONG himetricHeight() const {
        LONG width, height;
        if (picture_detail::HimetricSizeOverridden(width, height)) return height;
        return MulDiv(height_, kHimetricPerInch, kScreenPixelsPerInch);
    }

    std::shared_ptr<const printing::Image> image_;
    int width_;
    int height_;
    SHORT type_;
    std::atomic<ULONG> refs_{1};
};

// The loader for the first bytes of a file, or null for a format the platform does not load.
const char* formatOf(const std::vector<guchar>& head) {
    auto starts = [&head](std::initializer_list<guchar> magic) {
        return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
    };
    if (starts({'B', 'M'})) return "bmp";
    if (starts({0xFF, 0xD8, 0xFF})) return "jpeg";
    if (starts({'G', 'I', 'F', '8'})) return "gif";
    if (starts({0, 0, 1, 0})) return "ico";
    return nullptr;
}

// Whether a printer may embed the JPEG file as it is: grey or colour files, of one or three
// components. Writers disagree on how four-component (CMYK) files store their inks, and the
// decoder's reading of them is the one to print.
bool embeddable(const std::string& jpeg) {
    const auto byte = [&jpeg](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    std::size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                           marker != 0xC8 && marker != 0xCC;
        if (frame) return at + 10 <= jpeg.size() && (byte(at + 9) == 1 || byte(at + 9) == 3);
        if (marker == 0xDA) return false;  // scan data before any frame header
        at += 2 + (static_cast<std::size_t>(byte(at + 2)) << 8 | byte(at + 3));
    }
    return false;
}

// The decoded image's pixels laid on white paper: transparent parts come out white.
std::vector<std::uint32_t> paperPixels(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const guchar* p = data + static_cast<std::size_t>(row) * stride;
        std::uint32_t* o = out.data() + static_cast<std::size_t>(row) * width;
        for (int col = 0; col < width; ++col, p += channels) {
            std::uint32_t r = p[0], g = p[1], b = p[2];
            if (alpha) {
                const std::uint32_t a = p[3];
                r = (r * a + 255 * (255 - a) + 127) / 255;
                g = (g * a + 255 * (255 - a) + 127) / 255;
                b = (b * a + 255 * (255 - a) + 127) / 255;
            }
            o[col] = (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

// Which rows of the image the decoder has filled in. The bitmap and icon decoders take a
// file that ends early without complaint, leaving rows unfilled; such a picture is not
// taken. (The JPEG and GIF decoders report a short file themselves.)
struct RowsFilled {
    std::vector<bool> rows;
    static void prepared(GdkPixbufLoader* loader, gpointer self) {
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        static_cast<RowsFilled*>(self)->rows.assign(
            pixbuf ? static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf)) : 0, false);
    }
    static void updated(GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer self) {
        auto& rows = static_cast<RowsFilled*>(self)->rows;
        for (gint row = std::max(y, 0); row < y + height && row < static_cast<gint>(rows.size()); ++row)
            rows[static_cast<std::size_t>(row)] = true;
    }
    bool all() const {
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](bool b) { return b; });
    }
};

// Feeds the stream to a decoder chunk by chunk; null when it does not decode.
IPicture* decode(LPSTREAM stream, ULONG limit) {
    std::vector<guchar> chunk(std::min(limit, kChunk));
    ULONG total = 0;
    ULONG got = 0;
    if (FAILED(stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got)) || got == 0)
        return nullptr;
    chunk.resize(got);
    const char* format = formatOf(chunk);
    if (!format) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, nullptr);
    if (!loader) return nullptr;
    // A JPEG's file goes with its pixels: the printer embeds it as it is.
    const bool jpeg = std::strcmp(format, "jpeg") == 0;
    std::string source;
    RowsFilled filled;
    g_signal_connect(loader, "area-prepared", G_CALLBACK(RowsFilled::prepared), &filled);
    g_signal_connect(loader, "area-updated", G_CALLBACK(RowsFilled::updated), &filled);
    bool ok = true;
    for (;;) {
        if (!gdk_pixbuf_loader_write(loader, chunk.data(), got, nullptr)) {
            ok = false;
            break;
        }
        if (jpeg) source.append(reinterpret_cast<const char*>(chunk.data()), got);
        total += got;
        if (total >= limit) break;
        chunk.resize(std::min(limit - total, kChunk));
        if (FAILED(stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got))) {
            ok = false;
            break;
        }
        if (got == 0) break;
    }
    const bool rowsChecked = std::strcmp(format, "bmp") == 0 || std::strcmp(format, "ico") == 0;
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok && (!rowsChecked || filled.all());
    IPicture* picture = nullptr;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf && gdk_pixbuf_get_width(pixbuf) > 0 && gdk_pixbuf_get_height(pixbuf) > 0 &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) >= 3) {
        const SHORT type = std::strcmp(format, "ico") == 0 ? PICTYPE_ICON : PICTYPE_BITMAP;
        auto image = std::make_shared<printing::Image>();
        image->width = gdk_pixbuf_get_width(pixbuf);
        image->height = gdk_pixbuf_get_height(pixbuf);
        image->pixels = paperPixels(pixbuf);
        if (jpeg && embeddable(source)) image->jpeg = std::move(source);
        picture = new Picture(std::move(image), type);
    }
    g_object_unref(loader);
    return picture;
}

}  // namespace

namespace picture_testing {
int LivePictures() { return livePictures; }
}  // namespace picture_testing

HRESULT WINAPI OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj) {
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    HRESULT injected;
    if (picture_detail::InjectedResult("OleLoadPicture", injected)) return injected;
    if (!lpstream || lSize < 0) return E_INVALIDARG;
    if (riid != IID_IPicture && riid != IID_IUnknown) return E_NOINTERFACE;
    const ULONG limit = lSize == 0 ? ~ULONG{0} : static_cast<ULONG>(lSize);
    IPicture* picture = decode(lpstream, limit);
    if (!picture) return CTL_E_INVALIDPICTURE;
    *lplpvObj = picture;
    return S_OK;
}
