// The platform's window program: shows one window for the process that starts it and
// answers through its exit status.
//
//     platform-window message <caption> <text> <style>   exit status: the button pressed (IDOK...)
//     platform-window preview <title> <pdf file>         exit status 0 once the window is closed
//
// With no display it ends with kNoDisplay, so that its caller keeps to its terminal form.
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "desktop/message_dialog.h"
#include "desktop/preview_window.h"
#include "desktop/window_program.h"

int main(int argc, char** argv) {
    const std::string request = argc > 1 ? argv[1] : "";
    const bool message = request == "message" && argc == 5;
    const bool preview = request == "preview" && argc == 4;
    if (!message && !preview) return desktop::kBadRequest;
    if (!gtk_init_check(nullptr, nullptr)) return desktop::kNoDisplay;
    if (message) {
        char* end = nullptr;
        const unsigned long style = std::strtoul(argv[4], &end, 10);
        if (*end != '\0') return desktop::kBadRequest;
        return desktop::runMessageDialog(argv[2], argv[3], static_cast<UINT>(style));
    }
    return desktop::runPreviewWindow(argv[2], argv[3]) ? 0 : desktop::kBadRequest;
}
