// The spooler: printer handles, their document settings and the default printer.
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "win32/injected_failures.h"
#include "win32/print/device_context.h"
#include "win32/profile.h"

namespace {

// Each open printer handle is the address of one of these; holding the printer by shared_ptr keeps
// it alive for as long as the handle stays open.
struct PrinterHandle {
    std::shared_ptr<printing::Printer> printer;
};

// Every read or change of handles takes handlesMutex, so handles may be opened, used and closed
// from several threads.
std::mutex handlesMutex;
std::map<HANDLE, std::unique_ptr<PrinterHandle>> handles;

// Returns a copy of the shared pointer, so the caller keeps the printer even if ClosePrinter
// erases the handle meanwhile; an unknown or closed handle gives null.
std::shared_ptr<printing::Printer> printerOf(HANDLE h) {
    std::lock_guard<std::mutex> lock(handlesMutex);
    auto it = handles.find(h);
    return it == handles.end() ? nullptr : it->second->printer;
}

// The profile's "windows"/"device" entry names the default printer as "name,driver,port".
std::optional<std::string> defaultDeviceEntry() {
    auto name = printing::defaultPrinterName();
    if (!name) return std::nullopt;
    return *name + ",winspool,Ne00:";
}

// The comma expression registers defaultDeviceEntry during static initialization and yields true,
// so no other code has to call the registration.
[[maybe_unused]] const bool deviceEntryRegistered =
    (win32_detail::SetDefaultDeviceSource(&defaultDeviceEntry), true);

}  // namespace

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA) {
    if (win32_detail::CallFails("OpenPrinterA")) return FALSE;
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    auto printer = pPrinterName ? printing::findPrinter(pPrinterName) : nullptr;
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    auto handle = std::make_unique<PrinterHandle>(PrinterHandle{std::move(printer)});
    // The handle is the heap address of its PrinterHandle, distinct from every other live one, so
    // it serves as the map key; the lock covers only the insert.
    HANDLE h = handle.get();
    std::lock_guard<std::mutex> lock(handlesMutex);
    handles.emplace(h, std::move(handle));
    *phPrinter = h;
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(handlesMutex);
    // An unknown handle, or one closed already, erases nothing, so a second ClosePrinter on the
    // same handle fails.
    if (handles.erase(hPrinter) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LONG WINAPI DocumentPropertiesA(HWND, HANDLE hPrinter, LPSTR, PDEVMODEA pDevModeOutput,
                                PDEVMODEA pDevModeInput, DWORD fMode) {
    if (win32_detail::CallFails("DocumentPropertiesA")) return -1;
    auto printer = printerOf(hPrinter);
    if (!printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // fMode 0 only asks how large a DEVMODEA buffer must be.
    if (fMode == 0) return sizeof(DEVMODEA);
    if (fMode & DM_IN_PROMPT) {
        // There is no settings dialog to show.
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DEVMODEA settings = gdi::defaultDevMode(*printer);
    if ((fMode & DM_IN_BUFFER) && pDevModeInput) {
        // Only the orientation is read from the input, so it must at least reach dmPaperSize, the
        // field after dmOrientation; with DM_IN_BUFFER but no input, the printer's defaults go out
        // unchanged.
        if (pDevModeInput->dmSize < offsetof(DEVMODEA, dmPaperSize)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        settings.dmOrientation = gdi::orientationOf(pDevModeInput, settings.dmOrientation);
    }
    if (fMode & DM_OUT_BUFFER) std::memcpy(pDevModeOutput, &settings, sizeof settings);
    return IDOK;
}

BOOL WINAPI GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer) {
    if (win32_detail::CallFails("GetDefaultPrinterA")) return FALSE;
    if (!pcchBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto name = printing::defaultPrinterName();
    if (!name) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The size counts the terminating null, so the name TestPDF needs 8; a null or shorter buffer
    // gets that size back with ERROR_INSUFFICIENT_BUFFER.
    const DWORD needed = static_cast<DWORD>(name->size() + 1);
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pszBuffer, name->c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
}
