// OleLoadPicture and IPicture. The loader takes the formats of the platform's own picture
// loader, recognised by their first bytes: BMP, JPEG, GIF, ICO and placeable WMF. A picture
// keeps its decoded pixels, once, and a JPEG its file too, and hands both to the device
// context's StretchDIBits path, which shares them with the print job instead of copying.
#include <olectl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "picture/decoded_picture.h"
#include "picture/injected_results.h"
#include "picture/testing.h"
#include "win32/print/stretch_image.h"

namespace {

std::atomic<int> livePictures{0};

constexpr ULONG kChunk = 1 << 20;

class Picture final : public IPicture {
public:
    Picture(std::shared_ptr<const printing::Image> image, LONG himetricWidth, LONG himetricHeight, SHORT type)
        : image_(std::move(image)), width_(image_->width), height_(image_->height),
          himetricWidth_(himetricWidth), himetricHeight_(himetricHeight), type_(type) {
        ++livePictures;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPicture) {
            *ppv = static_cast<IPicture*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_Type(SHORT* pType) override {
        if (!pType) return E_POINTER;
        *pType = type_;
        return S_OK;
    }
    // The size in HIMETRIC: a metafile's from its header, every other picture's its pixel
    // size at the screen's 96 pixels per inch.
    HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* pWidth) override {
        if (!pWidth) return E_POINTER;
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::get_Width", injected)) return injected;
        *pWidth = himetricWidth();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* pHeight) override {
        if (!pHeight) return E_POINTER;
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::get_Height", injected)) return injected;
        *pHeight = himetricHeight();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy,
                                     OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                                     OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                                     LPCRECT) override {
        HRESULT injected;
        if (picture_detail::InjectedResult("IPicture::Render", injected)) return injected;
        if (!hdc || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
        const LONG hmWidth = himetricWidth();
        const LONG hmHeight = himetricHeight();
        if (hmWidth <= 0 || hmHeight <= 0) return E_INVALIDARG;
        // HIMETRIC source coordinates run up from the picture's bottom edge; the pixels are
        // stored from the top.
        auto pixelsAcross = [&](double v) { return v * width_ / hmWidth; };
        auto pixelsDown = [&](double v) { return v * height_ / hmHeight; };
        const int left = static_cast<int>(std::lround(pixelsAcross(xSrc)));
        const int right = static_cast<int>(std::lround(pixelsAcross(static_cast<double>(xSrc) + cxSrc)));
        const int top = static_cast<int>(std::lround(pixelsDown(static_cast<double>(hmHeight) - ySrc)));
        const int bottom =
            static_cast<int>(std::lround(pixelsDown(static_cast<double>(hmHeight) - ySrc - cySrc)));
        if (left == right || top == bottom) return E_INVALIDARG;

        if (gdi::StretchImage(hdc, x, y, cx, cy, left, top, right - left, bottom - top, image_) == 0)
            return E_FAIL;
        return S_OK;
    }

private:
    ~Picture() { --livePictures; }

    LONG himetricWidth() const {
        LONG width, height;
        if (picture_detail::HimetricSizeOverridden(width, height)) return width;
        return himetricWidth_;
    }
    LONG himetricHeight() const {
        LONG width, height;
        if (picture_detail::HimetricSizeOverridden(width, height)) return height;
        return himetricHeight_;
    }

    std::shared_ptr<const printing::Image> image_;
    int width_;
    int height_;
    LONG himetricWidth_;
    LONG himetricHeight_;
    SHORT type_;
    std::atomic<ULONG> refs_{1};
};

// The rest of the stream from where it stands, up to limit bytes.
HRESULT readStream(LPSTREAM stream, ULONG limit, std::string& bytes) {
    // Room for all of it at once when the stream tells its size.
    ULONGLONG here = 0, end = 0;
    if (SUCCEEDED(stream->Seek(0, STREAM_SEEK_CUR, &here)) && SUCCEEDED(stream->Seek(0, STREAM_SEEK_END, &end)) &&
        SUCCEEDED(stream->Seek(static_cast<LONGLONG>(here), STREAM_SEEK_SET, nullptr)) && end > here)
        bytes.reserve(std::min<ULONGLONG>(end - here, limit));
    while (bytes.size() < limit) {
        const std::size_t at = bytes.size();
        const ULONG want = std::min<ULONG>(limit - static_cast<ULONG>(at), kChunk);
        bytes.resize(at + want);
        ULONG got = 0;
        const HRESULT hr = stream->Read(bytes.data() + at, want, &got);
        bytes.resize(at + got);
        if (FAILED(hr)) return hr;
        if (got == 0) break;
    }
    return S_OK;
}

HRESULT load(LPSTREAM stream, ULONG limit, IPicture** picture) {
    std::string bytes;
    if (const HRESULT hr = readStream(stream, limit, bytes); FAILED(hr)) return hr;
    picture_detail::Format format;
    if (!picture_detail::FormatOf(bytes, format)) return CTL_E_INVALIDPICTURE;
    picture_detail::DecodedPicture decoded;
    std::shared_ptr<printing::Image> image;
    if (const HRESULT hr = picture_detail::DecodeImage(format, std::move(bytes), decoded, image); FAILED(hr))
        return hr;
    const SHORT type = format == picture_detail::Format::Icon       ? PICTYPE_ICON
                       : format == picture_detail::Format::Metafile ? PICTYPE_METAFILE
                                                                    : PICTYPE_BITMAP;
    *picture = new Picture(std::move(image), decoded.himetricWidth, decoded.himetricHeight, type);
    return S_OK;
}

}  // namespace

namespace picture_testing {
int LivePictures() { return livePictures; }
}  // namespace picture_testing

HRESULT WINAPI OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj) {
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    HRESULT injected;
    if (picture_detail::InjectedResult("OleLoadPicture", injected)) return injected;
    if (!lpstream || lSize < 0) return E_INVALIDARG;
    if (riid != IID_IPicture && riid != IID_IUnknown) return E_NOINTERFACE;
    const ULONG limit = lSize == 0 ? ~ULONG{0} : static_cast<ULONG>(lSize);
    IPicture* picture = nullptr;
    HRESULT hr;
    try {
        hr = load(lpstream, limit, &picture);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;  // a picture too large for the memory at hand
    }
    if (SUCCEEDED(hr)) *lplpvObj = picture;
    return hr;
}
