// The process's command line and module handle.
#include <windows.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "win32/process.h"
#include "win32/testing_kernel.h"

namespace {

// Guards every field below; each entry point here locks it before it reads or builds the line.
std::mutex lineMutex;
std::string processLine;
std::size_t argumentsOffset = 0;  // where the arguments after the program start
bool processLineSet = false;
// Set only while a CommandLineOverride lives, and GetCommandLineA then returns its text instead of
// processLine.
std::string* overrideLine = nullptr;

const HINSTANCE processInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

// An argument that already holds a quote is left as it is. Any other argument, the empty one
// included, is wrapped in quotes.
std::string quoteArgument(const std::string& argument) {
    if (argument.find('"') != std::string::npos) return argument;
    return '"' + argument + '"';
}

// For {"prog", "x"} the line becomes "prog" "x" with each word quoted, and argumentsOffset becomes
// 7, where the second token starts. With only a program, the offset is the line's end, so the
// arguments read as empty.
void setLine(const std::vector<std::string>& arguments) {
    processLine.clear();
    argumentsOffset = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) processLine += ' ';
        if (i == 1) argumentsOffset = processLine.size();
        processLine += quoteArgument(arguments[i]);
    }
    if (arguments.size() < 2) argumentsOffset = processLine.size();
    processLineSet = true;
}

// A process whose entry is not ours (a test runner) takes its arguments from
// the kernel's record of them.
void setLineFromProc() {
    // The record ends each argument with a NUL, and stepping past each NUL keeps the last one from
    // adding an empty argument. A record that cannot be read gives an empty line.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    setLine(arguments);
}

}  // namespace

namespace win32_detail {

void SetProcessArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    std::lock_guard<std::mutex> lock(lineMutex);
    setLine(arguments);
}

// The pointer goes into processLine, so it holds only until the line is set again. Unlike
// GetCommandLineA, this ignores any override.
LPSTR CommandLineArguments() {
    std::lock_guard<std::mutex> lock(lineMutex);
    if (!processLineSet) setLineFromProc();
    return processLine.data() + argumentsOffset;
}

}  // namespace win32_detail

LPSTR WINAPI GetCommandLineA(void) {
    std::lock_guard<std::mutex> lock(lineMutex);
    if (overrideLine) return overrideLine->data();
    if (!processLineSet) setLineFromProc();
    return processLine.data();
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return processInstance;
}

namespace win32_testing {

// Overrides nest: each one keeps the override it replaced, and its destructor puts that one back,
// so they must end in reverse order of creation.
CommandLineOverride::CommandLineOverride(std::string line) : line_(std::move(line)) {
    std::lock_guard<std::mutex> lock(lineMutex);
    previous_ = overrideLine;
    overrideLine = &line_;
}

CommandLineOverride::~CommandLineOverride() {
    std::lock_guard<std::mutex> lock(lineMutex);
    overrideLine = previous_;
}

}  // namespace win32_testing
