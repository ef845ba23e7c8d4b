// Device contexts behind HDC handles: the screen's and printers'. Internal to the platform.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "printing/pdf_job.h"
#include "printing/printer.h"

namespace gdi {

struct DeviceContext {
    enum class Kind { Screen, Printer };
    Kind kind = Kind::Screen;

    // Printers only.
    std::shared_ptr<printing::Printer> printer;
    printing::PageSetup page;  // turned to the device mode's orientation
    DEVMODEA devMode{};
    ABORTPROC abortProc = nullptr;
    std::unique_ptr<printing::PdfJob> job;  // between StartDocA and EndDoc
    bool cancelled = false;  // the abort procedure gave the job up
    bool writing = false;    // a spooling call is writing the job out
    std::chrono::steady_clock::time_point lastAsked;  // when the abort procedure last ran
};

HDC addDeviceContext(std::unique_ptr<DeviceContext> dc);
// Null, with ERROR_INVALID_HANDLE as the last error, when hdc names no device context.
DeviceContext* findDeviceContext(HDC hdc);
// The same, held: a context deleted meanwhile lives on until the holder lets it go.
std::shared_ptr<DeviceContext> holdDeviceContext(HDC hdc);
bool removeDeviceContext(HDC hdc);

// The printer's own settings, in portrait orientation.
DEVMODEA defaultDevMode(const printing::Printer& printer);
// The orientation that a device mode asks for, or its default when it names none.
short orientationOf(const DEVMODEA* devMode, short fallback);

}  // namespace gdi
