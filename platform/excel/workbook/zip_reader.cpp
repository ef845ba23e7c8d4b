#include "zip_reader.h"

#include "xml.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace excel_model::detail {

namespace {

std::string openFailure(int code) {
    switch (code) {
    case ZIP_ER_NOENT: return "no such file";
    case ZIP_ER_NOZIP: return "not a workbook (not a ZIP archive)";
    case ZIP_ER_INCONS: return "not a workbook (damaged or truncated ZIP archive)";
    case ZIP_ER_MEMORY: return "out of memory";
    default: break;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ZipReader::ZipReader(const std::string& path) {
    int code = 0;
    // No consistency check: sound archives whose local headers differ from the central
    // directory in details are common; what matters is that the entries read inflate.
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
            throw PartError(std::strerror(errno));
        }
        throw PartError(openFailure(code));
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0 || static_cast<uint64_t>(count) > kMaxEntries) {
        zip_discard(archive_);
        throw PartError("not a workbook (" + std::to_string(count) + " ZIP entries)");
    }
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.emplace_back(name ? name : "");
    }
}

ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

std::optional<std::string> ZipReader::find(std::string_view name) const {
    for (const auto& n : names_) {
        if (n == name) return n;
    }
    for (const auto& n : names_) {
        if (equalIgnoringCase(n, name)) return n;
    }
    return std::nullopt;
}

std::string ZipReader::read(const std::string& name) {
    std::string data;
    readEntry(name, kMaxHeldEntry,
              [&](const char* bytes, std::size_t size, bool) { data.append(bytes, size); });
    return data;
}

void ZipReader::stream(const std::string& name, uint64_t limit,
                       const std::function<void(const char*, std::size_t, bool)>& sink) {
    readEntry(name, limit, sink);
}

void ZipReader::readEntry(const std::string& name, uint64_t limit,
                          const std::function<void(const char*, std::size_t, bool)>& sink) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, name.c_str(), ZIP_FL_ENC_RAW, &stat) != 0) {
        throw PartError("the ZIP entry '" + excerpt(name) + "' cannot be read");
    }
    const auto tooLarge = [&] {
        return PartError("the ZIP entry '" + excerpt(name) + "' inflates beyond " +
                         std::to_string(limit >> 20) + " MiB");
    };
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) throw tooLarge();
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen(archive_, name.c_str(), ZIP_FL_ENC_RAW), &zip_fclose);
    if (!file) {
        throw PartError("the ZIP entry '" + excerpt(name) + "' cannot be read (" +
                        zip_strerror(archive_) + ")");
    }
    std::vector<char> buffer(1 << 16);
    uint64_t size = 0;
    while (true) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            throw PartError("the ZIP entry '" + excerpt(name) + "' is damaged (" +
                            zip_file_strerror(file.get()) + ")");
        }
        size += static_cast<uint64_t>(got);
        total_ += static_cast<uint64_t>(got);
        // The declared size may lie: count what really comes out.
        if (size > limit) throw tooLarge();
        if (total_ > kMaxTotal) {
            throw PartError("the archive inflates beyond " + std::to_string(kMaxTotal >> 30) + " GiB");
        }
        sink(buffer.data(), static_cast<std::size_t>(got), got == 0);
        if (got == 0) break;
    }
}

}  // namespace excel_model::detail
