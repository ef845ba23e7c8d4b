// Bookkeeping shared by the BSTR and SAFEARRAY allocators: live counts and
// the test hook that makes allocations fail.
#pragma once

#include <atomic>

namespace ole::detail {

extern std::atomic<long> liveBstrs;
extern std::atomic<long> liveSafeArrays;

// False when the test hook says this allocation is to fail.
bool allocationAllowed();

}  // namespace ole::detail
