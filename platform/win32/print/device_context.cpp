// CreateDCA, DeleteDC, GetDeviceCaps, GetDC and ReleaseDC, SetRect.
#include "win32/print/device_context.h"

#include <strings.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "win32/injected_failures.h"
#include "win32/print/testing.h"

namespace gdi {

namespace {

// Owns every live context, keyed by its handle; shared ownership lets a holder keep a context
// alive after DeleteDC or ReleaseDC has taken it out of the map.
std::mutex contextsMutex;
std::map<HDC, std::shared_ptr<DeviceContext>> contexts;

// The screen: 1920 x 1080 at 96 logical pixels per inch.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kScreenDpi = 96;

// Raster capabilities both kinds share; RC_STRETCHDIB is always added for the screen and for a
// printer only when it stretches bitmaps.
constexpr int kRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;

// Rounded to the nearest unit; for example, the screen's 1080 pixels at 96 dpi give 1080 * 25.4 /
// 96 = 285.75, so 286 mm.
int millimetres(int pixels, int dpi) {
    return static_cast<int>(std::lround(pixels * 25.4 / dpi));
}

// Tenths of a millimetre, the unit of the DEVMODE paper fields; for example, 2480 pixels at 300
// dpi give 2099.7, rounded to 2100.
short tenthsMm(int pixels, int dpi) {
    return static_cast<short>(std::lround(pixels * 254.0 / dpi));
}

}  // namespace

HDC addDeviceContext(std::unique_ptr<DeviceContext> dc) {
    HDC handle = reinterpret_cast<HDC>(dc.get());
    std::lock_guard<std::mutex> lock(contextsMutex);
    contexts.emplace(handle, std::move(dc));
    return handle;
}

// The pointer stays valid only while the map still owns the context; holdDeviceContext keeps the
// context alive instead.
DeviceContext* findDeviceContext(HDC hdc) { return holdDeviceContext(hdc).get(); }

std::shared_ptr<DeviceContext> holdDeviceContext(HDC hdc) {
    {
        std::lock_guard<std::mutex> lock(contextsMutex);
        auto it = contexts.find(hdc);
        if (it != contexts.end()) return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool removeDeviceContext(HDC hdc) {
    // The reference is moved out, so the context and any open job it owns are destroyed after the
    // lock is released, or later if another holder still has it.
    std::shared_ptr<DeviceContext> gone;
    {
        std::lock_guard<std::mutex> lock(contextsMutex);
        auto it = contexts.find(hdc);
        if (it == contexts.end()) return false;
        gone = std::move(it->second);
        contexts.erase(it);
    }
    return true;  // a job still open is discarded with its context
}

DEVMODEA defaultDevMode(const printing::Printer& printer) {
    const printing::PageSetup page = printer.pageSetup();
    DEVMODEA dm{};
    const std::string name = printer.name();
    // Copies at most CCHDEVICENAME - 1 characters; the zeroed record keeps the name terminated
    // when it is cut short.
    std::strncpy(reinterpret_cast<char*>(dm.dmDeviceName), name.c_str(), CCHDEVICENAME - 1);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 1;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmDriverExtra = 0;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE |
                  DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperWidth = tenthsMm(page.pageWidth, page.dpiX);
    dm.dmPaperLength = tenthsMm(page.pageHeight, page.dpiY);
    // A standard size is named when both sides lie within a tenth of a millimetre; for example,
    // 8.5 by 11 inches at any dpi gives 2159 by 2794, which is Letter.
    if (std::abs(dm.dmPaperWidth - 2100) <= 1 && std::abs(dm.dmPaperLength - 2970) <= 1)
        dm.dmPaperSize = DMPAPER_A4;
    else if (std::abs(dm.dmPaperWidth - 2159) <= 1 && std::abs(dm.dmPaperLength - 2794) <= 1)
        dm.dmPaperSize = DMPAPER_LETTER;
    else
        dm.dmPaperSize = DMPAPER_USER;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmPrintQuality = static_cast<SHORT>(page.dpiX);
    dm.dmYResolution = static_cast<SHORT>(page.dpiY);
    dm.dmColor = DMCOLOR_COLOR;
    return dm;
}

short orientationOf(const DEVMODEA* dm, short fallback) {
    // The record must reach past dmOrientation and must mark that field as set; any value other
    // than portrait or landscape also yields the fallback.
    if (!dm || dm->dmSize < offsetof(DEVMODEA, dmPaperSize) || !(dm->dmFields & DM_ORIENTATION))
        return fallback;
    if (dm->dmOrientation == DMORIENT_PORTRAIT || dm->dmOrientation == DMORIENT_LANDSCAPE)
        return dm->dmOrientation;
    return fallback;
}

}  // namespace gdi

HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR, const DEVMODEA* pdm) {
    if (win32_detail::CallFails("CreateDCA")) return nullptr;
    // The driver may be null or WINSPOOL in any letter case; the device name is required and must
    // name a printer that findPrinter knows.
    if ((pwszDriver && ::strcasecmp(pwszDriver, "WINSPOOL") != 0) || !pwszDevice) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto printer = printing::findPrinter(pwszDevice);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    auto dc = std::make_unique<gdi::DeviceContext>();
    dc->kind = gdi::DeviceContext::Kind::Printer;
    dc->devMode = gdi::defaultDevMode(*printer);
    // Only the orientation comes from the caller's device mode; every other field keeps the
    // printer's default, and the page setup is turned to match.
    dc->devMode.dmOrientation = gdi::orientationOf(pdm, DMORIENT_PORTRAIT);
    const printing::PageSetup portrait = printer->pageSetup();
    dc->page = dc->devMode.dmOrientation == DMORIENT_LANDSCAPE ? printing::landscape(portrait)
                                                                : portrait;
    dc->printer = std::move(printer);
    return gdi::addDeviceContext(std::move(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    if (gdi::removeDeviceContext(hdc)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HDC WINAPI GetDC(HWND) {
    // Every call makes a new screen context, whatever the window; each one stays in the map until
    // ReleaseDC or DeleteDC removes it.
    auto dc = std::make_unique<gdi::DeviceContext>();
    dc->kind = gdi::DeviceContext::Kind::Screen;
    return gdi::addDeviceContext(std::move(dc));
}

int WINAPI ReleaseDC(HWND, HDC hDC) {
    const gdi::DeviceContext* dc = gdi::findDeviceContext(hDC);
    // Printer contexts are refused here and stay open; they are removed only through DeleteDC.
    if (!dc || dc->kind != gdi::DeviceContext::Kind::Screen) return 0;
    return gdi::removeDeviceContext(hDC) ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    const gdi::DeviceContext* dc = gdi::findDeviceContext(hdc);
    // An unknown handle gives 0, with ERROR_INVALID_HANDLE set by the lookup; any index not listed
    // below also gives 0.
    if (!dc) return 0;
    if (dc->kind == gdi::DeviceContext::Kind::Screen) {
        switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZSIZE: return gdi::millimetres(gdi::kScreenWidth, gdi::kScreenDpi);
        case VERTSIZE: return gdi::millimetres(gdi::kScreenHeight, gdi::kScreenDpi);
        case HORZRES: return gdi::kScreenWidth;
        case VERTRES: return gdi::kScreenHeight;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case RASTERCAPS: return gdi::kRasterCaps | RC_STRETCHDIB;
        case LOGPIXELSX:
        case LOGPIXELSY: return gdi::kScreenDpi;
        default: return 0;
        }
    }
    const printing::PageSetup& p = dc->page;
    switch (index) {
    case DRIVERVERSION: return 0x0100;
    case TECHNOLOGY: return DT_RASPRINTER;
    // The sizes and resolutions describe the printable area, whose offset into the physical page
    // is given by PHYSICALOFFSETX and PHYSICALOFFSETY.
    case HORZSIZE: return gdi::millimetres(p.printableWidth, p.dpiX);
    case VERTSIZE: return gdi::millimetres(p.printableHeight, p.dpiY);
    case HORZRES: return p.printableWidth;
    case VERTRES: return p.printableHeight;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case RASTERCAPS:
        return gdi::kRasterCaps | (dc->printer->stretchesBitmaps() ? RC_STRETCHDIB : 0);
    case LOGPIXELSX: return p.dpiX;
    case LOGPIXELSY: return p.dpiY;
    case PHYSICALWIDTH: return p.pageWidth;
    case PHYSICALHEIGHT: return p.pageHeight;
    case PHYSICALOFFSETX: return p.printableLeft;
    case PHYSICALOFFSETY: return p.printableTop;
    default: return 0;
    }
}

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    lprc->left = xLeft;
    lprc->top = yTop;
    lprc->right = xRight;
    lprc->bottom = yBottom;
    return TRUE;
}

int win32_print_testing::OpenDeviceContexts() {
    // Screen and printer contexts are both counted.
    std::lock_guard<std::mutex> lock(gdi::contextsMutex);
    return static_cast<int>(gdi::contexts.size());
}
