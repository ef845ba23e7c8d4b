/*
 * Puts GTK windows behind the platform's desktop calls: message boxes and print dialogs run as GTK
 * dialogs, and each created dialog gets a window recorded by its HWND, while its controls' widgets
 * go into one shared map. windowChanged refreshes whichever widget belongs to the HWND, and
 * destroying a dialog drops its controls, found by their top-level window, before destroying the
 * window itself. useOwnWindows installs this desktop only if GTK opens a display.
 */
#include "desktop/gtk_desktop.h"

#include <gtk/gtk.h>

#include <map>

#include "desktop/dialog_window.h"
#include "desktop/message_dialog.h"
#include "desktop/print_dialog_window.h"
#include "win32/desktop.h"

namespace desktop {

namespace {

class GtkDesktop : public win32_detail::Desktop {
public:
    int messageBox(const std::string& caption, const std::string& text, UINT type) override {
        return runMessageDialog(caption, text, type);
    }

    std::optional<win32_detail::PrintDialogAnswer> printDialog(const std::vector<std::string>& printers,
                                                               std::size_t preset, short orientation) override {
        return runPrintDialog(printers, preset, orientation);
    }

    void dialogCreated(HWND dialog, const DialogResourceEntry& resource) override {
        dialogs_[dialog] = showDialogWindow(dialog, resource, controls_);
        // Pumping at once puts the new window on screen before the dialog procedure goes on.
        pump();
    }

    void windowChanged(HWND window) override {
        if (auto it = dialogs_.find(window); it != dialogs_.end()) followWindow(window, it->second);
        if (auto it = controls_.find(window); it != controls_.end()) followWindow(window, it->second);
    }

    void dialogDestroyed(HWND dialog) override {
        auto it = dialogs_.find(dialog);
        if (it == dialogs_.end()) return;
        // Controls are matched to the dialog by their top-level widget, because the map records no
        // owner.
        std::erase_if(controls_, [widget = it->second](const auto& control) {
            return gtk_widget_get_toplevel(control.second) == widget;
        });
        gtk_widget_destroy(it->second);
        dialogs_.erase(it);
        pump();
    }

    void pump() override {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }

private:
    std::map<HWND, GtkWidget*> dialogs_;
    std::map<HWND, GtkWidget*> controls_;
};

}  // namespace

bool useOwnWindows() {
    static GtkDesktop gtkDesktop;
    const bool opened = gtk_init_check(nullptr, nullptr);
    // A single static desktop serves every call; with no display the platform is handed null and
    // keeps its terminal forms.
    win32_detail::setDesktop(opened ? &gtkDesktop : nullptr);
    return opened;
}

}  // namespace desktop
