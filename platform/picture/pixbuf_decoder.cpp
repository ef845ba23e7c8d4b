// Bitmaps, GIFs, icons, PNGs and placeable metafiles through gdk-pixbuf's decoders. The size
// that a file declares is checked first, since a decoder allocates all of it at once.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <olectl.h>

#include <algorithm>
#include <memory>
#include <new>

#include "picture/decoded_picture.h"

namespace picture_detail {
namespace {

constexpr int kHimetricPerInch = 2540;
constexpr int kScreenPixelsPerInch = 96;
constexpr std::size_t kChunk = 1 << 20;

const char* loaderName(Format format) {
    switch (format) {
    case Format::Bmp: return "bmp";
    case Format::Gif: return "gif";
    case Format::Icon: return "ico";
    case Format::Metafile: return "wmf";
    case Format::Png: return "png";
    case Format::Jpeg: break;
    }
    return nullptr;
}

// Which rows of the image the decoder has filled in. The bitmap and icon decoders take a
// file that ends early without complaint, leaving rows unfilled (and the PNG one is held to
// the same check); the GIF decoder refuses a
// cut file itself, and a metafile's records are counted before it is decoded.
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

// The decoded image's pixels laid on white paper: transparent parts come out white.
void paperPixels(GdkPixbuf* pixbuf, DecodedPicture& out) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    out.pixels.resize(static_cast<std::size_t>(width) * height);  // every pixel is written below
    for (int row = 0; row < height; ++row) {
        const guchar* p = data + static_cast<std::size_t>(row) * stride;
        std::uint32_t* o = out.pixels.data() + static_cast<std::size_t>(row) * width;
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
    out.width = width;
    out.height = height;
}

// Keeps gdk-pixbuf's complaints about a broken file off the terminal while it decodes one:
// the program reports in its own boxes.
class QuietDecoders {
public:
    QuietDecoders()
        : handler_(g_log_set_handler(kDomain,
                                     static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                                 G_LOG_LEVEL_MESSAGE),
                                     [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr)) {}
    ~QuietDecoders() { g_log_remove_handler(kDomain, handler_); }
    QuietDecoders(const QuietDecoders&) = delete;
    QuietDecoders& operator=(const QuietDecoders&) = delete;

private:
    static constexpr const char* kDomain = "GdkPixbuf";
    const guint handler_;
};

struct LoaderRelease {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

}  // namespace

HRESULT DecodeWithPixbuf(Format format, std::string_view bytes, DecodedPicture& out) {
    std::uint64_t pixels = 0;
    if (!DeclaredPixels(format, bytes, pixels)) return CTL_E_INVALIDPICTURE;
    if (pixels > kMaxPixels) return E_OUTOFMEMORY;
    const bool metafile = format == Format::Metafile;
    int metafileWidth = 0, metafileHeight = 0;
    if (metafile) {
        if (!MetafilePlayable(bytes) || !MetafileHimetricSize(bytes, out.himetricWidth, out.himetricHeight))
            return CTL_E_INVALIDPICTURE;
        // Drawn at the screen's resolution: its pixels are then its size in screen pixels.
        metafileWidth = MulDiv(out.himetricWidth, kScreenPixelsPerInch, kHimetricPerInch);
        metafileHeight = MulDiv(out.himetricHeight, kScreenPixelsPerInch, kHimetricPerInch);
        if (metafileWidth <= 0 || metafileHeight <= 0) return CTL_E_INVALIDPICTURE;
    }

    const QuietDecoders quiet;
    std::unique_ptr<GdkPixbufLoader, LoaderRelease> loader(
        gdk_pixbuf_loader_new_with_type(loaderName(format), nullptr));
    if (!loader) return CTL_E_INVALIDPICTURE;
    if (metafile) gdk_pixbuf_loader_set_size(loader.get(), metafileWidth, metafileHeight);
    RowsFilled filled;
    g_signal_connect(loader.get(), "area-prepared", G_CALLBACK(RowsFilled::prepared), &filled);
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(RowsFilled::updated), &filled);
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kChunk) {
        const std::string_view chunk = bytes.substr(at, kChunk);
        ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(chunk.data()),
                                     chunk.size(), nullptr);
    }
    ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
    const bool rowsChecked = format == Format::Bmp || format == Format::Icon || format == Format::Png;
    GdkPixbuf* pixbuf = ok && (!rowsChecked || filled.all()) ? gdk_pixbuf_loader_get_pixbuf(loader.get())
                                                             : nullptr;
    if (!pixbuf || gdk_pixbuf_get_width(pixbuf) <= 0 || gdk_pixbuf_get_height(pixbuf) <= 0 ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3)
        return CTL_E_INVALIDPICTURE;
    paperPixels(pixbuf, out);
    if (!metafile) {
        out.himetricWidth = MulDiv(out.width, kHimetricPerInch, kScreenPixelsPerInch);
        out.himetricHeight = MulDiv(out.height, kHimetricPerInch, kScreenPixelsPerInch);
    }
    return S_OK;
}

}  // namespace picture_detail
