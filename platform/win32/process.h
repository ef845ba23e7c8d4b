// The process's command line as the program's entry sets it. Internal to the platform.
#pragma once

#include <windows.h>

namespace win32_detail {

// Makes the command line from the program's arguments: each one between double
// quotes, except one that holds a double quote, which stands as it is (the
// platform's command lines have no escape for a quote inside quotes).
void SetProcessArguments(int argc, char** argv);

// The command line after the program and the blanks that follow it, as the
// program's entry receives it.
LPSTR CommandLineArguments();

}  // namespace win32_detail
