// The print dialog as a modal GTK dialog titled "Print". GTK must be initialised.
#pragma once

#include <string>
#include <vector>

#include "win32/desktop.h"

namespace desktop {

// Lists `printers` with `preset` chosen and offers the paper orientation, `orientation`
// preset. Print (the default button, also Return or a double click on a printer) answers
// the choice; Cancel, Escape or closing the window answers printer -1.
win32_detail::PrintDialogAnswer runPrintDialog(const std::vector<std::string>& printers, std::size_t preset,
                                               short orientation);

}  // namespace desktop
