#include "ErrorReport.h"

#include <windows.h>

void ShowError(const std::string& text)
{
    MessageBoxA(NULL, text.c_str(), "Pictopress Error", MB_OK | MB_ICONERROR);
}

void ShowWarning(const std::string& text)
{
    MessageBoxA(NULL, text.c_str(), "Pictopress Error", MB_OK | MB_ICONWARNING);
}

std::string FormatLastError(const char* what)
{
    // Read first: any other call could overwrite the failed call's code.
    DWORD code = GetLastError();

    LPSTR systemText = NULL;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, NULL, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&systemText, 0, NULL);

    // The system's text goes in as it stands, line end included; a code the
    // system has no text for leaves an empty text after the colon.
    std::string report = what;
    report += " failed with error ";
    report += std::to_string((int)code);
    report += ": ";
    if (systemText != NULL) {
        report += systemText;
        LocalFree(systemText);
    }
    return report;
}
