// Print jobs on a printer's device context: the page is rendered into a PDF at the device's
// resolution and handed to the printer at EndDoc. The spooling calls ask the abort
// procedure whether to go on; once it says no, the job is given up and discarded, and
// every spooling call fails until the next job.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win32/injected_failures.h"
#include "win32/print/device_context.h"

namespace {

int nextJobId = 1;

gdi::DeviceContext* printerContext(HDC hdc) {
    gdi::DeviceContext* dc = gdi::findDeviceContext(hdc);
    if (dc && dc->kind != gdi::DeviceContext::Kind::Printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

int fail(DWORD error) {
    SetLastError(error);
    return SP_ERROR;
}

// Runs the abort procedure, if any. Gives the context back when the job may go on; null
// (with the last error set) when the job was given up now or before.
gdi::DeviceContext* askToGoOn(HDC hdc) {
    gdi::DeviceContext* dc = printerContext(hdc);
    if (!dc) return nullptr;
    if (dc->cancelled) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return nullptr;
    }
    if (!dc->job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (ABORTPROC proc = dc->abortProc) {
        const BOOL goOn = proc(hdc, 0);
        // The procedure pumps messages: the context may be gone when it returns.
        dc = printerContext(hdc);
        if (!dc) return nullptr;
        if (!goOn) {
            dc->job.reset();
            dc->cancelled = true;
            SetLastError(ERROR_PRINT_CANCELLED);
            return nullptr;
        }
    }
    return dc;
}

bool refused(const gdi::DeviceContext& dc, printing::SpoolStep step) {
    if (const std::uint32_t error = dc.printer->refuse(step)) {
        SetLastError(error);
        return true;
    }
    return false;
}

}  // namespace

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
    gdi::DeviceContext* dc = printerContext(hdc);
    if (!dc) return SP_ERROR;
    dc->abortProc = proc;
    return 1;
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi) {
    if (win32_detail::CallFails("StartDocA")) return SP_ERROR;
    gdi::DeviceContext* dc = printerContext(hdc);
    if (!dc) return SP_ERROR;
    if (!lpdi || lpdi->cbSize < static_cast<int>(sizeof(DOCINFOA)) || dc->job)
        return fail(ERROR_INVALID_PARAMETER);
    // Printing to a file of the caller's choosing is not offered: each printer decides
    // where its jobs go.
    if (lpdi->lpszOutput) return fail(ERROR_NOT_SUPPORTED);
    if (refused(*dc, printing::SpoolStep::StartDoc)) return SP_ERROR;
    dc->cancelled = false;
    dc->job = std::make_unique<printing::PdfJob>(lpdi->lpszDocName ? lpdi->lpszDocName : "");
    return nextJobId++;
}

int WINAPI StartPage(HDC hdc) {
    if (win32_detail::CallFails("StartPage")) return SP_ERROR;
    gdi::DeviceContext* dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (dc->job->inPage()) return fail(ERROR_INVALID_PARAMETER);
    if (refused(*dc, printing::SpoolStep::StartPage)) return SP_ERROR;
    if (!dc->job->startPage(dc->page)) return fail(ERROR_NOT_ENOUGH_MEMORY);
    return 1;
}

int WINAPI EndPage(HDC hdc) {
    if (win32_detail::CallFails("EndPage")) return SP_ERROR;
    gdi::DeviceContext* dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->job->inPage()) return fail(ERROR_INVALID_PARAMETER);
    if (refused(*dc, printing::SpoolStep::EndPage)) return SP_ERROR;
    if (!dc->job->endPage()) return fail(ERROR_NOT_ENOUGH_MEMORY);
    return 1;
}

int WINAPI EndDoc(HDC hdc) {
    if (win32_detail::CallFails("EndDoc")) return SP_ERROR;
    gdi::DeviceContext* dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (refused(*dc, printing::SpoolStep::EndDoc)) return SP_ERROR;
    std::unique_ptr<printing::PdfJob> job = std::move(dc->job);
    printing::Document document;
    if (!job->finish(document)) return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (const std::uint32_t error = dc->printer->print(document)) return fail(error);
    return 1;
}

int WINAPI AbortDoc(HDC hdc) {
    gdi::DeviceContext* dc = printerContext(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->job && !dc->cancelled) return fail(ERROR_INVALID_PARAMETER);
    dc->job.reset();
    dc->cancelled = false;
    return 1;
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const VOID* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    gdi::DeviceContext* dc = gdi::findDeviceContext(hdc);
    if (!dc) return 0;
    if (dc->kind != gdi::DeviceContext::Kind::Printer) {
        // The screen has no surface to draw on here.
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!lpBits || !lpbmi || iUsage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biPlanes != 1 || h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!dc->job || !dc->job->inPage()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    printing::ImageView image;
    image.width = width;
    image.height = height;
    image.bottomUp = h.biHeight > 0;
    std::vector<std::uint8_t> widened;
    if (h.biBitCount == 32) {
        image.pixels = static_cast<const std::uint8_t*>(lpBits);
        image.stride = width * 4;
    } else {
        // Rows of 24-bit pixels, each padded to four bytes, widened to 32 bits.
        const std::size_t from = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
        widened.resize(static_cast<std::size_t>(width) * 4 * height);
        const auto* src = static_cast<const std::uint8_t*>(lpBits);
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* s = src + row * from;
            std::uint8_t* d = widened.data() + static_cast<std::size_t>(row) * width * 4;
            for (int col = 0; col < width; ++col, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0xFF;
            }
        }
        image.pixels = widened.data();
        image.stride = width * 4;
    }
    if (!dc->job->drawImage(image, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth,
                            SrcHeight)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::abs(SrcHeight);
}
