// Print jobs on a printer's device context: the page is rendered into a PDF at the device's
// resolution and handed to the printer at EndDoc. The spooling calls ask the abort
// procedure whether to go on, and so does a long write-out within them; once it says no,
// the job is given up and discarded, and every spooling call fails until the next job.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "win32/injected_failures.h"
#include "win32/print/device_context.h"
#include "win32/print/stretch_image.h"
#include "win32/print/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a spooling call that writes for a long time asks the abort procedure again.
constexpr auto kAskEvery = std::chrono::milliseconds(50);

int nextJobId = 1;
int zeroAnswers = 0;  // StartDocAnswersZero hooks alive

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

// Runs the abort procedure, if any: whether the job may go on. The procedure pumps
// messages, so anything may have happened to the context when it returns: a context
// deleted or a job given up meanwhile ends the job too.
bool abortProcAllows(HDC hdc, gdi::DeviceContext& dc) {
    ABORTPROC proc = dc.abortProc;
    if (!proc) return true;
    const BOOL goOn = proc(hdc, 0);
    dc.lastAsked = Clock::now();
    return goOn && gdi::findDeviceContext(hdc) == &dc && !dc.cancelled;
}

// A spooling call's start: the context, held for the call, when the job may go on; null
// (with the last error set) when the job was given up now or before.
std::shared_ptr<gdi::DeviceContext> askToGoOn(HDC hdc) {
    if (!printerContext(hdc)) return nullptr;
    std::shared_ptr<gdi::DeviceContext> dc = gdi::holdDeviceContext(hdc);
    if (dc->writing) {
        // Called from the abort procedure while this context writes its job out.
        SetLastError(ERROR_BUSY);
        return nullptr;
    }
    if (dc->cancelled) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return nullptr;
    }
    if (!dc->job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!abortProcAllows(hdc, *dc)) {
        dc->job.reset();
        dc->cancelled = true;
        SetLastError(ERROR_PRINT_CANCELLED);
        return nullptr;
    }
    return dc;
}

// While the job writes, the abort procedure is asked again whenever it has not been asked
// for a while.
std::function<bool()> askWhileWriting(HDC hdc) {
    return [hdc] {
        gdi::DeviceContext* dc = gdi::findDeviceContext(hdc);
        if (!dc) return false;
        return Clock::now() - dc->lastAsked < kAskEvery || abortProcAllows(hdc, *dc);
    };
}

// A spooling call's work on the job, during which the abort procedure may run. A job that
// fails there is discarded; one given up is also cancelled.
int writeJob(gdi::DeviceContext& dc, const std::function<bool(printing::PdfJob&)>& work) {
    dc.writing = true;
    const bool done = work(*dc.job);
    dc.writing = false;
    if (done && !dc.cancelled) return 1;
    const DWORD error = dc.cancelled ? ERROR_PRINT_CANCELLED : dc.job->error();
    if (error == ERROR_PRINT_CANCELLED) dc.cancelled = true;
    dc.job.reset();
    return fail(error);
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
    if (!lpdi || lpdi->cbSize < static_cast<int>(sizeof(DOCINFOA)) || dc->job || dc->writing)
        return fail(ERROR_INVALID_PARAMETER);
    // Printing to a file of the caller's choosing is not offered: each printer decides
    // where its jobs go.
    if (lpdi->lpszOutput) return fail(ERROR_NOT_SUPPORTED);
    if (refused(*dc, printing::SpoolStep::StartDoc)) return SP_ERROR;
    dc->cancelled = false;
    dc->job = std::make_unique<printing::PdfJob>(lpdi->lpszDocName ? lpdi->lpszDocName : "",
                                                 dc->printer->spoolFolder(), askWhileWriting(hdc));
    return zeroAnswers > 0 ? 0 : nextJobId++;
}

win32_print_testing::StartDocAnswersZero::StartDocAnswersZero() { ++zeroAnswers; }

win32_print_testing::StartDocAnswersZero::~StartDocAnswersZero() { --zeroAnswers; }

int WINAPI StartPage(HDC hdc) {
    if (win32_detail::CallFails("StartPage")) return SP_ERROR;
    auto dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (dc->job->inPage()) return fail(ERROR_INVALID_PARAMETER);
    if (refused(*dc, printing::SpoolStep::StartPage)) return SP_ERROR;
    const printing::PageSetup page = dc->page;
    return writeJob(*dc, [&page](printing::PdfJob& job) { return job.startPage(page); });
}

int WINAPI EndPage(HDC hdc) {
    if (win32_detail::CallFails("EndPage")) return SP_ERROR;
    auto dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->job->inPage()) return fail(ERROR_INVALID_PARAMETER);
    if (refused(*dc, printing::SpoolStep::EndPage)) return SP_ERROR;
    return writeJob(*dc, [](printing::PdfJob& job) { return job.endPage(); });
}

int WINAPI EndDoc(HDC hdc) {
    if (win32_detail::CallFails("EndDoc")) return SP_ERROR;
    auto dc = askToGoOn(hdc);
    if (!dc) return SP_ERROR;
    if (refused(*dc, printing::SpoolStep::EndDoc)) return SP_ERROR;
    printing::Document document;
    if (writeJob(*dc, [&document](printing::PdfJob& job) { return job.finish(document); }) ==
        SP_ERROR)
        return SP_ERROR;
    dc->job.reset();
    if (const std::uint32_t error = dc->printer->print(document)) return fail(error);
    return 1;
}

int WINAPI AbortDoc(HDC hdc) {
    gdi::DeviceContext* dc = printerContext(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->job && !dc->cancelled) return fail(ERROR_INVALID_PARAMETER);
    if (dc->writing) {
        // The job is in use: the spooling call that writes it gives it up.
        dc->cancelled = true;
        return 1;
    }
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
        h.biHeight == INT_MIN ||
        h.biPlanes != 1 || h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // A bottom-up bitmap counts its source rows from the bottom.
    const int height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const long long top = bottomUp ? static_cast<long long>(height) - ySrc - SrcHeight : ySrc;
    if (!dc->job || !dc->job->inPage() || top < INT_MIN || top > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    // The caller may change or free its bits once the call returns: the page gets a copy,
    // stored top row first. Rows of 24-bit pixels are padded to four bytes.
    auto image = std::make_shared<printing::Image>();
    image->width = h.biWidth;
    image->height = height;
    const int bytesPerPixel = h.biBitCount / 8;
    const std::size_t from =
        (static_cast<std::size_t>(image->width) * bytesPerPixel + 3) & ~std::size_t{3};
    image->pixels.resize(static_cast<std::size_t>(image->width) * image->height);
    const auto* src = static_cast<const std::uint8_t*>(lpBits);
    for (int row = 0; row < image->height; ++row) {
        const std::uint8_t* s = src + (bottomUp ? image->height - 1 - row : row) * from;
        std::uint32_t* d = image->pixels.data() + static_cast<std::size_t>(row) * image->width;
        for (int col = 0; col < image->width; ++col, s += bytesPerPixel)
            d[col] = static_cast<std::uint32_t>(s[2]) << 16 | static_cast<std::uint32_t>(s[1]) << 8 | s[0];
    }
    return gdi::StretchImage(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, static_cast<int>(top), SrcWidth,
                             SrcHeight, std::move(image));
}

namespace gdi {

int StretchImage(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                 int ySrc, int srcWidth, int srcHeight, std::shared_ptr<const printing::Image> image) {
    gdi::DeviceContext* dc = gdi::findDeviceContext(hdc);
    if (!dc) return 0;
    if (dc->kind != gdi::DeviceContext::Kind::Printer) {
        // The screen has no surface to draw on here.
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (dc->writing) {
        SetLastError(ERROR_BUSY);
        return 0;
    }
    if (!dc->job || !dc->job->inPage()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!dc->job->drawImage(std::move(image), xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                            srcWidth, srcHeight)) {
        SetLastError(dc->job->error());
        return 0;
    }
    return srcHeight == INT_MIN ? INT_MAX : std::abs(srcHeight);
}

}  // namespace gdi
