#include "picture/image_file.h"

#include <olectl.h>

#include "picture/decoded_picture.h"

namespace picture_detail {

namespace {

// Whether a printer may embed the JPEG file as it is: grey or colour files, of one or three
// components, coded as a PDF reader must read them (Huffman-coded 8-bit samples, sequential
// or progressive; not arithmetic-coded ones). Writers disagree on how four-component (CMYK)
// files store their inks, and the decoder's reading of them is the one to print.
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
        if (frame)
            return marker <= 0xC2 && at + 10 <= jpeg.size() && byte(at + 4) == 8 &&
                   (byte(at + 9) == 1 || byte(at + 9) == 3);
        if (marker == 0xDA) return false;  // scan data before any frame header
        at += 2 + (static_cast<std::size_t>(byte(at + 2)) << 8 | byte(at + 3));
    }
    return false;
}

}  // namespace

HRESULT DecodeImage(Format format, std::string bytes, DecodedPicture& decoded,
                    std::shared_ptr<printing::Image>& image) {
    const bool jpeg = format == Format::Jpeg;
    const HRESULT hr = jpeg ? DecodeJpeg(bytes, decoded) : DecodeWithPixbuf(format, bytes, decoded);
    if (FAILED(hr)) return hr;
    image = std::make_shared<printing::Image>();
    image->width = decoded.width;
    image->height = decoded.height;
    image->pixels = std::move(decoded.pixels);
    // A JPEG's file goes with its pixels: the printer embeds it as it is.
    if (jpeg && embeddable(bytes)) image->jpeg = std::move(bytes);
    return S_OK;
}

}  // namespace picture_detail

namespace picture {

std::shared_ptr<const printing::Image> decodeImageFile(std::string bytes) {
    using picture_detail::Format;
    Format format = Format::Png;
    if (!picture_detail::IsPng(bytes) &&
        (!picture_detail::FormatOf(bytes, format) ||
         (format != Format::Bmp && format != Format::Jpeg && format != Format::Gif)))
        return nullptr;
    picture_detail::DecodedPicture decoded;
    std::shared_ptr<printing::Image> image;
    if (FAILED(picture_detail::DecodeImage(format, std::move(bytes), decoded, image))) return nullptr;
    return image;
}

}  // namespace picture
