/*
 * Test helpers that run Xvfb and xdotool as child processes, each through posix_spawnp with an
 * argument vector and an explicit environment. VirtualDisplay starts Xvfb, reads its display
 * number from a pipe wired to descriptor 3, and terminates it on destruction. Each of its queries
 * spawns one xdotool on that display and reads its standard output through a pipe. Child owns one
 * spawned process and kills and reaps it unless wait() already has. ProcessDisplay changes this
 * process's own DISPLAY, and answerWhenShown presses a key from another thread.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktop_testing {

namespace {

using namespace std::chrono_literals;

bool onPath(const std::string& program) {
    // Empty PATH entries are skipped rather than taken as the current folder; "/usr/bin::/bin"
    // checks only /usr/bin and /bin. An unset PATH finds nothing.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    // The pointers point into the strings of `texts`, so they stay valid only while `texts` lives
    // unchanged. spawn keeps its by-value copies alive across posix_spawnp.
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Starts a program; `output` (when not -1) becomes its standard output, `extra` (when not -1)
// its descriptor 3, and the file `errors` (when named) its standard error.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int output = -1,
            int extra = -1, const std::string& errors = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Children read from /dev/null, so none can wait on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (extra >= 0) posix_spawn_file_actions_adddup2(&actions, extra, 3);
    pid_t pid = -1;
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    // argv[0] is looked up on the PATH. Every failure returns -1, which callers treat as "not
    // started".
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Everything a descriptor gives until its end.
std::string readAll(int descriptor) {
    // Retries reads interrupted by signals, and stops at end of file or on any other error with
    // what it has so far. End of file only comes once every write end of the pipe is closed, so
    // callers close their own copy first.
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(descriptor, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

int exitStatus(pid_t pid) {
    int status = 0;
    // Retries on EINTR. A normal exit gives 0 to 255; death by a signal, or a waitpid failure,
    // gives -1.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool toolsInstalled() { return onPath("Xvfb") && onPath("xdotool"); }

// The rfind(..., 0) calls test prefixes. Matching entries are dropped before the new ones are
// added, so each variable appears once; DISPLAY=:0, for example, becomes DISPLAY=:5.
std::vector<std::string> environmentWith(const std::string& display) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            text.rfind("NO_AT_BRIDGE=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("NO_AT_BRIDGE=1");
    return environment;
}

Child::Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& standardError)
    : pid_(spawn(arguments, environment, -1, -1, standardError)) {}

Child::~Child() {
    // SIGKILL and then a reap, so no zombie is left behind. Once wait() has reaped the process,
    // pid_ is -1 and nothing is done.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    exitStatus(pid_);
}

int Child::wait() {
    if (pid_ <= 0) return -1;
    const int status = exitStatus(pid_);
    // A second call to wait() returns -1.
    pid_ = -1;
    return status;
}

VirtualDisplay::VirtualDisplay() {
    // Xvfb picks a display number that is free and writes it to descriptor 3.
    int ends[2];
    // If the pipe cannot be made, server_ stays -1 and name_ stays empty.
    if (::pipe(ends) != 0) return;
    server_ = spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                    environmentWith(""), -1, ends[1]);
    ::close(ends[1]);
    // The write end has already been closed here, so if Xvfb exits without writing, the
    // byte-by-byte read below sees end of file instead of blocking. It reads up to a newline or
    // the end.
    std::string number;
    char digit = 0;
    while (::read(ends[0], &digit, 1) == 1 && digit != '\n') number += digit;
    ::close(ends[0]);
    // Keeps the leading digits; "5\n" read as "5" gives ":5". A first character that is not a
    // digit (end == 0), or a failed spawn, leaves name_ empty.
    const std::size_t end = number.find_first_not_of("0123456789");
    if (server_ > 0 && end > 0 && !number.empty()) name_ = ":" + number.substr(0, end);
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    exitStatus(server_);
}

std::string VirtualDisplay::xdotool(const std::vector<std::string>& arguments, int& status) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int ends[2];
    status = -1;
    if (::pipe(ends) != 0) return {};
    // xdotool's standard output is the pipe's write end, and its DISPLAY is this server.
    const pid_t pid = spawn(command, environmentWith(name_), ends[1]);
    ::close(ends[1]);
    // All output is read before waiting, so a large output cannot fill the pipe and stall the
    // child while this thread waits on it.
    std::string output = pid > 0 ? readAll(ends[0]) : std::string();
    ::close(ends[0]);
    if (pid > 0) status = exitStatus(pid);
    return output;
}

unsigned long VirtualDisplay::waitForWindow(const std::string& title) const {
    // Polls every 100 ms for up to 30 s. strtoul stops at the first newline, so only the first
    // window ID found is returned.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const std::string found = xdotool({"search", "--onlyvisible", "--name", title}, status);
        if (status == 0 && !found.empty()) return std::strtoul(found.c_str(), nullptr, 10);
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

bool VirtualDisplay::showsWindow(const std::string& title) const {
    int status = 0;
    return !xdotool({"search", "--onlyvisible", "--name", title}, status).empty() && status == 0;
}

bool VirtualDisplay::press(unsigned long window, const std::string& key) const {
    int status = 0;
    // --sync makes xdotool wait until the window has the focus before it sends the key.
    xdotool({"windowfocus", "--sync", std::to_string(window), "key", key}, status);
    return status == 0;
}

ProcessDisplay::ProcessDisplay(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

ProcessDisplay::~ProcessDisplay() { ::unsetenv("DISPLAY"); }

std::future<bool> answerWhenShown(const VirtualDisplay& display, const std::string& title, const std::string& key) {
    // The title and key are copied, but the display is captured by reference, so it must outlive
    // the future's task. The anchors make a plain title match exactly, though regex characters in
    // it still act as a pattern.
    return std::async(std::launch::async, [&display, title, key] {
        const unsigned long window = display.waitForWindow("^" + title + "$");
        return window != 0 && display.press(window, key);
    });
}

}  // namespace desktop_testing
