/*
 * Shows a PDF one page at a time in a GTK window and runs its own main loop until that window is
 * destroyed. One Preview record on runPreviewWindow's stack holds the Poppler document, page
 * count, current page and widgets. Every callback gets a pointer to it, which stays valid because
 * the function returns only after gtk_main ends. Buttons and keys all go through showPage, which
 * clamps the index, updates the label and button sensitivity and queues a redraw. draw then
 * renders the current page.
 */
#include "desktop/preview_window.h"

#include <gtk/gtk.h>
#include <poppler.h>

#include <algorithm>

namespace desktop {

namespace {

// `document` is owned and released at the end of runPreviewWindow. After each showPage, `current`
// lies in 0 to pages-1.
struct Preview {
    PopplerDocument* document = nullptr;
    int pages = 0;
    int current = 0;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkWidget* pageLabel = nullptr;
    GtkWidget* previous = nullptr;
    GtkWidget* next = nullptr;
};

void showPage(Preview& preview, int page) {
    // std::clamp needs pages >= 1, which runPreviewWindow ensures before the first call. Clamping
    // makes Previous on the first page and Next on the last page do nothing.
    preview.current = std::clamp(page, 0, preview.pages - 1);
    gchar* text = g_strdup_printf("Page %d of %d", preview.current + 1, preview.pages);
    gtk_label_set_text(GTK_LABEL(preview.pageLabel), text);
    g_free(text);
    gtk_widget_set_sensitive(preview.previous, preview.current > 0);
    // For example, with 2 pages on page 0, Previous is disabled and Next is enabled.
    gtk_widget_set_sensitive(preview.next, preview.current + 1 < preview.pages);
    gtk_widget_queue_draw(preview.area);
}

// The page as large as the area allows, centred on grey, with a margin around it.
gboolean draw(GtkWidget* area, cairo_t* cr, gpointer data) {
    const Preview& preview = *static_cast<Preview*>(data);
    const double width = gtk_widget_get_allocated_width(area);
    const double height = gtk_widget_get_allocated_height(area);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    PopplerPage* page = poppler_document_get_page(preview.document, preview.current);
    if (!page) return TRUE;
    double pageWidth = 0;
    double pageHeight = 0;
    poppler_page_get_size(page, &pageWidth, &pageHeight);
    constexpr double kMargin = 12;
    // Fits the whole page inside the area less a 12-pixel margin on each side. For example, a
    // 595×842 page in a 640×800 area gives min(616/595, 776/842), about 0.92. The 0.01 floor keeps
    // the scale positive when the area is smaller than the margins.
    const double scale = std::max(0.01, std::min((width - 2 * kMargin) / pageWidth, (height - 2 * kMargin) / pageHeight));
    // Centres the scaled page; the spare room along the looser axis is split equally on both
    // sides.
    cairo_translate(cr, (width - pageWidth * scale) / 2, (height - pageHeight * scale) / 2);
    cairo_scale(cr, scale, scale);
    // The page is filled white first, so it shows as paper on the grey background beneath the
    // rendered content.
    cairo_rectangle(cr, 0, 0, pageWidth, pageHeight);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    poppler_page_render(page, cr);
    // poppler_document_get_page gives a new reference on every draw, so each one is released here.
    g_object_unref(page);
    return TRUE;
}

void previousPage(GtkButton*, gpointer data) {
    Preview& preview = *static_cast<Preview*>(data);
    showPage(preview, preview.current - 1);
}

void nextPage(GtkButton*, gpointer data) {
    Preview& preview = *static_cast<Preview*>(data);
    showPage(preview, preview.current + 1);
}

void close(GtkButton*, gpointer data) { gtk_widget_destroy(static_cast<Preview*>(data)->window); }

gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
    Preview& preview = *static_cast<Preview*>(data);
    switch (event->keyval) {
    // Destroying the window quits gtk_main through the "destroy" handler. Returning TRUE keeps the
    // key from reaching the focused widget; FALSE for other keys lets Return or space press the
    // focused button.
    case GDK_KEY_Escape: gtk_widget_destroy(preview.window); return TRUE;
    case GDK_KEY_Page_Down:
    case GDK_KEY_Right: showPage(preview, preview.current + 1); return TRUE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_Left: showPage(preview, preview.current - 1); return TRUE;
    case GDK_KEY_Home: showPage(preview, 0); return TRUE;
    case GDK_KEY_End: showPage(preview, preview.pages - 1); return TRUE;
    default: return FALSE;
    }
}

GtkWidget* button(const char* label, GCallback onClick, Preview& preview) {
    GtkWidget* widget = gtk_button_new_with_mnemonic(label);
    // The Preview pointer is handed to every button callback, so the record must outlive the
    // buttons.
    g_signal_connect(widget, "clicked", onClick, &preview);
    return widget;
}

}  // namespace

bool runPreviewWindow(const std::string& title, const std::string& pdfPath) {
    Preview preview;
    // Poppler opens files by URI. If the conversion fails, `uri` is null, the document stays null
    // and the call returns false.
    gchar* uri = g_filename_to_uri(pdfPath.c_str(), nullptr, nullptr);
    if (uri) preview.document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    if (!preview.document) return false;
    preview.pages = poppler_document_get_n_pages(preview.document);
    // A document with no pages is rejected, because showPage's clamp needs at least one page.
    if (preview.pages < 1) {
        g_object_unref(preview.document);
        return false;
    }

    preview.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(preview.window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(preview.window), 640, 820);
    gtk_window_set_position(GTK_WINDOW(preview.window), GTK_WIN_POS_CENTER);
    // Every way of closing (Close, Escape, the title bar) destroys the window, and that ends
    // gtk_main below.
    g_signal_connect(preview.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(preview.window, "key-press-event", G_CALLBACK(keyPressed), &preview);

    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(bar), 6);
    preview.previous = button("_Previous", G_CALLBACK(previousPage), preview);
    preview.next = button("_Next", G_CALLBACK(nextPage), preview);
    preview.pageLabel = gtk_label_new("");
    GtkWidget* closeButton = button("_Close", G_CALLBACK(close), preview);
    gtk_box_pack_start(GTK_BOX(bar), preview.previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar), preview.next, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar), preview.pageLabel, FALSE, FALSE, 6);
    gtk_box_pack_end(GTK_BOX(bar), closeButton, FALSE, FALSE, 0);

    preview.area = gtk_drawing_area_new();
    g_signal_connect(preview.area, "draw", G_CALLBACK(draw), &preview);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), preview.area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(preview.window), column);

    // Runs before show_all so the label and button states are right on the first paint.
    showPage(preview, 0);
    gtk_widget_show_all(preview.window);
    // With focus on Close, Return or space closes the preview.
    gtk_widget_grab_focus(closeButton);
    gtk_main();
    // Once gtk_main returns, the window and its widgets are gone, and only the document remains to
    // release.
    g_object_unref(preview.document);
    return true;
}

}  // namespace desktop
