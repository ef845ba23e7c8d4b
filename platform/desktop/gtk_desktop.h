// A program's own windows: where a display opens, the platform's message boxes, print dialog
// and dialogs are GTK windows of the program; otherwise they keep to their terminal forms.
#pragma once

namespace desktop {

// Opens the display named in the environment, if any, and makes the platform show its
// windows there. False, with no desktop in use, when no display opens.
bool useOwnWindows();

}  // namespace desktop
