// OLE controls: the picture loader.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "ole2.h"
#include "objidl.h"
#include "ocidl.h"

// Reads a picture (BMP, JPEG, GIF, ICO, PNG, ...) from the stream's current position; lSize 0
// reads to the stream's end. riid must be IID_IPicture or IID_IUnknown.
HRESULT WINAPI OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid,
                              LPVOID* lplpvObj);
