// Where the profile's "windows"/"device" entry comes from. Internal to the platform.
#pragma once

#include <optional>
#include <string>

namespace win32_detail {

// The printing layer registers a function that gives the default printer's
// entry, "name,winspool,port", or nothing when there is no default printer.
// Until one is registered the entry is missing.
using DefaultDeviceSource = std::optional<std::string> (*)();
void SetDefaultDeviceSource(DefaultDeviceSource source);

}  // namespace win32_detail
