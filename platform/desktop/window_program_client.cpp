// Finds the window program beside the module holding this code (a plug-in's module, or the
// program itself) and runs it with an argument vector, never through a shell.
#include "desktop/window_program.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace desktop {

namespace {

// A variable set to the empty string counts as not named.
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] != '\0';
}

// dladdr on this function finds the module that holds it, a shared library or the executable. For
// example, /opt/app/lib/plugin.so leads to /opt/app/lib/platform-window. The result is empty
// unless that file is executable.
std::string programPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&programPath), &info) == 0 || !info.dli_fname) return {};
    std::string module = info.dli_fname;
    const std::size_t slash = module.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : module.substr(0, slash);
    std::string path = folder + "/" + kWindowProgramName;
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

}  // namespace

bool windowProgramUsable() { return (named("DISPLAY") || named("WAYLAND_DISPLAY")) && !programPath().empty(); }

std::optional<int> runWindowProgram(const std::vector<std::string>& arguments) {
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) return std::nullopt;
    const std::string path = programPath();
    if (path.empty()) return std::nullopt;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn does no PATH lookup, so the full path is used, and the child inherits this
    // process's environment.
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    // A death by a signal is treated like kNoDisplay: the caller gets no answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kNoDisplay) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace desktop
