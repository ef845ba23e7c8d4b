// A picture's pixels as jobs draw them. An image is never changed once made, so jobs share
// it instead of copying it and keep it until their page is written out.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace printing {

// An allocator whose new elements are left as they are instead of cleared: for buffers that
// are written in full at once, where clearing first costs as much as writing.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// A picture's pixels. resize(n) leaves the new pixels undefined: whoever grows it writes every
// one of them (or grows it with a value).
using Pixels = std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>>;

struct Image {
    int width = 0;
    int height = 0;
    Pixels pixels;  // 0x00RRGGBB, top row first, rows packed
    // The JPEG file that the pixels were decoded from, if they were: a PDF embeds it as it is.
    std::string jpeg;
    // Tells this image from every other one made in the process, for as long as it runs.
    std::uint64_t id = nextId();

    static std::uint64_t nextId();
};

}  // namespace printing
