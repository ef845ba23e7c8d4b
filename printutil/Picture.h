// The one picture that the utility prints, loaded through the platform's OLE
// picture loader.
#pragma once

#include <windows.h>
#include <olectl.h>

#include <string>

class Picture {
public:
    Picture();

    // 1 when the file was read and the loader took it; 0 after a picture error box.
    int Load(const std::string& path);
    void Unload();
    // Gives the picture back; the object's last operation.
    void Release();

    // The size in dc's pixels, the screen's when dc is null; (0, 0) when empty.
    SIZE GetSize(HDC dc);
    int GetWidth(HDC dc);
    int GetHeight(HDC dc);
    void GetHimetricSize(LONG& width, LONG& height);

    // Draws the whole picture stretched into rect (all zero: natural size at the origin).
    BOOL Render(HDC dc, RECT rect, LPCRECT bounds);

    void ShowError(const std::string& text);

private:
    Picture(const Picture&);
    Picture& operator=(const Picture&);

    IPicture* picture;
};
