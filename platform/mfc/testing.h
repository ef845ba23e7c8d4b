// Test hooks of the framework stand-in. Only tests include this.
#pragma once

#include <afxdisp.h>

namespace mfc_testing {

// Framework exception objects made to be released with Delete() and not yet
// released (the preallocated memory exception is not counted).
long liveExceptionCount();

}  // namespace mfc_testing
