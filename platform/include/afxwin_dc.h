// The framework's device-context classes.
#pragma once

#include "afx.h"

class CWnd;

class CDC : public CObject {
public:
    HDC m_hDC;

    CDC();
    ~CDC() override;  // deletes an attached device context
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    int GetDeviceCaps(int nIndex) const;
    // HIMETRIC (hundredths of a millimetre) to device pixels.
    void HIMETRICtoDP(LPSIZE lpSize) const;
};

// The device context of a window's whole area; for no window, of the whole screen. Every
// window is on the one screen here, so both have the screen's capabilities.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;  // releases the device context

protected:
    HWND m_hWnd;
};
