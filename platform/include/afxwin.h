// The framework's application object, module state and message box.
#pragma once

#include "afx.h"
#include "afxwin_dc.h"

class CWinApp;

// What the framework keeps for one module (a plug-in library or a program):
// its application object.
struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
};

// The state of the module that calls it (each module that links the
// framework has its own).
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();
// The calling thread's current module state: the one an AFX_MAINTAIN_STATE2
// switched to, else the thread's default, which holds no application: code
// that is called into runs under its own module's state only inside a guard.
AFX_MODULE_STATE* AFXAPI AfxGetModuleState();

// Makes pModuleState the calling thread's current module state until it is
// destroyed, then restores the one before.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p);

// The module's application object. Made without a name, its title is the
// file name of the module that holds it, without folder and extension.
class CWinApp : public CObject {
public:
    explicit CWinApp(LPCTSTR lpszAppName = NULL);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    LPCTSTR m_pszAppName;

private:
    std::string m_appName;
};

// The current module state's application object, or null.
CWinApp* AFXAPI AfxGetApp();
// The current application's title.
LPCTSTR AFXAPI AfxGetAppName();

// Shows MessageBoxA with no owner and the current application's title as
// caption. A box given no icon gets the framework's default one: an
// exclamation mark for MB_OK and MB_OKCANCEL, a question mark for the
// yes/no kinds.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
