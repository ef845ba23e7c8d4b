// Memory blocks: global and local blocks (fixed or movable, with lock counts)
// and the process heap. Every block is kept in one table so that a handle can
// be checked and tests can see what is still allocated.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/injected_failures.h"
#include "win32/kernel_objects.h"
#include "win32/testing_kernel.h"

namespace {

enum class Allocator { global, local, heap };

struct Block {
    void* data;
    SIZE_T size;
    bool moveable;
    int locks;
    Allocator allocator;
};

std::mutex blocksMutex;
// Keyed by handle: a fixed block's handle is its address; a movable block's
// handle is a token that no address can equal (malloc aligns to 16).
std::unordered_map<void*, Block> blocks;
std::uintptr_t nextMovableToken = 0;

const HANDLE processHeap = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x150004));

// Every fresh block holds zeros, whatever the flags: what a caller leaves unwritten then shows
// nothing that the heap held before.
void* allocateBytes(SIZE_T size) { return std::calloc(1, size == 0 ? 1 : size); }

HANDLE allocateBlock(Allocator allocator, UINT flags, SIZE_T size) {
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // A movable block of no bytes exists only as a discarded handle.
    void* data = nullptr;
    if (!(moveable && size == 0)) {
        data = allocateBytes(size);
        if (!data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    std::lock_guard<std::mutex> lock(blocksMutex);
    void* handle = data;
    if (moveable) handle = reinterpret_cast<void*>((++nextMovableToken << 4) | 0x4);
    blocks[handle] = {data, size, moveable, 0, allocator};
    return handle;
}

// Frees a global or local block; true when the handle named one.
bool freeBlock(HANDLE handle) {
    void* data = nullptr;
    {
        std::lock_guard<std::mutex> lock(blocksMutex);
        auto it = blocks.find(handle);
        if (it == blocks.end() || it->second.allocator == Allocator::heap) return false;
        data = it->second.data;
        blocks.erase(it);
    }
    std::free(data);
    return true;
}

}  // namespace

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    if (win32_detail::CallFails("LocalAlloc")) return nullptr;
    return allocateBlock(Allocator::local, uFlags, uBytes);
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    if (!hMem || freeBlock(hMem)) return nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
}

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (win32_detail::CallFails("GlobalAlloc")) return nullptr;
    return allocateBlock(Allocator::global, uFlags, dwBytes);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    if (!hMem || freeBlock(hMem)) return nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    if (win32_detail::CallFails("GlobalLock")) return nullptr;
    std::unique_lock<std::mutex> lock(blocksMutex);
    auto it = blocks.find(hMem);
    if (it == blocks.end() || it->second.allocator == Allocator::heap) {
        lock.unlock();
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block& block = it->second;
    if (!block.data) {
        lock.unlock();
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (block.moveable) ++block.locks;
    return block.data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    std::unique_lock<std::mutex> lock(blocksMutex);
    auto it = blocks.find(hMem);
    if (it == blocks.end() || it->second.allocator == Allocator::heap) {
        lock.unlock();
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block& block = it->second;
    if (block.locks == 0) {
        lock.unlock();
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --block.locks;
    const bool stillLocked = block.locks > 0;
    lock.unlock();
    // FALSE with NO_ERROR: the block is now unlocked.
    if (!stillLocked) SetLastError(NO_ERROR);
    return stillLocked ? TRUE : FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    std::unique_lock<std::mutex> lock(blocksMutex);
    auto it = blocks.find(hMem);
    if (it == blocks.end() || it->second.allocator == Allocator::heap) {
        lock.unlock();
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

HANDLE WINAPI GetProcessHeap(void) { return processHeap; }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD, SIZE_T dwBytes) {
    // HeapAlloc leaves the last error alone when it fails.
    if (hHeap != processHeap) return nullptr;
    if (win32_detail::CallFails("HeapAlloc")) return nullptr;
    void* data = allocateBytes(dwBytes);
    if (!data) return nullptr;
    std::lock_guard<std::mutex> lock(blocksMutex);
    blocks[data] = {data, dwBytes, false, 0, Allocator::heap};
    return data;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
    if (hHeap != processHeap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpMem) return TRUE;
    {
        std::lock_guard<std::mutex> lock(blocksMutex);
        auto it = blocks.find(lpMem);
        if (it == blocks.end() || it->second.allocator != Allocator::heap) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        blocks.erase(it);
    }
    std::free(lpMem);
    return TRUE;
}

namespace win32_detail {

void countBlocks(win32_testing::KernelObjectCounts& counts) {
    std::lock_guard<std::mutex> lock(blocksMutex);
    for (const auto& [handle, block] : blocks) {
        switch (block.allocator) {
        case Allocator::global: ++counts.globalBlocks; break;
        case Allocator::local: ++counts.localBlocks; break;
        case Allocator::heap: ++counts.heapBlocks; break;
        }
    }
}

}  // namespace win32_detail
