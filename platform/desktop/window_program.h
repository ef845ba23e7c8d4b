// The platform's window program: shows a window for a process that must not open one of its
// own (a plug-in inside its host application) and answers through its exit status. It lies
// beside the module that starts it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

inline constexpr const char* kWindowProgramName = "platform-window";

// Exit statuses of the window program other than a message box's answer.
inline constexpr int kNoDisplay = 100;   // no display could be opened
inline constexpr int kBadRequest = 101;  // wrong arguments, or a file it cannot show

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY) and the window program
// is there to show on it.
bool windowProgramUsable();

// Starts the window program with `arguments` (no shell) and waits for it to end. Its exit
// status; nothing when it could not show its window (no display, not found, not started,
// killed, or kNoDisplay).
std::optional<int> runWindowProgram(const std::vector<std::string>& arguments);

}  // namespace desktop
