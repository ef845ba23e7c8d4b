// The framework's CDC and CWindowDC over the GDI stand-in.
#include <afxwin.h>

namespace {
constexpr int kHimetricPerInch = 2540;
}

CDC::CDC() : m_hDC(nullptr) {}

CDC::~CDC() {
    if (m_hDC) ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC) return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

void CDC::HIMETRICtoDP(LPSIZE lpSize) const {
    // HIMETRIC units are hundredths of a millimetre; for example, 2540 of them at 96 dpi give
    // MulDiv(2540, 96, 2540) = 96 pixels.
    lpSize->cx = MulDiv(lpSize->cx, GetDeviceCaps(LOGPIXELSX), kHimetricPerInch);
    lpSize->cy = MulDiv(lpSize->cy, GetDeviceCaps(LOGPIXELSY), kHimetricPerInch);
}

CWindowDC::CWindowDC(CWnd*) : m_hWnd(nullptr) { Attach(::GetDC(m_hWnd)); }

CWindowDC::~CWindowDC() {
    // Detaching first leaves m_hDC null, so CDC's destructor skips DeleteDC and the screen context
    // goes back through ReleaseDC alone.
    if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}
