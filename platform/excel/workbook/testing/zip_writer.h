// Writes ZIP archives entry by entry, for tests and the fuzz target: entries
// streamed from a generator (a part inflating to gigabytes costs no memory),
// stored or deflated, and headers that differ where a test wants them to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook_testing {

class ZipWriter {
public:
    using Sink = std::function<void(const char* bytes, std::size_t size)>;
    // Appends the next piece of an entry to its argument; false once there is no more.
    using Generator = std::function<bool(std::string& piece)>;

    struct Options {
        bool deflate = true;
        // The version needed to extract, in the local header and in the central directory.
        uint16_t localVersion = 20;
        uint16_t centralVersion = 20;
        // Xor-ed into the checksum recorded for the entry: nonzero makes it wrong.
        uint32_t checksumFlip = 0;
    };

    explicit ZipWriter(Sink sink);
    void add(const std::string& name, const Generator& generator, Options options);
    void add(const std::string& name, std::string_view content, Options options);
    void add(const std::string& name, std::string_view content) { add(name, content, Options{}); }
    // Writes the central directory; nothing may be added after it.
    void finish();

private:
    struct Written {
        std::string name;
        Options options;
        uint32_t crc, compressedSize, size, offset;
    };
    void put(const std::string& bytes);

    Sink sink_;
    uint64_t offset_ = 0;
    std::vector<Written> entries_;
};

// A whole archive in memory from (name, content) pairs, entries stored.
std::string storedArchive(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace workbook_testing
