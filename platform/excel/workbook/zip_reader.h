// Reads the entries of a ZIP archive (libzip) within fixed bounds, so that a hostile archive
// costs bounded memory and time. An archive whose entries inflate is taken as it is; a checksum
// that does not match refuses the entry read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace excel_model::detail {

class ZipReader {
public:
    // Bounds: the number of entries, the inflated size of one entry held in memory, of one
    // entry streamed (a worksheet), and of all entries together.
    static constexpr std::size_t kMaxEntries = 10000;
    static constexpr uint64_t kMaxHeldEntry = 256ull << 20;
    static constexpr uint64_t kMaxStreamedEntry = 2ull << 30;
    static constexpr uint64_t kMaxTotal = 4ull << 30;

    // Throws PartError with the reason (no such file, not a ZIP archive...).
    explicit ZipReader(const std::string& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Entry names in archive order.
    const std::vector<std::string>& names() const { return names_; }
    // The entry's name as stored: the exact name, else one that differs only in case.
    std::optional<std::string> find(std::string_view name) const;

    std::string read(const std::string& name);
    // Hands the inflated bytes to `sink` piece by piece; the last call has last = true.
    void stream(const std::string& name, uint64_t limit,
                const std::function<void(const char*, std::size_t, bool last)>& sink);

    // The archive, for copying entries from it as they are.
    zip* archive() const { return archive_; }
    // Starts counting the inflated bytes against kMaxTotal afresh (for each saved copy).
    void restartCount() { total_ = 0; }

private:
    void readEntry(const std::string& name, uint64_t limit,
                   const std::function<void(const char*, std::size_t, bool last)>& sink);

    zip* archive_ = nullptr;
    std::vector<std::string> names_;
    uint64_t total_ = 0;
};

}  // namespace excel_model::detail
