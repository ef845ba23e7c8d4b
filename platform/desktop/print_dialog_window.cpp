/*
 * Builds a modal GTK print dialog with one row per printer, a preset row, and Portrait and
 * Landscape radio buttons, then returns the choice as a PrintDialogAnswer. Rows are added in the
 * order of `printers`, so a row's index is the printer's index. Activating a row ends the dialog
 * as Print does, through printOnActivation. The printer is read only on an OK response, the
 * orientation in every case, and the dialog is destroyed before returning.
 */
#include "desktop/print_dialog_window.h"

#include <gtk/gtk.h>
#include <wingdi.h>

namespace desktop {

namespace {

void printOnActivation(GtkListBox*, GtkListBoxRow*, gpointer dialog) {
    // A double click or Return on a row ends gtk_dialog_run with GTK_RESPONSE_OK, just as the
    // Print button does.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

}  // namespace

win32_detail::PrintDialogAnswer runPrintDialog(const std::vector<std::string>& printers, std::size_t preset,
                                               short orientation) {
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Print", nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Print", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 6);

    GtkWidget* printerLabel = gtk_label_new_with_mnemonic("P_rinter:");
    gtk_widget_set_halign(printerLabel, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(content), printerLabel);
    GtkWidget* list = gtk_list_box_new();
    // Browse mode keeps one row selected once a row has been chosen, so the user cannot clear the
    // choice.
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
    for (const std::string& name : printers) {
        GtkWidget* row = gtk_label_new(name.c_str());
        gtk_widget_set_halign(row, GTK_ALIGN_START);
        gtk_widget_set_margin_start(row, 6);
        gtk_widget_set_margin_end(row, 6);
        gtk_container_add(GTK_CONTAINER(list), row);
    }
    // A preset past the last row finds no row, leaves the list unselected, and an OK then answers
    // printer -1.
    GtkListBoxRow* presetRow = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), static_cast<gint>(preset));
    if (presetRow) gtk_list_box_select_row(GTK_LIST_BOX(list), presetRow);
    g_signal_connect(list, "row-activated", G_CALLBACK(printOnActivation), dialog);
    // The label's mnemonic (Alt+R) moves the focus to the list.
    gtk_label_set_mnemonic_widget(GTK_LABEL(printerLabel), list);
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_container_add(GTK_CONTAINER(frame), list);
    gtk_container_add(GTK_CONTAINER(content), frame);

    GtkWidget* portrait = gtk_radio_button_new_with_mnemonic(nullptr, "P_ortrait");
    GtkWidget* landscape = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(portrait), "_Landscape");
    // Any orientation other than DMORIENT_LANDSCAPE presets Portrait.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(orientation == DMORIENT_LANDSCAPE ? landscape : portrait), TRUE);
    GtkWidget* orientationBox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_add(GTK_CONTAINER(orientationBox), gtk_label_new("Orientation:"));
    gtk_container_add(GTK_CONTAINER(orientationBox), portrait);
    gtk_container_add(GTK_CONTAINER(orientationBox), landscape);
    gtk_container_add(GTK_CONTAINER(content), orientationBox);

    gtk_widget_show_all(dialog);
    // With focus on Print, Return prints at once.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    win32_detail::PrintDialogAnswer answer;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GtkListBoxRow* chosen = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
        // On any other response, answer.printer keeps PrintDialogAnswer's initial value.
        answer.printer = chosen ? gtk_list_box_row_get_index(chosen) : -1;
    }
    // The orientation is read even when the dialog was cancelled.
    answer.orientation = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(landscape)) ? DMORIENT_LANDSCAPE
                                                                                    : DMORIENT_PORTRAIT;
    // No main loop runs after this, so destroying the dialog is followed by draining pending
    // events to make it vanish.
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return answer;
}

}  // namespace desktop
