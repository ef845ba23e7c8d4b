// The print preview: the pages of a PDF in a GTK window, one at a time, with Previous, Next
// and Close. GTK must be initialised.
#pragma once

#include <string>

namespace desktop {

// Shows the pages of the PDF at `pdfPath` under `title` and returns when the user closes the
// window (Close, Escape or the window's close button). False when the PDF cannot be read.
bool runPreviewWindow(const std::string& title, const std::string& pdfPath);

}  // namespace desktop
