// Test support: an X server of the tests' own (Xvfb), windows on it found by their titles and
// answered with keys (xdotool), and programs run on it. Every program is started with an
// argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <future>
#include <string>
#include <vector>

namespace desktop_testing {

// Whether Xvfb and xdotool are on the PATH.
bool toolsInstalled();

// The environment of this process with `display` as its display and no Wayland display; nor
// does GTK look for an accessibility bus, which a test machine lacks (it would complain on
// standard error).
std::vector<std::string> environmentWith(const std::string& display);

// A program started with `arguments` (the first one names it, looked up on the PATH) in
// `environment`; its standard input reads nothing, and its standard error goes to the file
// `standardError` when one is named.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const std::string& standardError = "");
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits for the end: the exit status (0 to 255), or -1 when it was killed or never ran.
    int wait();

private:
    pid_t pid_ = -1;
};

class VirtualDisplay {
public:
    // Starts Xvfb on a display number that is free; name() is empty when it did not start.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"
    const std::string& name() const { return name_; }
    // Waits for a shown window whose title matches `title` (a regular expression, as xdotool
    // takes it): its id, or 0 when none shows within half a minute.
    unsigned long waitForWindow(const std::string& title) const;
    // Whether a shown window's title matches `title` now.
    bool showsWindow(const std::string& title) const;
    // Gives the window the keyboard and presses `key` (an X key name: "Return", "Escape").
    bool press(unsigned long window, const std::string& key) const;

private:
    std::string xdotool(const std::vector<std::string>& arguments, int& status) const;

    pid_t server_ = -1;
    std::string name_;
};

// While it exists, this process names `display` as its display and no Wayland display, so
// that the windows it has shown by the window program appear there.
class ProcessDisplay {
public:
    explicit ProcessDisplay(const std::string& display);
    ~ProcessDisplay();
    ProcessDisplay(const ProcessDisplay&) = delete;
    ProcessDisplay& operator=(const ProcessDisplay&) = delete;
};

// On a thread of its own, waits for the window titled `title` exactly and presses `key` on
// it, while this thread waits for the window to be answered: whether it was.
std::future<bool> answerWhenShown(const VirtualDisplay& display, const std::string& title, const std::string& key);

}  // namespace desktop_testing
