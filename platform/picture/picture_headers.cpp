// What a picture file's headers declare, read before any decoder sees the file.
#include <algorithm>
#include <cstdlib>

#include "picture/decoded_picture.h"

namespace picture_detail {
namespace {

constexpr int kScreenPixelsPerInch = 96;
constexpr int kHimetricPerInch = 2540;

// Little-endian and big-endian fields; a field beyond the end reads as absent.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool has(std::size_t at, std::size_t size) const {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }
    std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    std::uint32_t u16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::int64_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::int64_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint32_t u32be(std::size_t at) const {
        return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    }
    std::string_view view(std::size_t at, std::size_t size) const { return bytes_.substr(at, size); }

private:
    std::string_view bytes_;
};

std::uint64_t area(std::int64_t width, std::int64_t height) {
    return static_cast<std::uint64_t>(std::llabs(width)) * static_cast<std::uint64_t>(std::llabs(height));
}

// A bitmap file: file header, then the bitmap header with the size.
bool bitmapPixels(const Reader& r, std::uint64_t& pixels) {
    if (!r.has(14, 4)) return false;
    if (r.u32(14) == 12) {  // the oldest header, with 16-bit sizes
        if (!r.has(18, 4)) return false;
        pixels = area(r.u16(18), r.u16(20));
        return true;
    }
    if (!r.has(18, 8)) return false;
    pixels = area(r.i32(18), r.i32(22));
    return true;
}

// The GIF's screen and every image on it: the canvas grows to hold an image that reaches
// beyond the screen. Blocks after a cut end the walk; the decoder refuses the cut itself.
bool gifPixels(const Reader& r, std::uint64_t& pixels) {
    if (!r.has(6, 7)) return false;
    std::uint64_t width = r.u16(6), height = r.u16(8);
    std::size_t at = 13;
    auto colourTable = [&r](std::size_t flagsAt) -> std::size_t {
        const std::uint32_t flags = r.byte(flagsAt);
        return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
    };
    auto skipSubBlocks = [&r, &at] {
        while (r.has(at, 1) && r.byte(at) != 0) at += 1 + r.byte(at);
        ++at;
    };
    at += colourTable(10);
    while (r.has(at, 1)) {
        const std::uint32_t kind = r.byte(at);
        if (kind == 0x21) {  // extension: its label, then data blocks
            at += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {  // image: position, size, flags
            if (!r.has(at, 10)) break;
            width = std::max<std::uint64_t>(width, std::uint64_t{r.u16(at + 1)} + r.u16(at + 5));
            height = std::max<std::uint64_t>(height, std::uint64_t{r.u16(at + 3)} + r.u16(at + 7));
            at += 10 + colourTable(at + 9) + 1;  // then the code size
            skipSubBlocks();
        } else {
            break;  // the trailer, or what a decoder will refuse
        }
    }
    pixels = width * height;
    return true;
}

// An icon: a directory of images, each a bitmap without file header or a PNG; the largest
// counts, whatever its directory entry says. An image that ends beyond the file is a cut:
// the decoder would take one without its transparency mask.
bool iconPixels(const Reader& r, std::uint64_t& pixels) {
    if (!r.has(0, 6)) return false;
    const std::uint32_t count = r.u16(4);
    pixels = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t{i};
        if (!r.has(entry, 16)) return false;
        std::uint64_t width = r.byte(entry) ? r.byte(entry) : 256;
        std::uint64_t height = r.byte(entry + 1) ? r.byte(entry + 1) : 256;
        pixels = std::max(pixels, width * height);
        const std::size_t image = r.u32(entry + 12);
        if (!r.has(image, r.u32(entry + 8))) return false;
        if (r.has(image, 24) && r.view(image, 4) == "\x89PNG")
            pixels = std::max(pixels, std::uint64_t{r.u32be(image + 16)} * r.u32be(image + 20));
        else if (r.has(image, 12))  // the height counts the mask too
            pixels = std::max(pixels, area(r.i32(image + 4), r.i32(image + 8) / 2));
    }
    return true;
}

// The placeable header: the key, a handle, the bounding box in units, units to the inch.
struct MetafileBox {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t unitsPerInch = 0;
};

bool metafileBox(const Reader& r, MetafileBox& box) {
    if (!r.has(0, 22)) return false;
    box.width = std::llabs(r.i16(10) - r.i16(6));
    box.height = std::llabs(r.i16(12) - r.i16(8));
    box.unitsPerInch = r.u16(14);
    return box.unitsPerInch != 0;
}

// Units to some other measure per inch, rounded to the nearest, as MulDiv does.
std::int64_t perInch(std::int64_t units, std::int64_t measurePerInch, std::int64_t unitsPerInch) {
    return (units * measurePerInch + unitsPerInch / 2) / unitsPerInch;
}

// A PNG file: its signature, then the header chunk with the size.
bool pngPixels(const Reader& r, std::uint64_t& pixels) {
    if (!r.has(12, 12) || r.view(12, 4) != "IHDR") return false;
    pixels = static_cast<std::uint64_t>(r.u32be(16)) * r.u32be(20);
    return pixels > 0;
}

}  // namespace

bool IsPng(std::string_view bytes) { return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }

bool FormatOf(std::string_view bytes, Format& format) {
    auto starts = [bytes](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    using namespace std::string_view_literals;
    if (starts("BM"sv)) format = Format::Bmp;
    else if (starts("\xFF\xD8\xFF"sv)) format = Format::Jpeg;
    else if (starts("GIF8"sv)) format = Format::Gif;
    else if (starts("\0\0\1\0"sv)) format = Format::Icon;
    else if (starts("\xD7\xCD\xC6\x9A"sv)) format = Format::Metafile;
    else return false;
    return true;
}

bool DeclaredPixels(Format format, std::string_view bytes, std::uint64_t& pixels) {
    const Reader r(bytes);
    switch (format) {
    case Format::Bmp: return bitmapPixels(r, pixels);
    case Format::Gif: return gifPixels(r, pixels);
    case Format::Icon: return iconPixels(r, pixels);
    case Format::Png: return pngPixels(r, pixels);
    case Format::Metafile: {
        MetafileBox box;
        if (!metafileBox(r, box)) return false;
        pixels = static_cast<std::uint64_t>(perInch(box.width, kScreenPixelsPerInch, box.unitsPerInch)) *
                 static_cast<std::uint64_t>(perInch(box.height, kScreenPixelsPerInch, box.unitsPerInch));
        return true;
    }
    case Format::Jpeg: break;  // its decoder reads the size itself before allocating
    }
    return false;
}

bool MetafileHimetricSize(std::string_view bytes, LONG& width, LONG& height) {
    MetafileBox box;
    if (!metafileBox(Reader(bytes), box)) return false;
    width = static_cast<LONG>(perInch(box.width, kHimetricPerInch, box.unitsPerInch));
    height = static_cast<LONG>(perInch(box.height, kHimetricPerInch, box.unitsPerInch));
    return true;
}

bool MetafilePlayable(std::string_view bytes) {
    // After the placeable header, the metafile header (nine 16-bit words; the largest record's
    // size in words at 12), then records, each its size in words and its function; a record of
    // three words and function 0 closes. The renderer gives up, with words on the terminal, on
    // any other header size and on a record beyond the largest that the header declares.
    const Reader r(bytes);
    constexpr std::size_t kStart = 22;
    constexpr std::uint32_t kHeaderWords = 9;
    if (!r.has(kStart, 2 * kHeaderWords) || r.u16(kStart + 2) != kHeaderWords) return false;
    const std::uint64_t largestWords = r.u32(kStart + 12);
    std::size_t at = kStart + 2 * kHeaderWords;
    while (r.has(at, 6)) {
        const std::uint64_t words = r.u32(at);
        const std::size_t size = 2 * static_cast<std::size_t>(words);
        if (words < 3 || words - 3 > largestWords || !r.has(at, size)) return false;
        if (words == 3 && r.u16(at + 4) == 0) return true;
        at += size;
    }
    return false;
}

}  // namespace picture_detail
