// The error box that the whole utility uses, and the report text of a failed
// platform call.
#pragma once

#include <string>

// Shows text in the "Pictopress Error" box and returns once it is closed.
void ShowError(const std::string& text);

// The same box with the warning icon, for a picture that would not show on the page.
void ShowWarning(const std::string& text);

// "<what> failed with error <code>: <system text>", for the thread's last error.
std::string FormatLastError(const char* what);
