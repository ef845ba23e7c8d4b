// Small picture files for tests, written byte by byte or by libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstddef> and <cstdio>: it uses size_t and FILE without declaring them

namespace picture_files {

// A JPEG whose every row is `row` (`components` samples a pixel in `space`).
inline std::string encodeJpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive,
                              std::vector<JSAMPLE> row, bool arithmetic = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    info.arith_code = arithmetic;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// A JPEG of one colour (0xRRGGBB), baseline or progressive, Huffman- or arithmetic-coded.
inline std::string Jpeg(int width, int height, bool progressive, std::uint32_t rgb = 0x3366CC,
                        bool arithmetic = false) {
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {JSAMPLE(rgb >> 16), JSAMPLE(rgb >> 8), JSAMPLE(rgb)});
    return encodeJpeg(width, height, 3, JCS_RGB, progressive, row, arithmetic);
}

// A JPEG of four inks, stored inverted as Adobe's programs store them: black ink none, the
// others the complement of the colour's red, green and blue.
inline std::string CmykJpeg(int width, int height, std::uint32_t rgb) {
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {JSAMPLE(rgb >> 16), JSAMPLE(rgb >> 8), JSAMPLE(rgb), 0xFF});
    return encodeJpeg(width, height, 4, JCS_CMYK, false, row);
}

// A GIF of two colours, red and blue, written by hand: upper half red, lower half blue.
// Every pixel is its own code, with a clear code before each pair so that codes stay
// three bits wide. Its one image may cover only part of the picture (the screen, in the
// format's words).
inline std::string Gif(int width, int height, int screenWidth = 0, int screenHeight = 0) {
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

// An icon of one 32-bit image of one colour (0xRRGGBB), with its transparency mask.
inline std::string Icon(int width, int height, std::uint32_t rgb = 0x3366CC) {
    std::string bytes;
    auto word = [&bytes](std::uint32_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    auto dword = [&word](std::uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    const std::uint32_t maskRow = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::uint32_t imageSize = 40 + 4 * width * height + maskRow * height;
    word(0);
    word(1);  // an icon
    word(1);  // of one image
    bytes += static_cast<char>(width);
    bytes += static_cast<char>(height);
    word(0);
    word(1);   // planes
    word(32);  // bits per pixel
    dword(imageSize);
    dword(22);  // where the image starts
    for (std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(2 * height)}) dword(v);
    word(1);
    word(32);
    for (int i = 0; i < 6; ++i) dword(0);
    for (int i = 0; i < width * height; ++i) dword(0xFF000000 | rgb);
    bytes.append(maskRow * height, '\0');
    return bytes;
}

// A placeable metafile whose bounding box is width x height units, unitsPerInch to the
// inch, filled with one colour (0xRRGGBB) without an outline.
inline std::string Metafile(int width, int height, int unitsPerInch, std::uint32_t rgb = 0x3366CC) {
    std::string records;
    auto word = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto record = [&](std::uint32_t function, std::vector<std::uint32_t> parameters) {
        const std::uint32_t words = 3 + static_cast<std::uint32_t>(parameters.size());
        word(records, words & 0xFFFF);
        word(records, words >> 16);
        word(records, function);
        for (std::uint32_t p : parameters) word(records, p);
    };
    const std::uint32_t colourRef = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    record(0x020B, {0, 0});                                       // window origin: y, x
    record(0x020C, {std::uint32_t(height), std::uint32_t(width)});  // window extent: y, x
    record(0x02FC, {0, colourRef & 0xFFFF, colourRef >> 16, 0});  // solid brush
    record(0x02FA, {5, 0, 0, 0, 0});                              // null pen
    record(0x012D, {0});                                          // select the brush
    record(0x012D, {1});                                          // and the pen
    record(0x041B, {std::uint32_t(height), std::uint32_t(width), 0, 0});  // rectangle: bottom, right, top, left
    record(0x0000, {});                                                  // end

    std::string file;
    word(file, 0xCDD7);
    word(file, 0x9AC6);  // the placeable key
    word(file, 0);
    for (std::uint32_t v : {0u, 0u, std::uint32_t(width), std::uint32_t(height), std::uint32_t(unitsPerInch), 0u, 0u})
        word(file, v);
    std::uint32_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8;
    word(file, checksum);
    const std::uint32_t totalWords = static_cast<std::uint32_t>(18 + records.size()) / 2;
    for (std::uint32_t v : {1u, 9u, 0x0300u, totalWords & 0xFFFF, totalWords >> 16, 2u, 8u, 0u, 0u})
        word(file, v);
    return file + records;
}

}  // namespace picture_files
