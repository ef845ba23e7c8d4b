// The memory status: the system's memory from the kernel's count of it, and the process's
// address space, which is the address-space limit where one is set.
#include <windows.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "win32/injected_failures.h"

namespace {

// The user part of a 64-bit address space, as the platform reports it without a limit.
constexpr DWORDLONG kUserAddressSpace = DWORDLONG{1} << 47;

// The kernel's memory counts (MemTotal, MemAvailable, SwapTotal, SwapFree...), in bytes; empty
// when they cannot be read.
std::map<std::string, DWORDLONG> systemMemory() {
    std::map<std::string, DWORDLONG> counts;
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, unit;
        DWORDLONG amount = 0;
        if (fields >> name >> amount >> unit && unit == "kB" && name.back() == ':')
            counts[name.substr(0, name.size() - 1)] = amount * 1024;
    }
    return counts;
}

// The bytes of address space the process takes now; false when that cannot be read.
bool addressSpaceInUse(DWORDLONG& bytes) {
    std::ifstream in("/proc/self/statm");
    DWORDLONG pages = 0;
    if (!(in >> pages)) return false;
    bytes = pages * static_cast<DWORDLONG>(sysconf(_SC_PAGESIZE));
    return true;
}

}  // namespace

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
    if (win32_detail::CallFails("GlobalMemoryStatusEx")) return FALSE;
    if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto counts = systemMemory();
    DWORDLONG inUse = 0;
    if (!counts.count("MemTotal") || !counts.count("MemAvailable") || !addressSpaceInUse(inUse)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    const auto count = [&counts](const char* name) {
        const auto found = counts.find(name);
        return found == counts.end() ? DWORDLONG{0} : found->second;
    };
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;

    lpBuffer->ullTotalPhys = count("MemTotal");
    lpBuffer->ullAvailPhys = std::min(count("MemAvailable"), lpBuffer->ullTotalPhys);
    lpBuffer->dwMemoryLoad = lpBuffer->ullTotalPhys == 0
                                 ? 0
                                 : static_cast<DWORD>(100 - lpBuffer->ullAvailPhys * 100 / lpBuffer->ullTotalPhys);
    lpBuffer->ullTotalPageFile = lpBuffer->ullTotalPhys + count("SwapTotal");
    lpBuffer->ullAvailPageFile = lpBuffer->ullAvailPhys + count("SwapFree");
    lpBuffer->ullTotalVirtual = limited ? static_cast<DWORDLONG>(limit.rlim_cur) : kUserAddressSpace;
    lpBuffer->ullAvailVirtual = lpBuffer->ullTotalVirtual > inUse ? lpBuffer->ullTotalVirtual - inUse : 0;
    lpBuffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}
