/*
 * Writes a ZIP archive to a sink in a single pass. Each entry is a local header whose checksum and
 * sizes are zero, with the data-descriptor flag set. Its data follows, stored or raw-deflated
 * piece by piece as a generator hands it over, and then a data descriptor carrying the real
 * checksum and sizes. add records each entry's metadata and offset in entries_, and finish writes
 * the central directory and the end record from them, so finish must come after every add. offset_
 * counts every byte sent to the sink, and any size or offset beyond 32 bits throws.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace workbook_testing {

namespace {

// Little-endian, low byte first, as every ZIP field is stored.
void put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

// General-purpose bit 3: the checksum and sizes are given in a descriptor after the data, not in
// the local header.
constexpr uint16_t kDataDescriptorFlag = 0x0008;
constexpr uint16_t kDosTime = 0x6000;  // 12:00:00
constexpr uint16_t kDosDate = 0x5A21;  // 2025-01-01

// ZIP64 is not written: tests need nothing that large.
uint32_t checked32(uint64_t value) {
    if (value > UINT32_MAX) throw std::length_error("the archive would need ZIP64");
    return static_cast<uint32_t>(value);
}

}  // namespace

ZipWriter::ZipWriter(Sink sink) : sink_(std::move(sink)) {}

// Every write except the deflated output goes through here, which keeps offset_ equal to the bytes
// sent.
void ZipWriter::put(const std::string& bytes) {
    sink_(bytes.data(), bytes.size());
    offset_ += bytes.size();
}

void ZipWriter::add(const std::string& name, std::string_view content, Options options) {
    bool given = false;
    // A one-shot generator: the first call hands over the whole content and says more; the second
    // adds nothing and ends the entry, and that empty final piece is what sends Z_FINISH.
    add(name, [&](std::string& piece) {
        if (given) return false;
        piece.append(content);
        given = true;
        return true;
    }, options);
}

void ZipWriter::add(const std::string& name, const Generator& generator, Options options) {
    // The entry's offset is taken before its header is written; the central directory points
    // readers to it.
    Written entry{name, options, 0, 0, 0, checked32(offset_)};
    std::string header;
    // The local file header signature.
    put32(header, 0x04034b50);
    put16(header, options.localVersion);
    put16(header, kDataDescriptorFlag);
    put16(header, options.deflate ? 8 : 0);
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, 0);  // crc and sizes follow the data
    put32(header, 0);
    put32(header, 0);
    put16(header, static_cast<uint16_t>(name.size()));
    put16(header, 0);
    header += name;
    put(header);

    z_stream stream{};
    // Negative window bits ask zlib for raw deflate, without its own header and trailer, as the
    // ZIP deflate method expects.
    if (options.deflate && deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The checksum's start value.
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0, compressed = 0;
    std::string piece, out(1 << 16, '\0');
    bool more = true;
    while (more) {
        piece.clear();
        more = generator(piece);
        // The checksum and size are taken over the bytes before compression.
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
        size += piece.size();
        if (!options.deflate) {
            put(piece);
            compressed += piece.size();
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        int status;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            // Only the last piece finishes the stream; earlier pieces may leave output pending
            // inside zlib.
            status = deflate(&stream, more ? Z_NO_FLUSH : Z_FINISH);
            const std::size_t produced = out.size() - stream.avail_out;
            sink_(out.data(), produced);
            // The compressed output goes straight to the sink, so offset_ is advanced here rather
            // than by put.
            offset_ += produced;
            compressed += produced;
        } while (stream.avail_out == 0 || (!more && status != Z_STREAM_END));
    }
    if (options.deflate) deflateEnd(&stream);
    // The flip goes into the recorded value, which both the descriptor and the central directory
    // write.
    entry.crc = static_cast<uint32_t>(crc) ^ options.checksumFlip;
    entry.size = checked32(size);
    entry.compressedSize = checked32(compressed);
    std::string descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, entry.crc);
    put32(descriptor, entry.compressedSize);
    put32(descriptor, entry.size);
    put(descriptor);
    entries_.push_back(std::move(entry));
}

void ZipWriter::finish() {
    // The directory starts where the last entry's descriptor ended; the end record gives this
    // offset.
    const uint32_t start = checked32(offset_);
    std::string directory;
    for (const Written& entry : entries_) {
        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        put16(directory, entry.options.centralVersion);
        put16(directory, kDataDescriptorFlag);
        put16(directory, entry.options.deflate ? 8 : 0);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, entry.crc);
        put32(directory, entry.compressedSize);
        put32(directory, entry.size);
        put16(directory, static_cast<uint16_t>(entry.name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        // Each record points back to its entry's local header.
        put32(directory, entry.offset);
        directory += entry.name;
    }
    put(directory);
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The number of entries on this disk and in all, one and the same here.
    put16(end, static_cast<uint16_t>(entries_.size()));
    put16(end, static_cast<uint16_t>(entries_.size()));
    put32(end, checked32(directory.size()));
    put32(end, start);
    put16(end, 0);
    put(end);
}

// All bytes are appended to one string; with the entries stored, the result can be handed straight
// to code that reads archives.
std::string storedArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string archive;
    ZipWriter writer([&](const char* bytes, std::size_t size) { archive.append(bytes, size); });
    ZipWriter::Options stored;
    stored.deflate = false;
    for (const auto& [name, content] : entries) writer.add(name, content, stored);
    writer.finish();
    return archive;
}

}  // namespace workbook_testing
