// PrintDlgA. With PD_RETURNDEFAULT it hands back the default printer's settings. The
// dialog itself is a window where the desktop shows one; otherwise it runs on the terminal:
// it lists the printers and reads the user's choice (Enter keeps the printer shown as
// preset); without a terminal it is cancelled at once.
#include <commdlg.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "win32/desktop.h"
#include "win32/injected_failures.h"
#include "win32/print/device_context.h"
#include "win32/print/testing.h"

namespace {

thread_local DWORD lastDialogError = 0;
win32_print_testing::PrintDialogTerminal* terminalOverride = nullptr;

constexpr const char* kDriver = "winspool";
constexpr const char* kPort = "Ne00:";

BOOL failWith(DWORD error) {
    lastDialogError = error;
    return FALSE;
}

bool hasTerminal() {
    if (terminalOverride) return terminalOverride->hasTerminal();
    return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
}

void show(const std::string& text) {
    if (terminalOverride) {
        terminalOverride->write(text);
    } else {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

bool readLine(std::string& line) {
    if (terminalOverride) return terminalOverride->readLine(line);
    return static_cast<bool>(std::getline(std::cin, line));
}

// A movable block holding a copy of the bytes; null when it cannot be had.
HGLOBAL blockWith(const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(block);
    return block;
}

HGLOBAL devNamesBlock(const std::string& device, bool isDefault) {
    std::vector<char> bytes(sizeof(DEVNAMES));
    auto append = [&bytes](const std::string& text) {
        const WORD offset = static_cast<WORD>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\0');
        return offset;
    };
    DEVNAMES names{};
    names.wDriverOffset = append(kDriver);
    names.wDeviceOffset = append(device);
    names.wOutputOffset = append(kPort);
    names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(bytes.data(), &names, sizeof names);
    return blockWith(bytes.data(), bytes.size());
}

// The device mode held in a block, if it holds a whole one.
bool readDevMode(HGLOBAL block, DEVMODEA& out) {
    if (!block || GlobalSize(block) < sizeof(DEVMODEA)) return false;
    const void* p = GlobalLock(block);
    if (!p) return false;
    std::memcpy(&out, p, sizeof out);
    GlobalUnlock(block);
    return true;
}

// The device named in a DEVNAMES block, or empty.
std::string readDevice(HGLOBAL block) {
    if (!block) return {};
    const std::size_t size = GlobalSize(block);
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return {};
    std::string device;
    if (size >= sizeof(DEVNAMES)) {
        DEVNAMES names;
        std::memcpy(&names, p, sizeof names);
        for (std::size_t i = names.wDeviceOffset; i < size && p[i]; ++i) device += p[i];
    }
    GlobalUnlock(block);
    return device;
}

// Gives the record the chosen printer's blocks (the old ones are freed) and, when asked,
// its device context.
BOOL deliver(LPPRINTDLGA pPD, const printing::Printer& printer, const DEVMODEA& devMode,
             bool isDefault) {
    HGLOBAL mode = blockWith(&devMode, sizeof devMode);
    HGLOBAL names = devNamesBlock(printer.name(), isDefault);
    if (!mode || !names) {
        if (mode) GlobalFree(mode);
        if (names) GlobalFree(names);
        return failWith(CDERR_MEMALLOCFAILURE);
    }
    HDC dc = nullptr;
    if (pPD->Flags & PD_RETURNDC) {
        dc = CreateDCA("WINSPOOL", printer.name().c_str(), nullptr, &devMode);
        if (!dc) {
            GlobalFree(mode);
            GlobalFree(names);
            return failWith(PDERR_CREATEICFAILURE);
        }
    }
    if (pPD->hDevMode) GlobalFree(pPD->hDevMode);
    if (pPD->hDevNames) GlobalFree(pPD->hDevNames);
    pPD->hDevMode = mode;
    pPD->hDevNames = names;
    if (dc) pPD->hDC = dc;
    lastDialogError = 0;
    return TRUE;
}

// Lists the printers and reads a choice; -1 when the user cancels.
int choose(const std::vector<std::shared_ptr<printing::Printer>>& printers, std::size_t preset) {
    std::string text = "Print: choose a printer\n";
    for (std::size_t i = 0; i < printers.size(); ++i)
        text += (i == preset ? "  * " : "    ") + std::to_string(i + 1) + ". " +
                printers[i]->name() + "\n";
    show(text);
    for (;;) {
        show("Printer number (Enter: " + std::to_string(preset + 1) + ", c: cancel): ");
        std::string line;
        if (!readLine(line)) return -1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return static_cast<int>(preset);
        if (line == "c" || line == "C") return -1;
        char* end = nullptr;
        const long n = std::strtol(line.c_str(), &end, 10);
        if (*end == '\0' && n >= 1 && static_cast<std::size_t>(n) <= printers.size())
            return static_cast<int>(n - 1);
        show("No printer " + line + ".\n");
    }
}

}  // namespace

namespace win32_print_testing {

PrintDialogTerminal::PrintDialogTerminal(std::optional<std::string> input)
    : input_(std::move(input)), previous_(terminalOverride) {
    terminalOverride = this;
}

PrintDialogTerminal::~PrintDialogTerminal() { terminalOverride = previous_; }

bool PrintDialogTerminal::readLine(std::string& line) {
    if (!input_ || read_ >= input_->size()) return false;
    const std::size_t end = input_->find('\n', read_);
    const std::size_t stop = end == std::string::npos ? input_->size() : end;
    line = input_->substr(read_, stop - read_);
    read_ = end == std::string::npos ? input_->size() : end + 1;
    return true;
}

}  // namespace win32_print_testing

DWORD WINAPI CommDlgExtendedError(void) { return lastDialogError; }

BOOL WINAPI PrintDlgA(LPPRINTDLGA pPD) {
    if (win32_detail::CallFails("PrintDlgA")) return failWith(CDERR_INITIALIZATION);
    if (!pPD || pPD->lStructSize != sizeof(PRINTDLGA)) return failWith(CDERR_STRUCTSIZE);
    const auto defaultName = printing::defaultPrinterName();

    if (pPD->Flags & PD_RETURNDEFAULT) {
        if (pPD->hDevMode || pPD->hDevNames) return failWith(PDERR_RETDEFFAILURE);
        if (!defaultName) return failWith(PDERR_NODEFAULTPRN);
        auto printer = printing::findPrinter(*defaultName);
        if (!printer) return failWith(PDERR_PRINTERNOTFOUND);
        return deliver(pPD, *printer, gdi::defaultDevMode(*printer), true);
    }

    const auto printers = printing::listPrinters();
    // The preset printer: the one the record names, else the default one.
    DEVMODEA given{};
    const bool hasGiven = readDevMode(pPD->hDevMode, given);
    std::string preset = readDevice(pPD->hDevNames);
    if (preset.empty() && hasGiven) preset = reinterpret_cast<const char*>(given.dmDeviceName);
    if (preset.empty() && defaultName) preset = *defaultName;
    std::size_t presetIndex = 0;
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (::strcasecmp(printers[i]->name().c_str(), preset.c_str()) == 0) presetIndex = i;

    // The orientation the record asks for, which the window offers to change.
    std::optional<short> orientation;
    if (hasGiven)
        if (const short asked = gdi::orientationOf(&given, 0)) orientation = asked;
    int chosen = -1;
    std::optional<win32_detail::PrintDialogAnswer> answer;
    // A test's stand-in terminal is asked instead of any window.
    if (win32_detail::Desktop* desktop = win32_detail::desktop(); desktop && !terminalOverride) {
        std::vector<std::string> names;
        for (const auto& printer : printers) names.push_back(printer->name());
        answer = desktop->printDialog(names, presetIndex, orientation.value_or(DMORIENT_PORTRAIT));
    }
    if (answer) {
        chosen = answer->printer;
        orientation = answer->orientation;
    } else {
        if (!hasTerminal()) return failWith(0);  // nobody to ask: as if cancelled
        chosen = choose(printers, presetIndex);
    }
    if (chosen < 0) return failWith(0);
    const auto& printer = *printers[static_cast<std::size_t>(chosen)];
    // The chosen printer's settings with the orientation asked for.
    DEVMODEA devMode = gdi::defaultDevMode(printer);
    if (orientation) devMode.dmOrientation = *orientation;
    const bool isDefault =
        defaultName && ::strcasecmp(defaultName->c_str(), printer.name().c_str()) == 0;
    return deliver(pPD, printer, devMode, isDefault);
}
