// A picture's pixels as jobs draw them. An image is never changed once made, so jobs share
// it instead of copying it and keep it until their page is written out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printing {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first, rows packed
    // The JPEG file that the pixels were decoded from, if they were: a PDF embeds it as it is.
    std::string jpeg;
    // Tells this image from every other one made in the process, for as long as it runs.
    std::uint64_t id = nextId();

    static std::uint64_t nextId();
};

}  // namespace printing
