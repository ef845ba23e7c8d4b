// Shared pieces of the kernel stand-ins. Internal to the platform.
#pragma once

#include <windows.h>

#include "win32/testing_kernel.h"

namespace win32_detail {

// The platform's error code for a C library errno value.
DWORD Win32ErrorFromErrno(int error);

// Adds what each table holds to the counts.
void countBlocks(win32_testing::KernelObjectCounts& counts);
void countFiles(win32_testing::KernelObjectCounts& counts);

}  // namespace win32_detail
