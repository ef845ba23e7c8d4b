// Writes small 24-bit BMP pictures for the tests, filled with one colour.
#pragma once

#include <cstdint>
#include <string>

// Builds a bottom-up 24-bit BMP: a 14-byte file header and a 40-byte info header (54 bytes), then
// rows padded to four bytes, each pixel stored blue, green, red. For width 5 a row is 15 bytes
// padded to 16, so a 5 x 2 picture is 54 + 32 = 86 bytes. Every field is little-endian.
inline std::string BmpBytes(int width, int height, std::uint32_t rgb = 0x3366CC)
{
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = (std::uint32_t)rowSize * (std::uint32_t)height;
    std::string bytes;
    auto put16 = [&](std::uint32_t v) {
        bytes += (char)(v & 0xFF);
        bytes += (char)((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bytes += "BM";
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32((std::uint32_t)width);
    put32((std::uint32_t)height);
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(3780);  // 96 pixels per inch
    put32(3780);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes += (char)(rgb & 0xFF);
            bytes += (char)((rgb >> 8) & 0xFF);
            bytes += (char)((rgb >> 16) & 0xFF);
        }
        bytes.append(rowSize - width * 3, '\0');
    }
    return bytes;
}
