// Kernel stand-ins: MulDiv, system texts, memory blocks, version and profile.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/testing.h"

namespace {

struct MulDivCase {
    int number, numerator, denominator, expected;
};

// Each row is traced by hand. 14 * 96 = 1344, and 1344 / 2540 = 0.529, so the result is 1. 21167 *
// 96 = 2032032, which is 32 past 2540 * 800, so the result is 800. The sign follows the count of
// negative operands, so 3 / -2 = -1.5 goes away from zero to -2.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    const MulDivCase cases[] = {
        {13, 96, 2540, 0},           // 0.49 pixel
        {14, 96, 2540, 1},           // 0.53 pixel
        {21167, 96, 2540, 800},      // HIMETRIC of 800 pixels at 96 dpi
        {15875, 600, 2540, 3750},
        {-13, 96, 2540, 0},
        {-14, 96, 2540, -1},
        {14, -96, 2540, -1},
        {14, 96, -2540, -1},
        {-14, -96, -2540, -1},
        {-14, 96, -2540, 1},
        {1, 1, 2, 1},                // exact halves go away from zero
        {-1, 1, 2, -1},
        {3, 1, -2, -2},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 64 bits
        {INT_MIN, 2, 4, INT_MIN / 2},
    };
    // The operands go into the failure message, so a failing row names itself.
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// -1 is also an ordinary result (14 * -96 / 2540 above), so a caller cannot tell failure from it.
// INT_MAX * 4 / 2 is twice INT_MAX and INT_MIN * 4 / 2 is twice INT_MIN, and both lie outside int.
TEST(MulDiv, DivisionByZeroAndOverflowGiveMinusOne) {
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    EXPECT_EQ(MulDiv(INT_MAX, 4, 2), -1);
    EXPECT_EQ(MulDiv(INT_MIN, 4, 2), -1);
}

TEST(FormatMessage, SystemTextsEndInLineBreakAndAreGivenBackWithLocalFree) {
    const DWORD codes[] = {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                           ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PRINTER_NAME, ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_INVALID_HANDLE, ERROR_CANCELLED, ERROR_PRINTER_NOT_FOUND, ERROR_NOT_READY,
                           ERROR_PRINT_CANCELLED, ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED};
    // The snapshot is taken here and compared at the end, which shows that LocalFree gives back
    // every text the loop allocates.
    const auto before = win32_testing::OpenKernelObjects();
    for (DWORD code : codes) {
        LPSTR text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer,
        // hence &text cast to LPSTR. The function allocates the text and stores its address there,
        // and the length it returns leaves out the terminator.
        const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                            code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                            reinterpret_cast<LPSTR>(&text), 0, nullptr);
        ASSERT_NE(text, nullptr) << code;
        EXPECT_EQ(length, std::strlen(text)) << code;
        const std::string message(text);
        EXPECT_GT(message.size(), 3u) << code;
        EXPECT_EQ(message.substr(message.size() - 2), "\r\n") << code;
        // LocalFree gives back null when it frees the block.
        EXPECT_EQ(LocalFree(text), nullptr);
    }
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
}

TEST(FormatMessage, UnknownCodeFailsWithMessageNotFound) {
    LPSTR text = nullptr;
    // Clearing the last error first makes the later check see only a code that this call set.
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, 0x7654321, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    // On failure no buffer is allocated, so the pointer stays null and there is nothing to free.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST(FormatMessage, CallersBufferMustHoldTheWholeText) {
    char small[8];
    // GetProfileStringA cuts text to fit the buffer; this call instead fails with 0 and
    // ERROR_INSUFFICIENT_BUFFER when eight bytes cannot hold the whole text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, small, sizeof small,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char large[200];
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, large, sizeof large, nullptr);
    EXPECT_EQ(length, std::strlen(large));
    EXPECT_GT(length, 0u);
}

TEST(LastError, FailingCallSetsTheChosenCodeForTheChosenNumberOfCalls) {
    {
        // The arguments read as the name of the call, the error code, and how many calls fail.
        // Here the first GlobalAlloc fails, and the second, still in scope, succeeds.
        win32_testing::FailingCall failing("GlobalAlloc", ERROR_OUTOFMEMORY, 1);
        EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUTOFMEMORY));
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
        ASSERT_NE(block, nullptr);
        GlobalFree(block);
    }
    {
        // With no count given, every GlobalLock in this scope fails, including both calls below.
        // GlobalAlloc and GlobalFree are untouched.
        win32_testing::FailingCall failing("GlobalLock", ERROR_INVALID_HANDLE);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
        EXPECT_EQ(GlobalLock(block), nullptr);
        EXPECT_EQ(GlobalLock(block), nullptr);
        GlobalFree(block);
    }
    {
        // The third call alone fails.
        win32_testing::FailingCall failing("GlobalAlloc", ERROR_OUTOFMEMORY, 1, 2);
        // With a fourth argument of 2, two calls succeed before the one failure, so only blocks[2]
        // is null.
        HGLOBAL blocks[4];
        for (HGLOBAL& block : blocks) block = GlobalAlloc(GMEM_MOVEABLE, 16);
        EXPECT_NE(blocks[0], nullptr);
        EXPECT_NE(blocks[1], nullptr);
        EXPECT_EQ(blocks[2], nullptr);
        EXPECT_NE(blocks[3], nullptr);
        for (HGLOBAL block : blocks) GlobalFree(block);
    }
    // Outside every FailingCall scope, the last error is whatever was set last.
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

// GlobalUnlock returns FALSE both when the last lock is released and when the block was not
// locked. Only the last error tells the two apart: NO_ERROR for the first and ERROR_NOT_LOCKED for
// the second.
TEST(Memory, MovableBlockCountsItsLocks) {
    const auto before = win32_testing::OpenKernelObjects();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // A second lock yields the same address and raises the lock count to two.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_TRUE(GlobalUnlock(block));  // still locked once
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    // While it lives, the block counts as one more open global block.
    EXPECT_EQ(win32_testing::OpenKernelObjects().globalBlocks, before.globalBlocks + 1);
    EXPECT_EQ(GlobalFree(block), nullptr);
    // On a handle already freed, GlobalFree fails by returning the handle itself and sets
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GlobalFree(block), block);  // no longer a block
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
}

TEST(Memory, ProcessHeapZeroesOnRequestAndRefusesForeignPointers) {
    const auto before = win32_testing::OpenKernelObjects();
    HANDLE heap = GetProcessHeap();
    auto* bytes = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 64));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(win32_testing::OpenKernelObjects().heapBlocks, before.heapBlocks + 1);
    int local = 0;
    // A pointer the heap did not give out, here a stack variable, is refused with FALSE rather
    // than freed.
    EXPECT_FALSE(HeapFree(heap, 0, &local));
    EXPECT_TRUE(HeapFree(heap, 0, bytes));
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
}

TEST(Memory, FreshBlocksHoldZerosWhateverTheFlags) {
    constexpr SIZE_T kSize = 256;
    // The lambdas capture nothing, so they convert to these plain function pointers; kSize is
    // constexpr and needs no capture.
    struct Allocator {
        const char* name;
        void* (*allocate)();
        void (*free)(void*);
    };
    const Allocator allocators[] = {
        {"fixed global", [] { return static_cast<void*>(GlobalAlloc(GMEM_FIXED, kSize)); },
         [](void* block) { GlobalFree(block); }},
        {"movable global", [] { return static_cast<void*>(GlobalAlloc(GMEM_MOVEABLE, kSize)); },
         [](void* block) { GlobalFree(block); }},
        {"local", [] { return static_cast<void*>(LocalAlloc(LMEM_FIXED, kSize)); },
         [](void* block) { LocalFree(block); }},
        {"heap", [] { return HeapAlloc(GetProcessHeap(), 0, kSize); },
         [](void* block) { HeapFree(GetProcessHeap(), 0, block); }},
    };
    for (const Allocator& allocator : allocators) {
        SCOPED_TRACE(allocator.name);
        // A block written and given back, then a fresh one of its size, which the heap may
        // well make from the same bytes.
        for (int round = 0; round < 2; ++round) {
            // Round one checks a fresh block. Round two allocates again after the 0xAB fill, so a
            // reused block that kept its bytes would show 0xAB here.
            void* block = allocator.allocate();
            ASSERT_NE(block, nullptr);
            const bool movable = std::string(allocator.name) == "movable global";
            // A movable block's handle is not its address and must be locked first; the fixed
            // global, local and heap blocks are used directly.
            auto* bytes = static_cast<unsigned char*>(movable ? GlobalLock(block) : block);
            for (SIZE_T i = 0; i < kSize; ++i) ASSERT_EQ(bytes[i], 0) << i;
            std::memset(bytes, 0xAB, kSize);
            if (movable) GlobalUnlock(block);
            allocator.free(block);
        }
    }
}

// In a child process, under an address-space limit: 0 when the status gives the limit, and as
// free what the process does not take yet, which a block can have and no more.
int statusUnderLimit() {
    // 3 << 30 bytes, which is 3 GiB, set as both the soft and the hard limit.
    constexpr rlim_t kLimit = rlim_t{3} << 30;
    const rlimit limit{kLimit, kLimit};
    // Each failing step returns its own nonzero code, so the exit code checked by EXPECT_EXIT
    // shows where the child stopped.
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 3;
    // The process already takes some address space, so what remains must be strictly below the
    // limit.
    if (status.ullTotalVirtual != kLimit || status.ullAvailVirtual >= kLimit) return 4;
    // 64 << 20 is 64 MiB. A block that much under the available space must be granted, and one
    // that much over must be refused.
    void* most = std::malloc(status.ullAvailVirtual - (64 << 20));
    void* more = std::malloc(status.ullAvailVirtual + (64 << 20));
    return most != nullptr && more == nullptr ? 0 : 5;
}

TEST(Memory, StatusGivesTheSystemsMemoryAndTheAddressSpaceLimit) {
    MEMORYSTATUSEX status{};
    // dwLength left at zero fails with ERROR_INVALID_PARAMETER; it must hold the structure's size.
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);

    // The threadsafe style runs the child as a fresh run of the test binary, so the address-space
    // limit set by statusUnderLimit stays in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(statusUnderLimit()), testing::ExitedWithCode(0), "");
}

TEST(Version, ReportsNtFiveByDefaultAndWhatTheTestAsksFor) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(info.dwMajorVersion, 5u);
    {
        // While this override lives, the calls report its values; when it ends, the default comes
        // back.
        win32_testing::VersionOverride old(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
        ASSERT_TRUE(GetVersionExA(&info));
        EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
        EXPECT_EQ(info.dwMajorVersion, 4u);
        EXPECT_EQ(info.dwMinorVersion, 10u);
    }
    // GetVersionExA accepts only a dwOSVersionInfoSize equal to sizeof(OSVERSIONINFOA), so 12
    // fails with ERROR_INSUFFICIENT_BUFFER.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Profile, DeviceEntryAsTheTestSetsIt) {
    char buffer[1025];
    {
        win32_testing::DeviceProfileOverride entry(std::string("Office Laser,winspool,Ne00:"));
        // 27 is the length of "Office Laser,winspool,Ne00:". Section and key names match without
        // regard to case.
        EXPECT_EQ(GetProfileStringA("windows", "device", "", buffer, sizeof buffer), 27u);
        EXPECT_STREQ(buffer, "Office Laser,winspool,Ne00:");
        EXPECT_EQ(GetProfileStringA("WINDOWS", "Device", "", buffer, sizeof buffer), 27u);
        // Only the device key has an entry, so the default "none  " is returned after losing its
        // two trailing blanks, leaving 4 characters.
        EXPECT_EQ(GetProfileStringA("windows", "spooler", "none  ", buffer, sizeof buffer), 4u);
        EXPECT_STREQ(buffer, "none");
    }
    {
        // nullopt means there is no entry at all, so the empty default is copied and 0 is
        // returned.
        win32_testing::DeviceProfileOverride missing(std::nullopt);
        EXPECT_EQ(GetProfileStringA("windows", "device", "", buffer, sizeof buffer), 0u);
        EXPECT_STREQ(buffer, "");
    }
    {
        // An entry that exists but is empty wins over the default "fallback". The 'x' shows that
        // the buffer is still overwritten with a terminator.
        win32_testing::DeviceProfileOverride empty(std::string(""));
        buffer[0] = 'x';
        EXPECT_EQ(GetProfileStringA("windows", "device", "fallback", buffer, sizeof buffer), 0u);
        EXPECT_STREQ(buffer, "");
    }
    // A value that does not fit is cut to the buffer, which then reads full.
    for (const std::size_t length : {1023u, 1024u, 3000u}) {
        // The buffer holds 1025 bytes, so at most 1024 characters plus the terminator. Lengths
        // 1023 and 1024 fit whole, and 3000 is cut to 1024.
        win32_testing::DeviceProfileOverride longEntry(std::string(length, 'p'));
        const DWORD copied = GetProfileStringA("windows", "device", "", buffer, sizeof buffer);
        EXPECT_EQ(copied, length < 1024 ? length : 1024u) << length;
        EXPECT_EQ(std::strlen(buffer), copied);
    }
}

}  // namespace
