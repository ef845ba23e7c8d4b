// JPEG pictures through libjpeg. The decoder's warnings count as failures: libjpeg warns
// when the data ends early or is damaged, and then makes up what is missing (grey rows
// for a cut baseline file), which is no picture to print.
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include <olectl.h>

#include "picture/decoded_picture.h"

namespace picture_detail {
namespace {

constexpr int kHimetricPerInch = 2540;
constexpr int kScreenPixelsPerInch = 96;
// libjpeg's own working memory (a progressive file keeps every coefficient until its last
// scan), beyond the decoded pixels.
constexpr long kWorkingMemory = 2L << 30;

struct Errors {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf exit;
};

[[noreturn]] void leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->exit, 1);
}

// Counts warnings and says nothing: the program reports in its own boxes.
void count(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

// A CMYK pixel (as libjpeg gives it, one byte each in that order) on paper. Adobe's files
// store the inks inverted.
std::uint32_t paperFromInks(std::uint32_t inks, bool inverted) {
    std::uint32_t c = inks & 0xFF, m = (inks >> 8) & 0xFF, y = (inks >> 16) & 0xFF, k = inks >> 24;
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
}

// The whole decode between setjmp and the calls that may leave through it: no object with
// a destructor lives in this frame.
HRESULT decode(jpeg_decompress_struct& info, Errors& errors, std::string_view bytes,
               DecodedPicture& out) {
    if (setjmp(errors.exit)) {
        const int code = errors.manager.msg_code;
        return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? E_OUTOFMEMORY
                                                                            : CTL_E_INVALIDPICTURE;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (pixels == 0) return CTL_E_INVALIDPICTURE;
    if (pixels > kMaxPixels) return E_OUTOFMEMORY;
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Four bytes a pixel either way: blue, green, red and an unused one, or the four inks.
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4)
        return CTL_E_INVALIDPICTURE;
    // Not cleared: every row is decoded into place, and a picture that fails on the way is
    // thrown away whole. std::bad_alloc leaves by the caller.
    out.pixels.resize(pixels);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* const first = out.pixels.data() + std::size_t{info.output_scanline} * info.output_width;
        JSAMPROW row = reinterpret_cast<JSAMPROW>(first);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return CTL_E_INVALIDPICTURE;
        for (std::uint32_t* pixel = first; pixel != first + info.output_width; ++pixel)
            *pixel = inks ? paperFromInks(*pixel, info.saw_Adobe_marker) : *pixel & 0xFFFFFF;
    }
    jpeg_finish_decompress(&info);
    if (errors.manager.num_warnings != 0) return CTL_E_INVALIDPICTURE;
    out.width = static_cast<int>(info.image_width);
    out.height = static_cast<int>(info.image_height);
    return S_OK;
}

}  // namespace

HRESULT DecodeJpeg(std::string_view bytes, DecodedPicture& out) {
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = count;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kWorkingMemory;
    HRESULT result;
    try {
        result = decode(info, errors, bytes, out);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    }
    jpeg_destroy_decompress(&info);
    if (FAILED(result)) {
        out = DecodedPicture{};
        return result;
    }
    out.himetricWidth = MulDiv(out.width, kHimetricPerInch, kScreenPixelsPerInch);
    out.himetricHeight = MulDiv(out.height, kHimetricPerInch, kScreenPixelsPerInch);
    return S_OK;
}

}  // namespace picture_detail
