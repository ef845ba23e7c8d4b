// libFuzzer's byte mutations on a ZIP archive mostly break its checksums, and
// a workbook reader refuses those in its first steps. This mutator takes the
// archive apart, mutates the inflated bytes of one entry and packs it again,
// so that the reader's XML handling gets fuzzed as much as the archive's.
#include "workbook/testing/zip_writer.h"

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::optional<Entries> entriesOf(const uint8_t* data, std::size_t size, std::size_t maxSize) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) return std::nullopt;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(archive, &zip_discard);
    Entries entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && i < 256; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || stat.size > maxSize) {
            return std::nullopt;
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
            zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!file) return std::nullopt;
        std::string content(stat.size, '\0');
        if (zip_fread(file.get(), content.data(), content.size()) != static_cast<zip_int64_t>(content.size())) {
            return std::nullopt;
        }
        entries.emplace_back(stat.name, std::move(content));
    }
    return entries;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    std::minstd_rand random(seed);
    auto entries = entriesOf(data, size, maxSize);
    if (!entries || entries->empty() || random() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::string& content = (*entries)[random() % entries->size()].second;
    const std::size_t used = content.size();
    content.resize(used + 1024);
    content.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(content.data()), used, content.size()));
    const std::string archive = workbook_testing::storedArchive(*entries);
    if (archive.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, archive.data(), archive.size());
    return archive.size();
}
