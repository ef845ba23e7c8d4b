#include "part_compressor.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

namespace excel_model::detail {

namespace {

// ISA-L's fastest level: on a sheet of numbers its files are within 1 % of zlib's level 6, at
// several times zlib's level 1 speed.
constexpr uint32_t kLevel = 1;
// Four threads save a full sheet of numbers in a few percent of what writing it with zlib takes;
// more would add to the memory the pieces under way hold more than they take off the time.
constexpr unsigned kMaxThreads = 4;
constexpr std::size_t kMaxSlice = std::size_t{1} << 30;
constexpr std::size_t kMinRoom = std::size_t{1} << 16;

unsigned threadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

}  // namespace

// One thread's compression state and the buffer it makes its pieces in.
struct PartCompressor::Deflater {
    isal_zstream stream;
    std::vector<uint8_t> levelBuffer = std::vector<uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::string plain;
};

const std::string* PartCompressor::Part::next() {
    PartCompressor& owner = *owner_;
    if (read_ == count_) return nullptr;
    std::unique_lock lock(owner.mutex_);
    Piece& piece = owner.pieces_[first_ + read_];
    if (piece.state == State::Waiting) {
        // Nobody has taken it yet: this thread makes it rather than wait.
        piece.state = State::Working;
        ++owner.held_;
        lock.unlock();
        compress(piece, *std::make_unique<Deflater>());
        lock.lock();
        piece.state = State::Done;
    }
    owner.pieceDone_.wait(lock, [&] { return piece.state == State::Done; });
    piece.state = State::Taken;
    --owner.held_;
    // The buffer of the piece read before goes back for another piece.
    current_.swap(piece.compressed);
    if (piece.compressed.capacity() > 0) owner.spare_.push_back(std::move(piece.compressed));
    owner.workToDo_.notify_one();
    lock.unlock();
    ++read_;
    if (piece.failure) std::rethrow_exception(piece.failure);
    crc_ = static_cast<uint32_t>(crc32_combine(crc_, piece.crc, static_cast<z_off_t>(piece.size)));
    size_ += piece.size;
    return &current_;
}

PartCompressor::PartCompressor() : maxHeld_(2 * threadCount()) {}

PartCompressor::~PartCompressor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (auto& thread : threads_) thread.join();
}

PartCompressor::Part& PartCompressor::add(std::size_t pieces, PieceMaker make) {
    std::lock_guard lock(mutex_);
    Part& part = parts_.emplace_back();
    part.owner_ = this;
    part.first_ = pieces_.size();
    part.count_ = std::max<std::size_t>(pieces, 1);
    part.make_ = std::move(make);
    for (std::size_t i = 0; i < part.count_; ++i) pieces_.emplace_back(&part, i);
    // Threads start with the first part; a part of one piece is compressed by its reader.
    const std::size_t wanted = std::min<std::size_t>(threadCount(), pieces_.size() - 1);
    try {
        while (threads_.size() < wanted) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the parts' readers make the pieces the others leave.
    }
    workToDo_.notify_all();
    return part;
}

void PartCompressor::work() {
    const auto deflater = std::make_unique<Deflater>();
    std::unique_lock lock(mutex_);
    while (true) {
        while (nextWaiting_ < pieces_.size() && pieces_[nextWaiting_].state != State::Waiting) ++nextWaiting_;
        if (stopping_) return;
        if (nextWaiting_ == pieces_.size() || held_ >= maxHeld_) {
            workToDo_.wait(lock);
            continue;
        }
        Piece& piece = pieces_[nextWaiting_];
        piece.state = State::Working;
        ++held_;
        if (!spare_.empty()) {
            piece.compressed = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        compress(piece, *deflater);
        lock.lock();
        piece.state = State::Done;
        pieceDone_.notify_all();
    }
}

void PartCompressor::compress(Piece& piece, Deflater& deflater) {
    try {
        std::string& plain = deflater.plain;
        plain.clear();
        piece.part->make_(piece.index, plain);
        piece.size = plain.size();
        piece.crc = crc32_gzip_refl(0, reinterpret_cast<const uint8_t*>(plain.data()), plain.size());

        const bool last = piece.index + 1 == piece.part->count_;
        isal_zstream& stream = deflater.stream;
        isal_deflate_init(&stream);
        stream.level = kLevel;
        stream.level_buf = deflater.levelBuffer.data();
        stream.level_buf_size = static_cast<uint32_t>(deflater.levelBuffer.size());
        std::string& out = piece.compressed;
        // Room for a piece that compresses as a sheet's numbers do; more is made when needed.
        out.resize(plain.size() / 2 + kMinRoom);
        std::size_t consumed = 0, written = 0;
        while (true) {
            // ISA-L counts in 32 bits: a piece beyond that goes in slices.
            const std::size_t slice = std::min<std::size_t>(plain.size() - consumed, kMaxSlice);
            const bool finalSlice = consumed + slice == plain.size();
            // Every piece but the last ends with an empty stored block, on a byte boundary;
            // the last one ends the stream.
            stream.end_of_stream = last && finalSlice ? 1 : 0;
            stream.flush = !last && finalSlice ? SYNC_FLUSH : NO_FLUSH;
            stream.next_in = reinterpret_cast<uint8_t*>(plain.data() + consumed);
            stream.avail_in = static_cast<uint32_t>(slice);
            if (out.size() - written < kMinRoom) out.resize(out.size() * 2);
            const auto room = static_cast<uint32_t>(std::min<std::size_t>(out.size() - written, kMaxSlice));
            stream.next_out = reinterpret_cast<uint8_t*>(out.data() + written);
            stream.avail_out = room;
            if (isal_deflate(&stream) != COMP_OK) throw std::bad_alloc();
            consumed += slice - stream.avail_in;
            written += room - stream.avail_out;
            if (finalSlice && stream.avail_in == 0 && stream.avail_out > 0 &&
                (!last || stream.internal_state.state == ZSTATE_END)) {
                break;
            }
        }
        out.resize(written);
        if (plain.capacity() > (4u << 20)) plain = std::string();  // an unusually large piece
    } catch (...) {
        piece.failure = std::current_exception();
    }
}

}  // namespace excel_model::detail
