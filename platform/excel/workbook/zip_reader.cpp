/*
 * Opens a ZIP archive with libzip, keeps its entry names, and reads entries under a per-entry
 * limit and an archive-wide total shared by every read until restartCount. readEntry looks up the
 * entry's stat; an unencrypted deflated entry with a known CRC is opened raw and inflated by
 * EntryInflater with ISA-L, and its CRC and size are checked at the end. Every other entry goes
 * through libzip's own decompression. Each piece passes through deliver, which counts bytes before
 * handing them to the sink. An entry whose compressed size is 1 MiB or more, or unknown, is
 * inflated on a helper thread that fills three buffers ahead of the reader.
 */
#include "zip_reader.h"

#include "xml.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace excel_model::detail {

namespace {

// libzip's text for one of its error codes, so that a damaged entry reads the same whichever
// code inflated it.
std::string zipErrorText(int code) {
    // The text is copied into a std::string before zip_error_fini frees what zip_error_strerror
    // built.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The codes a user is most likely to meet get a wording of their own; any other code falls back to
// libzip's text.
std::string openFailure(int code) {
    switch (code) {
    case ZIP_ER_NOENT: return "no such file";
    case ZIP_ER_NOZIP: return "not a workbook (not a ZIP archive)";
    case ZIP_ER_INCONS: return "not a workbook (damaged or truncated ZIP archive)";
    case ZIP_ER_MEMORY: return "out of memory";
    default: break;
    }
    return zipErrorText(code);
}

// Sizes are compared first, so std::equal never reads past the end of b. Characters go through
// unsigned char because a negative char passed to tolower is undefined. For example,
// "xl/Workbook.xml" matches "XL/workbook.xml".
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An entry this large is inflated on a thread of its own, a few pieces ahead of its reader,
// so that inflating and reading share two cores.
constexpr uint64_t kInflateAheadFrom = uint64_t{1} << 20;

// Inflates a deflated entry (ISA-L) piece by piece, checking the stream as it goes.
class EntryInflater {
public:
    using Damaged = std::function<PartError(const std::string& why)>;

    EntryInflater(zip_file_t* file, Damaged damaged) : file_(file), damaged_(std::move(damaged)) {
        isal_inflate_init(state_.get());
    }
    // With a helper running, stopping_ is set under the lock and the helper is woken, so
    // inflateAhead returns at its next wait. It is then joined, because it still uses file_,
    // state_ and buffers_.
    ~EntryInflater() {
        if (!ahead_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        ahead_.join();
    }
    EntryInflater(const EntryInflater&) = delete;
    EntryInflater& operator=(const EntryInflater&) = delete;

    // Must come before the first next(), which picks its mode by whether ahead_ is joinable.
    void runAhead() {
        try {
            ahead_ = std::thread([this] { inflateAhead(); });
        } catch (const std::system_error&) {
            // No thread to be had: the reader inflates as it reads.
        }
    }
    // The next inflated bytes; empty at the stream's end. Throws PartError for a damaged entry.
    std::string_view next() {
        // Without a helper, buffer 0 is refilled on every call, so the returned view holds only
        // until the next call.
        if (!ahead_.joinable()) {
            const std::size_t got = inflate(buffers_[0]);
            return {buffers_[0].data(), got};
        }
        std::unique_lock lock(mutex_);
        // The reader asking again means it is done with the piece handed out last, so that buffer
        // goes back to the helper.
        if (reading_) {
            // The piece read before is free again.
            free_.push_back(*reading_);
            reading_.reset();
            changed_.notify_all();
        }
        // Queued pieces are always handed out before a stored failure is rethrown, so bytes reach
        // the reader in stream order.
        changed_.wait(lock, [&] { return !ready_.empty() || failure_; });
        if (ready_.empty()) std::rethrow_exception(failure_);
        const auto [index, size] = ready_.front();
        ready_.pop_front();
        reading_ = index;
        return {buffers_[index].data(), size};
    }
    uint32_t crc() const { return crc_; }

private:
    // Three buffers: one being read, one being filled and one waiting. free_ starts with all
    // three.
    static constexpr std::size_t kPieces = 3;

    // Fills `out` as far as the stream goes; 0 at its end.
    std::size_t inflate(std::vector<char>& out) {
        inflate_state& state = *state_;
        std::size_t filled = 0;
        // When the state has used up its input, up to 64 KiB of compressed bytes are read. A
        // zip_fread result of 0 marks the end of input.
        while (filled < out.size() && state.block_state != ISAL_BLOCK_FINISH) {
            if (state.avail_in == 0 && !inputEnded_) {
                const zip_int64_t got = zip_fread(file_, input_.data(), input_.size());
                if (got < 0) throw damaged_(zip_file_strerror(file_));
                inputEnded_ = got == 0;
                state.next_in = reinterpret_cast<uint8_t*>(input_.data());
                state.avail_in = static_cast<uint32_t>(got);
            }
            state.next_out = reinterpret_cast<uint8_t*>(out.data() + filled);
            state.avail_out = static_cast<uint32_t>(out.size() - filled);
            // The input left before the call shows afterwards whether isal_inflate made any
            // progress.
            const uint32_t pending = state.avail_in;
            if (isal_inflate(&state) < 0) throw damaged_(zipErrorText(ZIP_ER_COMPRESSED_DATA));
            const std::size_t got = out.size() - filled - state.avail_out;
            // Nothing more comes out of what is left: the entry was cut short.
            if (got == 0 && inputEnded_ && state.avail_in == pending && state.block_state != ISAL_BLOCK_FINISH) {
                throw damaged_(zipErrorText(ZIP_ER_INCONS));
            }
            // Only one thread inflates at a time, so crc_ covers the inflated bytes in order.
            // crc() is read after next() returns empty, which comes after the helper's last write
            // under the lock.
            crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const uint8_t*>(out.data() + filled), got);
            filled += got;
        }
        return filled;
    }

    // Takes a free buffer under the lock, then inflates with the lock released so the reader can
    // consume meanwhile. A zero-size piece marks the end, and the helper stops after queueing it.
    // Any exception is stored in failure_ for next() to rethrow. The lock may be released when the
    // exception is thrown, so it is taken again first.
    void inflateAhead() {
        std::unique_lock lock(mutex_);
        try {
            while (true) {
                changed_.wait(lock, [&] { return !free_.empty() || stopping_; });
                if (stopping_) return;
                const std::size_t index = free_.back();
                free_.pop_back();
                lock.unlock();
                const std::size_t got = inflate(buffers_[index]);
                lock.lock();
                ready_.emplace_back(index, got);
                changed_.notify_all();
                if (got == 0) return;
            }
        } catch (...) {
            if (!lock.owns_lock()) lock.lock();
            failure_ = std::current_exception();
            changed_.notify_all();
        }
    }

    zip_file_t* file_;
    Damaged damaged_;
    std::unique_ptr<inflate_state> state_ = std::make_unique<inflate_state>();
    std::vector<char> input_ = std::vector<char>(std::size_t{1} << 16);
    std::vector<std::vector<char>> buffers_ = std::vector<std::vector<char>>(kPieces, std::vector<char>(std::size_t{1} << 18));
    bool inputEnded_ = false;
    uint32_t crc_ = 0;

    std::thread ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Indices into buffers_ that the helper may fill. free_ is popped from its back, but ready_
    // keeps the order.
    std::vector<std::size_t> free_{0, 1, 2};
    std::deque<std::pair<std::size_t, std::size_t>> ready_;  // buffer and size, in order
    std::optional<std::size_t> reading_;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

}  // namespace

ZipReader::ZipReader(const std::string& path) {
    int code = 0;
    // No consistency check: sound archives whose local headers differ from the central
    // directory in details are common; what matters is that the entries read inflate.
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        // Failures to open or read the file itself are reported with the system's errno text.
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
            throw PartError(std::strerror(errno));
        }
        throw PartError(openFailure(code));
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // A negative count is refused as well. The archive is discarded here because the destructor
    // does not run when the constructor throws.
    if (count < 0 || static_cast<uint64_t>(count) > kMaxEntries) {
        zip_discard(archive_);
        throw PartError("not a workbook (" + std::to_string(count) + " ZIP entries)");
    }
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // A null name becomes "", so names_[i] stays the name of entry i.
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
    // An exact match anywhere wins over a case-insensitive one. Among several case-insensitive
    // matches, the first in archive order is returned.
    for (const auto& n : names_) {
        if (equalIgnoringCase(n, name)) return n;
    }
    return std::nullopt;
}

std::string ZipReader::read(const std::string& name) {
    std::string data;
    // Holds the whole entry in memory, bounded by kMaxHeldEntry (256 MiB). The last flag is not
    // needed here.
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
    // The declared size is only a first check. deliver counts again what actually comes out.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) throw tooLarge();
    // A deflated entry is inflated here, several times faster than libzip would; every
    // other one (stored, encrypted, another method) is left to libzip.
    const bool deflated = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_DEFLATE &&
                          (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method == ZIP_EM_NONE &&
                          (stat.valid & ZIP_STAT_CRC);
    // ZIP_FL_COMPRESSED makes libzip hand over the stored bytes without inflating or checking
    // them, which is why a valid CRC is required before taking this path.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen(archive_, name.c_str(), ZIP_FL_ENC_RAW | (deflated ? ZIP_FL_COMPRESSED : 0)), &zip_fclose);
    if (!file) {
        throw PartError("the ZIP entry '" + excerpt(name) + "' cannot be read (" +
                        zip_strerror(archive_) + ")");
    }
    const auto damaged = [&](const std::string& why) {
        return PartError("the ZIP entry '" + excerpt(name) + "' is damaged (" + why + ")");
    };
    uint64_t size = 0;
    // The declared size may lie: count what really comes out.
    const auto deliver = [&](const char* bytes, std::size_t got, bool last) {
        size += got;
        total_ += got;
        if (size > limit) throw tooLarge();
        if (total_ > kMaxTotal) {
            throw PartError("the archive inflates beyond " + std::to_string(kMaxTotal >> 30) + " GiB");
        }
        sink(bytes, got, last);
    };
    const auto readRaw = [&](char* into, std::size_t capacity) {
        const zip_int64_t got = zip_fread(file.get(), into, capacity);
        if (got < 0) throw damaged(zip_file_strerror(file.get()));
        return static_cast<std::size_t>(got);
    };
    // Here libzip inflates and verifies. The first zero-length read is delivered with last = true
    // and ends the entry.
    if (!deflated) {
        std::vector<char> buffer(1 << 16);
        while (true) {
            const std::size_t got = readRaw(buffer.data(), buffer.size());
            deliver(buffer.data(), got, got == 0);
            if (got == 0) return;
        }
    }
    EntryInflater inflater(file.get(), damaged);
    // A small entry is inflated on the calling thread, without starting a helper.
    if (!(stat.valid & ZIP_STAT_COMP_SIZE) || stat.comp_size >= kInflateAheadFrom) inflater.runAhead();
    while (true) {
        const std::string_view piece = inflater.next();
        if (piece.empty()) break;
        deliver(piece.data(), piece.size(), false);
    }
    // The final last = true call comes only after this check, so a sink sees last only for an
    // entry whose CRC and declared size matched. Earlier pieces have already been delivered by
    // then.
    if (inflater.crc() != stat.crc || ((stat.valid & ZIP_STAT_SIZE) && size != stat.size)) {
        throw damaged(zipErrorText(ZIP_ER_CRC));
    }
    deliver("", 0, true);
}

}  // namespace excel_model::detail
