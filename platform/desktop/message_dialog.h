// A message box as a modal GTK dialog. GTK must be initialised.
#pragma once

#include <windows.h>

#include <string>

namespace desktop {

// Shows the box with the caption as its title, the text, the icon and the buttons that
// `type` asks for (MB_OK, MB_OKCANCEL, MB_YESNO...; MB_ICON...; MB_DEFBUTTON...), and waits
// for the user. Return presses the default button; Escape or closing the window answers
// IDCANCEL where there is a Cancel button and IDOK for a box with OK alone. The button
// pressed: IDOK, IDCANCEL, IDYES...
int runMessageDialog(const std::string& caption, const std::string& text, UINT type);

}  // namespace desktop
