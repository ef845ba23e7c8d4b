/*
 * Shows a modal GTK message box built from a Win32-style style value and returns the ID of the
 * button chosen. The low four bits pick the buttons through buttonsOf, bits 4 to 7 the icon
 * through iconOf, and bits 8 to 11 the index of the default button. answerToClosing decides what
 * Escape or the close button counts as. runMessageDialog runs the dialog until it has a nonzero
 * answer, then destroys it.
 */
#include "desktop/message_dialog.h"

#include <gtk/gtk.h>

#include <vector>

namespace desktop {

namespace {

// `label` carries GTK's mnemonic underscore; `answer` is both the GTK response ID and the value
// runMessageDialog returns.
struct Button {
    const char* label;
    int answer;
};

// The buttons of each box type (the low four bits of the style), left to right.
std::vector<Button> buttonsOf(UINT type) {
    // Any low-nibble value outside 1 to 5, including 0, gets a lone OK button.
    switch (type & 0xF) {
    case 1: return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
    case 2: return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
    case 3: return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
    case 4: return {{"_Yes", IDYES}, {"_No", IDNO}};
    case 5: return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
    default: return {{"_OK", IDOK}};
    }
}

GtkMessageType iconOf(UINT type) {
    // Only bits 4 to 7 are compared; a value matching none of the four gives GTK_MESSAGE_OTHER,
    // which shows no icon.
    switch (type & 0xF0) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// What Escape or the window's close button answers: Cancel where there is one, OK where it
// is the only button, else nothing (the box stays).
int answerToClosing(const std::vector<Button>& buttons) {
    for (const Button& button : buttons)
        if (button.answer == IDCANCEL) return IDCANCEL;
    // A result of 0 keeps runMessageDialog's loop going. For example, Yes and No (two buttons, no
    // Cancel) give 0, so Escape leaves the box open.
    return buttons.size() == 1 ? buttons[0].answer : 0;
}

}  // namespace

int runMessageDialog(const std::string& caption, const std::string& text, UINT type) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, iconOf(type), GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    if (type & MB_SETFOREGROUND) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    const std::vector<Button> buttons = buttonsOf(type);
    for (const Button& button : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.answer);
    // For example, 0x100 gives index 1, the second button. An index past the end, such as 2 on an
    // OK/Cancel box, falls back to the first button.
    const std::size_t defaultIndex = (type >> 8) & 0xF;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                    buttons[defaultIndex < buttons.size() ? defaultIndex : 0].answer);
    const int onClosing = answerToClosing(buttons);
    int answer = 0;
    while (answer == 0) {
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        // The button IDs are positive, while GTK reports Escape and the close button as negative
        // responses, so every nonpositive response becomes onClosing.
        answer = response > 0 ? response : onClosing;
    }
    // No main loop runs after this, so pending events are drained to let the window actually
    // disappear before returning.
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return answer;
}

}  // namespace desktop
