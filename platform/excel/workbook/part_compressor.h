// Deflates the parts of a saved copy on several threads (ISA-L). A part comes in pieces that
// can be made independently (a band of a worksheet's rows, a slice of a generated part); each
// piece is made and compressed on its own and ends on a byte boundary, so that the pieces
// joined in order are one deflate stream, as parallel gzip tools join theirs, and the part's
// checksum is the pieces' checksums combined. Parts are compressed in the order they are
// added, several at a time, and only a bounded number of pieces waits to be read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace excel_model::detail {

class PartCompressor {
public:
    // Appends piece `index` of a part to `out`; called on any of the compressor's threads.
    using PieceMaker = std::function<void(std::size_t index, std::string& out)>;

    class Part {
    public:
        // The next compressed bytes of the part, in order, or null once it is complete.
        // Rethrows what making a piece threw.
        const std::string* next();
        // Once complete: the inflated size and its CRC-32.
        uint64_t size() const { return size_; }
        uint32_t crc() const { return crc_; }

    private:
        friend class PartCompressor;
        PartCompressor* owner_ = nullptr;
        std::size_t first_ = 0;  // its first piece among the compressor's
        std::size_t count_ = 0;
        std::size_t read_ = 0;   // pieces handed out
        PieceMaker make_;
        std::string current_;
        uint64_t size_ = 0;
        uint32_t crc_ = 0;
    };

    PartCompressor();
    ~PartCompressor();
    PartCompressor(const PartCompressor&) = delete;
    PartCompressor& operator=(const PartCompressor&) = delete;

    // A part of `pieces` pieces (at least one). The part stays valid as long as the compressor.
    Part& add(std::size_t pieces, PieceMaker make);

private:
    enum class State : uint8_t { Waiting, Working, Done, Taken };
    struct Piece {
        Piece(Part* part, std::size_t index) : part(part), index(index) {}
        Part* part;
        std::size_t index;  // within its part
        State state = State::Waiting;
        std::string compressed;
        uint64_t size = 0;
        uint32_t crc = 0;
        std::exception_ptr failure;
    };
    struct Deflater;

    void work();
    // Makes and compresses a piece claimed by this thread; called without the lock.
    static void compress(Piece& piece, Deflater& deflater);

    std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable pieceDone_;
    std::deque<Part> parts_;
    std::deque<Piece> pieces_;
    std::vector<std::string> spare_;  // buffers of pieces read, for the next ones
    std::size_t nextWaiting_ = 0;  // no piece before it waits
    std::size_t held_ = 0;         // pieces being made or done and not yet read
    std::size_t maxHeld_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace excel_model::detail
