/*
 * Holds one IPicture loaded from a file, reports its size and draws it on a device context. Load
 * reads the whole file into a movable global block, wraps that block in a stream that owns it, and
 * passes the stream to OleLoadPicture; each failure shows a box and returns 0. Sizes come from the
 * picture's HIMETRIC extent converted to a context's pixels. Render draws the full source extent
 * into a target rectangle. GetHimetricSize and Render expect a loaded picture.
 */
#include "Picture.h"

#include <afxwin.h>

#include "ErrorReport.h"

Picture::Picture() : picture(NULL)
{
}

int Picture::Load(const std::string& path)
{
    // Share mode 0 opens the file exclusively for the duration of the read.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ShowError("Could not read image file: '" + path + "'.");
        return 0;
    }

    DWORD size = GetFileSize(file, NULL);
    if (size == INVALID_FILE_SIZE) {
        // A file whose size cannot be taken cannot be read either.
        CloseHandle(file);
        ShowError("Could not read image file: '" + path + "'.");
        return 0;
    }
    if (size == 0) {
        CloseHandle(file);
        ShowError("Empty (zero bytes) image file: '" + path + "'.");
        return 0;
    }

    // The block is movable because CreateStreamOnHGlobal is given the handle, not a pointer.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == NULL) {
        CloseHandle(file);
        ShowError("Failed to allocate " + std::to_string(size) + " bytes for image.\nFile: '" + path + "'.");
        return 0;
    }

    LPVOID data = GlobalLock(block);
    if (data == NULL) {
        CloseHandle(file);
        GlobalFree(block);
        ShowError("Internal error: Failed to lock image memory.");
        return 0;
    }

    DWORD bytesRead = 0;
    BOOL readOk = ReadFile(file, data, size, &bytesRead, NULL);
    // The block is unlocked and the file closed before the result is checked, so both happen on
    // every path.
    GlobalUnlock(block);
    CloseHandle(file);
    if (!readOk) {
        GlobalFree(block);
        ShowError("Failed to read image data from '" + path + "'.");
        return 0;
    }

    LPSTREAM stream = NULL;
    // With TRUE the stream frees the block when released, so from here the block is freed by the
    // stream or by GlobalFree, never by both.
    HRESULT hr = CreateStreamOnHGlobal(block, TRUE, &stream);
    if (FAILED(hr)) {
        ShowError("Internal error: CreateStreamOnHGlobal() failed.");
        if (stream != NULL)
            stream->Release();
        else
            GlobalFree(block);
        return 0;
    }
    if (stream == NULL) {
        ShowError("Internal error: CreateStreamOnHGlobal() created a NULL stream.");
        GlobalFree(block);
        return 0;
    }

    // The earlier picture is dropped only after the new data is in memory, so a failed read keeps
    // it; a failed OleLoadPicture leaves the object empty.
    Unload();
    hr = OleLoadPicture(stream, 0, FALSE, IID_IPicture, (LPVOID*)&picture);
    // The stream is released on both outcomes; only the load result decides success.
    stream->Release();

    if (SUCCEEDED(hr) && picture != NULL)
        return 1;

    ShowError("Failed to load picture from stream. File: '" + path + "'.");
    return 0;
}

void Picture::Unload()
{
    if (picture != NULL) {
        // The member is cleared before Release so the object never points at a released picture.
        IPicture* held = picture;
        picture = NULL;
        held->Release();
    }
}

void Picture::Release()
{
    // Unlike Unload, this leaves the member unchanged, so the object must not be used afterwards.
    if (picture != NULL)
        picture->Release();
}

SIZE Picture::GetSize(HDC dc)
{
    SIZE size = {0, 0};
    if (picture == NULL)
        return size;

    // A dimension whose query fails counts as 0.
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (FAILED(picture->get_Width(&width)))
        width = 0;
    if (FAILED(picture->get_Height(&height)))
        height = 0;
    size.cx = width;
    size.cy = height;

    // The caller's dc is attached only for the conversion and detached again, so the CDC's
    // destructor does not delete it.
    if (dc != NULL) {
        CDC cdc;
        cdc.Attach(dc);
        cdc.HIMETRICtoDP(&size);
        cdc.Detach();
    } else {
        // With no dc, the screen's window DC gives screen pixels. HIMETRIC is hundredths of a
        // millimetre, so at 96 pixels per inch 2540 units become 96 pixels.
        CWindowDC screen(NULL);
        screen.HIMETRICtoDP(&size);
    }
    return size;
}

int Picture::GetWidth(HDC dc)
{
    return GetSize(dc).cx;
}

int Picture::GetHeight(HDC dc)
{
    return GetSize(dc).cy;
}

void Picture::GetHimetricSize(LONG& width, LONG& height)
{
    width = 0;
    height = 0;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    if (FAILED(picture->get_Width(&w)))
        ShowError("Failed to get IPicture width");
    else
        width = w;
    if (FAILED(picture->get_Height(&h)))
        ShowError("Failed to get IPicture height");
    else
        height = h;
}

BOOL Picture::Render(HDC dc, RECT rect, LPCRECT bounds)
{
    if (dc == NULL)
        return FALSE;

    // Only right and bottom are filled in; left and top are already 0.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
        rect.right = GetWidth(dc);
        rect.bottom = GetHeight(dc);
    }

    LONG hmWidth = 0;
    LONG hmHeight = 0;
    GetHimetricSize(hmWidth, hmHeight);

    // The source starts at y = hmHeight with a negative height because HIMETRIC y runs upward;
    // this way the picture comes out upright.
    HRESULT hr = picture->Render(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                 0, hmHeight, hmWidth, -hmHeight, bounds);
    if (SUCCEEDED(hr))
        return TRUE;

    ShowError(FormatLastError("IPicture::Render"));
    return FALSE;
}

// Inside Picture's methods an unqualified ShowError reaches this member, not the free function, so
// their boxes carry this title.
void Picture::ShowError(const std::string& text)
{
    MessageBoxA(NULL, text.c_str(), "Pictopress Error (Picture class)", MB_ICONERROR);
}
