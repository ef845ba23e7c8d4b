// Streams: IStream, and a stream over a movable global memory block.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "ole2.h"

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)

struct ISequentialStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

// Seek offsets and positions are 64-bit byte counts.
struct IStream : public ISequentialStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG dlibMove, DWORD dwOrigin,
                                           ULONGLONG* plibNewPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULONGLONG libNewSize) = 0;
};
typedef IStream* LPSTREAM;

extern const IID IID_ISequentialStream;
extern const IID IID_IStream;

// A stream over hGlobal's bytes (a new movable block when hGlobal is NULL). With
// fDeleteOnRelease the stream frees the block when its last reference goes.
HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
