// The plug-in library's application object. It has no name of its own, so its
// title, the caption of the framework's boxes, is the module's file name.
#include <afxwin.h>

CWinApp theApp;
