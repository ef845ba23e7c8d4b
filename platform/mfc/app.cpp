// The application object, module state and the framework's message box.
// Every module that links this library has its own copy of this state.
#include <afxwin.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

AFX_MODULE_STATE moduleState;
// What a thread runs under while no guard is active: its host's state, which
// holds no application of this module.
thread_local AFX_MODULE_STATE threadDefaultState;
thread_local AFX_MODULE_STATE* currentModuleState = nullptr;

std::string pathOfModuleHolding(const void* address) {
    Dl_info info{};
    if (address && dladdr(address, &info) != 0 && info.dli_fname && info.dli_fname[0] != '\0') {
        return info.dli_fname;
    }
    return std::string();
}

std::string pathOfThisModule() {
    static const char marker = 0;
    std::string path = pathOfModuleHolding(&marker);
    if (path.empty()) {
        char buffer[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (length > 0) path.assign(buffer, static_cast<size_t>(length));
    }
    return path;
}

// The file name without folder and extension, as the platform titles an
// application that was given no name.
std::string titleFromPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The title of the module holding address; an address outside every module
// (an object on the stack or heap) belongs to the module of this code.
std::string moduleTitle(const void* address) {
    std::string path = pathOfModuleHolding(address);
    if (path.empty()) path = pathOfThisModule();
    return titleFromPath(path);
}

}  // namespace

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() { return &moduleState; }

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
    return currentModuleState ? currentModuleState : &threadDefaultState;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState) : m_pPrevModuleState(currentModuleState) {
    currentModuleState = pModuleState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { currentModuleState = m_pPrevModuleState; }

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(nullptr) {
    m_appName = lpszAppName ? std::string(lpszAppName) : moduleTitle(this);
    m_pszAppName = m_appName.c_str();
    moduleState.m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
    if (moduleState.m_pCurrentWinApp == this) moduleState.m_pCurrentWinApp = nullptr;
}

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

LPCTSTR AFXAPI AfxGetAppName() {
    if (CWinApp* app = AfxGetApp()) return app->m_pszAppName;
    static const std::string fallback = moduleTitle(nullptr);
    return fallback.c_str();
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    constexpr UINT iconMask = 0xF0;
    constexpr UINT typeMask = 0x0F;
    if ((nType & iconMask) == 0) {
        switch (nType & typeMask) {
            case MB_OK:
            case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
            case MB_YESNO:
            case 0x3 /* MB_YESNOCANCEL */: nType |= MB_ICONQUESTION; break;
            default: break;
        }
    }
    return MessageBoxA(NULL, lpszText, AfxGetAppName(), nType);
}
