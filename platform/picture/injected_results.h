// What tests have armed (see testing.h): the loader's calls ask here. Internal
// to the platform.
#pragma once

#include <windows.h>

namespace picture_detail {

// True when a test has armed `call`; `result` is then what the call answers.
bool InjectedResult(const char* call, HRESULT& result);

// True when a test has every picture report a HIMETRIC size; it is then in
// width and height.
bool HimetricSizeOverridden(LONG& width, LONG& height);

}  // namespace picture_detail
