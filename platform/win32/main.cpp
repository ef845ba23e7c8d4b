// The program's start-up: records the command line, opens the display when there is one
// (the program's windows are then real windows), calls the program's WinMain with the
// program's instance and ends the process with its result.
#include <windows.h>

#include "desktop/gtk_desktop.h"
#include "win32/process.h"

int main(int argc, char** argv) {
    win32_detail::SetProcessArguments(argc, argv);
    desktop::useOwnWindows();
    return WinMain(GetModuleHandleA(nullptr), nullptr, win32_detail::CommandLineArguments(), SW_SHOWDEFAULT);
}
