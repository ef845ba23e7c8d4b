// The desktop in use. At first it is the one of a process that must not open windows itself
// (a plug-in in its host): its message boxes are shown by the platform's window program, and
// it has no other windows. A program that opens its own windows installs its own desktop.
#include "win32/desktop.h"

#include <atomic>

#include "desktop/window_program.h"

namespace win32_detail {

namespace {

class WindowProgramDesktop : public Desktop {
public:
    int messageBox(const std::string& caption, const std::string& text, UINT type) override {
        const auto answer = desktop::runWindowProgram({"message", caption, text, std::to_string(type)});
        return answer && *answer >= IDOK && *answer <= IDNO ? *answer : 0;
    }
    std::optional<PrintDialogAnswer> printDialog(const std::vector<std::string>&, std::size_t, short) override {
        return std::nullopt;
    }
    void dialogCreated(HWND, const DialogResourceEntry&) override {}
    void windowChanged(HWND) override {}
    void dialogDestroyed(HWND) override {}
    void pump() override {}
};

WindowProgramDesktop windowProgramDesktop;
std::atomic<Desktop*> current{&windowProgramDesktop};

}  // namespace

Desktop* desktop() { return current.load(); }

void setDesktop(Desktop* desktop) { current.store(desktop); }

}  // namespace win32_detail
