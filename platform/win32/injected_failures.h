// Failure points of the Win32 stand-ins: a call asks here whether a test has
// made it fail (see testing_kernel.h). Internal to the platform.
#pragma once

namespace win32_detail {

// True when a test has made `call` fail now; the last error is then already
// set to the code the test chose, and the call returns its failure value.
bool CallFails(const char* call);

}  // namespace win32_detail
