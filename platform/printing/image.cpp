/*
 * Gives each Image an id from one process-wide atomic counter.
 */
#include "printing/image.h"

#include <atomic>

namespace printing {

std::uint64_t Image::nextId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace printing
