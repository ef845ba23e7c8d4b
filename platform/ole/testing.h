// Test hooks of the automation stand-ins. Only tests include this.
#pragma once

#include <ole2.h>

namespace ole_testing {

// How many BSTRs and SAFEARRAYs are allocated and not yet freed.
long liveBstrCount();
long liveSafeArrayCount();

// While one exists, every BSTR and SAFEARRAY allocation after the first
// `allowed` ones fails as if memory had run out.
class FailAllocations {
public:
    explicit FailAllocations(long allowed = 0);
    ~FailAllocations();
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;

private:
    long previous_;
};

}  // namespace ole_testing
