/*
 * Keeps the live BSTR and SAFEARRAY counters and the allowance counter that FailAllocations sets
 * to make allocations fail.
 */
#include "allocation.h"

#include "ole/testing.h"

namespace ole::detail {

std::atomic<long> liveBstrs{0};
std::atomic<long> liveSafeArrays{0};

namespace {
// Allocations still allowed while a FailAllocations hook is active; -1 when none is.
std::atomic<long> allowedAllocations{-1};
}  // namespace

// With an allowance of 2, the first two calls succeed and every later call fails. The
// compare-and-swap loop retries if another thread takes the allowance first.
bool allocationAllowed() {
    long allowed = allowedAllocations.load();
    while (allowed >= 0) {
        if (allowed == 0) return false;
        if (allowedAllocations.compare_exchange_weak(allowed, allowed - 1)) return true;
    }
    return true;
}

}  // namespace ole::detail

namespace ole_testing {

long liveBstrCount() { return ole::detail::liveBstrs.load(); }
long liveSafeArrayCount() { return ole::detail::liveSafeArrays.load(); }

// Keeping the previous allowance lets nested hooks restore it when they are destroyed.
FailAllocations::FailAllocations(long allowed) : previous_(ole::detail::allowedAllocations.exchange(allowed)) {}
FailAllocations::~FailAllocations() { ole::detail::allowedAllocations.store(previous_); }

}  // namespace ole_testing
