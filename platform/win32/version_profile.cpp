// The system version and the profile's "windows"/"device" entry (the default
// printer as "name,driver,port").
#include <windows.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <strings.h>

#include "win32/injected_failures.h"
#include "win32/profile.h"
#include "win32/testing_kernel.h"

namespace {

// Guards both override pointers and the device source below; GetVersionExA also holds it while
// copying the version out.
std::mutex stateMutex;

// What the stand-in reports unless a test says otherwise: an NT-family system, 5.1.
const OSVERSIONINFOA defaultVersion = {sizeof(OSVERSIONINFOA), 5, 1, 2600, VER_PLATFORM_WIN32_NT, ""};
// Points at the innermost live VersionOverride's info, and is null when none is alive.
const OSVERSIONINFOA* versionOverride = nullptr;

// Points at the innermost live DeviceProfileOverride's entry. A nullopt there means no device
// entry, even when a source is set.
const std::optional<std::string>* deviceOverride = nullptr;
win32_detail::DefaultDeviceSource deviceSource = nullptr;

// An override wins over the source. The source pointer is read under the lock but called after the
// lock is released, so it runs without stateMutex held.
std::optional<std::string> deviceEntry() {
    win32_detail::DefaultDeviceSource source = nullptr;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (deviceOverride) return *deviceOverride;
        source = deviceSource;
    }
    if (source) return source();
    return std::nullopt;
}

// Copies text into the caller's buffer, cut to fit; returns the characters copied.
DWORD copyText(const std::string& text, LPSTR buffer, DWORD size) {
    if (size == 0) return 0;
    // At most size - 1 characters fit before the terminator: with size 1025, a 3000-character text
    // gives 1024.
    const DWORD length = text.size() < size ? static_cast<DWORD>(text.size()) : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

// Copies a list of names, each terminated, the list ended by an extra
// terminator; a list cut to fit returns size - 2, as the platform does.
DWORD copyNameList(const std::string& names, LPSTR buffer, DWORD size) {
    if (size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    // For example, "windows\0" is 8 characters. With size 9 it fits and 8 is returned; with size
    // 5, "win" and two terminators are written and 3 is returned.
    if (names.size() + 1 <= size) {
        std::memcpy(buffer, names.data(), names.size());
        buffer[names.size()] = '\0';
        return static_cast<DWORD>(names.size());
    }
    std::memcpy(buffer, names.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    // An injected failure comes first and leaves the caller's structure untouched.
    if (win32_detail::CallFails("GetVersionExA")) return FALSE;
    if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    *lpVersionInformation = versionOverride ? *versionOverride : defaultVersion;
    lpVersionInformation->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return TRUE;
}

DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize) {
    const std::optional<std::string> device = deviceEntry();
    // With no section name, the sections are listed: "windows" when a device entry exists, and
    // otherwise an empty list.
    if (!lpAppName) return copyNameList(device ? std::string("windows") + '\0' : "", lpReturnedString, nSize);
    const bool windowsSection = strcasecmp(lpAppName, "windows") == 0;
    if (!lpKeyName)
        return copyNameList(windowsSection && device ? std::string("device") + '\0' : "", lpReturnedString, nSize);
    if (windowsSection && strcasecmp(lpKeyName, "device") == 0 && device)
        return copyText(*device, lpReturnedString, nSize);
    // The default loses its trailing blanks.
    std::string fallback = lpDefault ? lpDefault : "";
    // find_last_not_of gives npos for an empty or all-blank default; npos + 1 wraps to 0, and the
    // whole string is erased.
    fallback.erase(fallback.find_last_not_of(' ') + 1);
    return copyText(fallback, lpReturnedString, nSize);
}

namespace win32_detail {

void SetDefaultDeviceSource(DefaultDeviceSource source) {
    std::lock_guard<std::mutex> lock(stateMutex);
    deviceSource = source;
}

}  // namespace win32_detail

namespace win32_testing {

// Overrides stack. Each saves the pointer it replaces, and its destructor puts that pointer back,
// so overrides must end in reverse order of creation, as scoped objects do.
VersionOverride::VersionOverride(DWORD platformId, DWORD major, DWORD minor, DWORD build)
    : info_{sizeof(OSVERSIONINFOA), major, minor, build, platformId, ""} {
    std::lock_guard<std::mutex> lock(stateMutex);
    previous_ = versionOverride;
    versionOverride = &info_;
}

VersionOverride::~VersionOverride() {
    std::lock_guard<std::mutex> lock(stateMutex);
    versionOverride = previous_;
}

// Stacks the same way as VersionOverride. entry_ lives in the object, so the pointer stays valid
// until the destructor restores the previous one.
DeviceProfileOverride::DeviceProfileOverride(std::optional<std::string> entry) : entry_(std::move(entry)) {
    std::lock_guard<std::mutex> lock(stateMutex);
    previous_ = deviceOverride;
    deviceOverride = &entry_;
}

DeviceProfileOverride::~DeviceProfileOverride() {
    std::lock_guard<std::mutex> lock(stateMutex);
    deviceOverride = previous_;
}

}  // namespace win32_testing
