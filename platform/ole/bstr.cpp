// BSTR: a 32-bit byte length, then the UTF-16 text, then a zero character.
// The pointer handed out points at the text.
#include <ole2.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "allocation.h"

namespace {

constexpr size_t prefixSize = sizeof(std::uint32_t);

BSTR allocateBytes(const void* data, size_t byteLength) {
    // The length has to fit the 32-bit prefix, with room for the terminator.
    if (byteLength > std::numeric_limits<std::uint32_t>::max() - prefixSize - 2 * sizeof(OLECHAR)) return nullptr;
    if (!ole::detail::allocationAllowed()) return nullptr;
    // Two zero bytes end a byte-length BSTR and a zero character a text one;
    // rounding up to whole characters gives both.
    const size_t textBytes = (byteLength + 1) / sizeof(OLECHAR) * sizeof(OLECHAR) + sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(prefixSize + textBytes));
    if (!block) return nullptr;
    const std::uint32_t length = static_cast<std::uint32_t>(byteLength);
    std::memcpy(block, &length, prefixSize);
    unsigned char* text = block + prefixSize;
    if (data) {
        std::memcpy(text, data, byteLength);
    } else {
        std::memset(text, 0, byteLength);
    }
    std::memset(text + byteLength, 0, textBytes - byteLength);
    ++ole::detail::liveBstrs;
    return reinterpret_cast<BSTR>(text);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    size_t length = 0;
    while (psz[length]) ++length;
    return allocateBytes(psz, length * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    return allocateBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return allocateBytes(psz, len); }

void SysFreeString(BSTR bstrString) {
    if (!bstrString) return;
    --ole::detail::liveBstrs;
    std::free(reinterpret_cast<unsigned char*>(bstrString) - prefixSize);
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(bstr) - prefixSize, prefixSize);
    return length;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
