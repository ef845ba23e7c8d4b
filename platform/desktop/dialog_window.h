// A dialog made from its resource template, as a GTK window: its controls where the template
// places them, in dialog units measured on the window's own font. A click posts BM_CLICK to
// the button's window, as the mouse would; the dialog procedure sees it when the queue is
// pumped. Return presses the default push button, Escape and the close button the Cancel
// button (IDCANCEL); a greyed button takes neither.
#pragma once

#include <windows.h>
#include <winres.h>

#include <gtk/gtk.h>

#include <map>

namespace desktop {

// Builds and shows the window of `dialog`, made from `resource`, with its controls' present
// texts and states. Each control's widget goes into `controls`.
GtkWidget* showDialogWindow(HWND dialog, const DialogResourceEntry& resource, std::map<HWND, GtkWidget*>& controls);

// Gives `widget` the present text and enabled state of `window`.
void followWindow(HWND window, GtkWidget* widget);

}  // namespace desktop
