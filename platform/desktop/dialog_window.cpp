/*
 * Builds a GTK window for a dialog from its resource template and keeps its widgets in step with
 * the dialog's windows. showDialogWindow measures the window font's base units, turns the
 * template's dialog units into pixels and places a widget for each control that has a window in a
 * fixed area: a button, a label for a static control, or a read-only entry for any other class.
 * Button clicks, Escape and the close button post BM_CLICK to a control's window instead of acting
 * themselves. followWindow copies a window's text and enabled state to its widget; it runs for
 * each widget at build time and can run again when a window changes.
 */
#include "desktop/dialog_window.h"

#include <algorithm>
#include <string>

namespace desktop {

namespace {

// The low four style bits hold a button's type and the low two a static control's alignment.
constexpr DWORD kButtonTypeMask = 0xF;
constexpr DWORD kStaticAlignMask = 0x3;

std::string textOf(HWND window) {
    // A text that fills the buffer may have been cut: ask again with room to spare.
    for (std::size_t size = 256;; size *= 2) {
        std::string text(size, '\0');
        const int length = GetWindowTextA(window, text.data(), static_cast<int>(size));
        // GetWindowTextA's length leaves out the terminating null, so length + 1 < size proves the
        // text fit: with 256 bytes, 254 characters fit, while 255 may have been cut and the loop
        // tries again with 512.
        if (static_cast<std::size_t>(length) + 1 < size) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
    }
}

// Posted, not sent, so the dialog procedure sees the click only when the queue is pumped.
void click(GtkButton*, gpointer button) { PostMessageA(static_cast<HWND>(button), BM_CLICK, 0, 0); }

// Escape and the close button: the Cancel button's click.
gboolean cancelOnEscape(GtkWidget*, GdkEventKey* event, gpointer dialog) {
    // Other keys go on to GTK, so Return still reaches the default button; Escape is consumed even
    // when the dialog has no Cancel button.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    if (HWND cancel = GetDlgItem(static_cast<HWND>(dialog), IDCANCEL)) PostMessageA(cancel, BM_CLICK, 0, 0);
    return TRUE;
}

gboolean cancelOnClose(GtkWidget*, GdkEvent*, gpointer dialog) {
    // Returning TRUE keeps GTK from destroying the window on delete-event.
    if (HWND cancel = GetDlgItem(static_cast<HWND>(dialog), IDCANCEL)) PostMessageA(cancel, BM_CLICK, 0, 0);
    return TRUE;  // the program destroys its dialog itself
}

// The dialog base units of the window's font, as the platform measures them: the average
// width of the Latin letters and the font's height, in pixels.
void baseUnits(GtkWidget* window, double& x, double& y) {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    // There are 52 letters, so the width over 52 is the average letter width; the height is the
    // whole line's height in the layout.
    x = width / 52.0;
    y = height;
}

GtkWidget* controlWidget(const DIALOGITEMRESOURCE& item, HWND control, GtkWidget* window) {
    if (g_ascii_strcasecmp(item.windowClass, "button") == 0) {
        GtkWidget* button = gtk_button_new_with_label("");
        g_signal_connect(button, "clicked", G_CALLBACK(click), control);
        // A default push button becomes the window's default widget, so Return activates it.
        if ((item.style & kButtonTypeMask) == BS_DEFPUSHBUTTON) {
            gtk_widget_set_can_default(button, TRUE);
            gtk_window_set_default(GTK_WINDOW(window), button);
        }
        return button;
    }
    if (g_ascii_strcasecmp(item.windowClass, "static") == 0) {
        GtkWidget* label = gtk_label_new("");
        const DWORD align = item.style & kStaticAlignMask;
        // SS_CENTER centres, SS_RIGHT aligns right and any other alignment stays left; a text too
        // long for the label is cut in the middle.
        gtk_label_set_xalign(GTK_LABEL(label), align == SS_CENTER ? 0.5f : align == SS_RIGHT ? 1.0f : 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
        return label;
    }
    GtkWidget* entry = gtk_entry_new();
    // Any other class becomes an entry that shows the text but cannot be edited.
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    return entry;
}

}  // namespace

void followWindow(HWND window, GtkWidget* widget) {
    const std::string text = textOf(window);
    // The widget's type picks where the text goes; a widget of none of these types only gets its
    // sensitivity.
    if (GTK_IS_WINDOW(widget)) gtk_window_set_title(GTK_WINDOW(widget), text.c_str());
    else if (GTK_IS_BUTTON(widget)) gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
    else if (GTK_IS_LABEL(widget)) gtk_label_set_text(GTK_LABEL(widget), text.c_str());
    else if (GTK_IS_ENTRY(widget)) gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
    gtk_widget_set_sensitive(widget, IsWindowEnabled(window));
}

GtkWidget* showDialogWindow(HWND dialog, const DialogResourceEntry& resource, std::map<HWND, GtkWidget*>& controls) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (resource.dialog.style & DS_CENTER) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "key-press-event", G_CALLBACK(cancelOnEscape), dialog);
    g_signal_connect(window, "delete-event", G_CALLBACK(cancelOnClose), dialog);
    followWindow(dialog, window);

    double unitX = 0;
    double unitY = 0;
    baseUnits(window, unitX, unitY);
    // A dialog unit is a quarter of the base width and an eighth of the base height, rounded to
    // the nearest pixel: with a base width of 7, 50 units are 50 × 7 / 4 = 87.5, so 88 pixels.
    auto pixelsX = [unitX](int units) { return static_cast<int>(units * unitX / 4 + 0.5); };
    auto pixelsY = [unitY](int units) { return static_cast<int>(units * unitY / 8 + 0.5); };
    GtkWidget* area = gtk_fixed_new();
    gtk_widget_set_size_request(area, pixelsX(resource.dialog.cx), pixelsY(resource.dialog.cy));
    gtk_container_add(GTK_CONTAINER(window), area);
    for (UINT i = 0; i < resource.controlCount; ++i) {
        const DIALOGITEMRESOURCE& item = resource.controls[i];
        HWND control = GetDlgItem(dialog, item.id);
        // A template item whose control has no window gets no widget and no entry in controls.
        if (!control) continue;
        GtkWidget* widget = controlWidget(item, control, window);
        // The template's widths were made for a narrower font: a centred text may spread
        // out on both sides as far as the dialog allows, keeping its centre.
        int x = item.x;
        int width = item.cx;
        if (g_ascii_strcasecmp(item.windowClass, "static") == 0 && (item.style & kStaticAlignMask) == SS_CENTER) {
            // room is the smaller margin on the two sides: in a 200-unit dialog a text at x 60 and
            // 40 wide has 60 and 100 spare, so it becomes x 0 and 160 wide, still centred on 80.
            const int room = std::max(0, std::min(x, resource.dialog.cx - x - width));
            x -= room;
            width += 2 * room;
        }
        gtk_widget_set_size_request(widget, pixelsX(width), pixelsY(item.cy));
        gtk_fixed_put(GTK_FIXED(area), widget, pixelsX(x), pixelsY(item.y));
        // Hidden controls are kept out of gtk_widget_show_all, so showing the dialog leaves them
        // hidden.
        gtk_widget_set_no_show_all(widget, !(item.style & WS_VISIBLE));
        followWindow(control, widget);
        controls[control] = widget;
    }
    // The window is shown only if the template marks the dialog visible.
    if (resource.dialog.style & WS_VISIBLE) gtk_widget_show_all(window);
    return window;
}

}  // namespace desktop
