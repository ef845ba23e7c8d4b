// Test hooks of the kernel stand-ins: failure injection, the command line,
// the reported system version, the "windows"/"device" profile entry, and a
// count of what is still allocated or open. Only tests include this.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace win32_testing {

// While one exists, the named call (e.g. "CreateFileA", "GlobalAlloc",
// "ReadFile") fails with its failure value and leaves `error` as the last
// error: the next `times` calls, or every call when `times` is negative.
// With `after`, the first `after` calls go through before that (e.g. the
// second call alone: times 1, after 1). Armings nest; the newest matching
// one answers.
class FailingCall {
public:
    FailingCall(std::string call, DWORD error, int times = -1, int after = 0);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
};

// While one exists, GetCommandLineA returns `line` exactly as given (tabs,
// runs of blanks and unclosed quotes included).
class CommandLineOverride {
public:
    explicit CommandLineOverride(std::string line);
    ~CommandLineOverride();
    CommandLineOverride(const CommandLineOverride&) = delete;
    CommandLineOverride& operator=(const CommandLineOverride&) = delete;

private:
    std::string line_;
    std::string* previous_;
};

// While one exists, GetVersionExA reports this platform family and version,
// e.g. VER_PLATFORM_WIN32_WINDOWS 4.10 or VER_PLATFORM_WIN32_NT 4.0.
class VersionOverride {
public:
    VersionOverride(DWORD platformId, DWORD major, DWORD minor, DWORD build = 0);
    ~VersionOverride();
    VersionOverride(const VersionOverride&) = delete;
    VersionOverride& operator=(const VersionOverride&) = delete;

private:
    OSVERSIONINFOA info_;
    const OSVERSIONINFOA* previous_;
};

// While one exists, the profile's "windows"/"device" entry holds `entry`
// (e.g. "Office Laser,winspool,Ne00:"), or is missing when it is nullopt.
class DeviceProfileOverride {
public:
    explicit DeviceProfileOverride(std::optional<std::string> entry);
    ~DeviceProfileOverride();
    DeviceProfileOverride(const DeviceProfileOverride&) = delete;
    DeviceProfileOverride& operator=(const DeviceProfileOverride&) = delete;

private:
    std::optional<std::string> entry_;
    const std::optional<std::string>* previous_;
};

// While one exists, the next ReadFile reads `bytes` bytes, then calls `action`
// (which may cut the file short, as another process could) and reads on.
class ReadInterruption {
public:
    ReadInterruption(DWORD bytes, std::function<void()> action);
    ~ReadInterruption();
    ReadInterruption(const ReadInterruption&) = delete;
    ReadInterruption& operator=(const ReadInterruption&) = delete;
};

// What the process holds right now: open file handles and memory blocks not
// yet given back, by allocator.
struct KernelObjectCounts {
    int fileHandles = 0;
    int globalBlocks = 0;
    int localBlocks = 0;
    int heapBlocks = 0;
    bool operator==(const KernelObjectCounts&) const = default;
};
KernelObjectCounts OpenKernelObjects();

}  // namespace win32_testing
