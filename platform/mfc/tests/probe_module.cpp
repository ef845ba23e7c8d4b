// A loadable module that links its own copy of the framework, as each plug-in
// does; the tests load two of them into one process.
#include <afxwin.h>

namespace {
CWinApp theApp;
}

extern "C" __attribute__((visibility("default"))) const char* probeAppName() {
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    return AfxGetAppName();
}

extern "C" __attribute__((visibility("default"))) void* probeStaticModuleState() {
    return AfxGetStaticModuleState();
}
