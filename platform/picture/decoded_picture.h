// What the picture loader's decoders make of a file, and what they may spend on it.
// Internal to the platform.
#pragma once

#include <windows.h>

#include "printing/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace picture_detail {

// The most decoded pixels a picture may have: 2^29, 2 GiB at four bytes a pixel, room for
// a 20000 x 20000 photograph. A file declaring more is refused before any pixel is
// allocated, as the platform's loader refuses a picture it cannot hold.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 29;

// Png: pictures that documents place (on a worksheet); OleLoadPicture does not take it.
enum class Format { Bmp, Jpeg, Gif, Icon, Metafile, Png };

struct DecodedPicture {
    int width = 0;
    int height = 0;
    printing::Pixels pixels;  // 0x00RRGGBB on white paper, top row first, rows packed
    LONG himetricWidth = 0;
    LONG himetricHeight = 0;
};

// The format of a file from its first bytes, or false for one the platform does not load
// (an enhanced metafile among them: nothing here renders one).
bool FormatOf(std::string_view bytes, Format& format);

// Whether the file starts as a PNG file does.
bool IsPng(std::string_view bytes);

// How many pixels the decoder of a bitmap, GIF, icon, PNG or placeable metafile will allocate
// for it, as its headers declare, read without decoding anything; false when the headers
// are cut short or make no sense. For a metafile: its size in screen pixels.
bool DeclaredPixels(Format format, std::string_view bytes, std::uint64_t& pixels);

// A placeable metafile's bounding box in HIMETRIC, from its header; false for a header
// that is cut short or has no unit.
bool MetafileHimetricSize(std::string_view bytes, LONG& width, LONG& height);

// Whether the renderer can play a placeable metafile: its header is the standard one and
// every record is present, no larger than the header says records are, up to the closing one.
bool MetafilePlayable(std::string_view bytes);

// The decoders: S_OK with out filled, E_OUTOFMEMORY for a picture beyond kMaxPixels or
// the memory at hand, CTL_E_INVALIDPICTURE for a file that is cut short, corrupt or not
// of its format.
HRESULT DecodeJpeg(std::string_view bytes, DecodedPicture& out);
HRESULT DecodeWithPixbuf(Format format, std::string_view bytes, DecodedPicture& out);

// Decodes the file into the printer's image, the file going with a JPEG's pixels where a
// printer may embed it as it is; the HIMETRIC size in `decoded`, whose pixels move to the image.
HRESULT DecodeImage(Format format, std::string bytes, DecodedPicture& decoded,
                    std::shared_ptr<printing::Image>& image);

}  // namespace picture_detail
