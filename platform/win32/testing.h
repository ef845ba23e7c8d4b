// Test hooks of the Win32 stand-ins. Only tests include this.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/testing_kernel.h"
#include "win32/testing_windows.h"

namespace win32_testing {

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};

// While one exists, MessageBoxA records each box here instead of printing it.
// Recorders nest; the newest one receives the boxes.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
    void add(MessageBoxRecord box);
    // Runs `look` whenever a box is shown, while the code that shows it waits
    // for the box: what the user would find at that moment.
    void whenShown(std::function<void()> look) { whenShown_ = std::move(look); }

private:
    MessageBoxRecorder* previous_;
    std::vector<MessageBoxRecord> boxes_;
    std::function<void()> whenShown_;
};

}  // namespace win32_testing
