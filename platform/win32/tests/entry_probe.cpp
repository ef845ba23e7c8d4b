// A program on the platform's entry: reports what its WinMain receives and
// ends with the result that its last argument names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    std::printf("line=[%s]\nargs=[%s]\nown instance=%d previous=%d show=%d\n", GetCommandLineA(), lpCmdLine,
                hInstance == GetModuleHandleA(nullptr), hPrevInstance != nullptr, nShowCmd);
    const char* last = std::strrchr(lpCmdLine, ' ');
    last = last ? last + 1 : lpCmdLine;
    if (*last == '"') ++last;  // the line quotes every argument
    return std::atoi(last);
}
