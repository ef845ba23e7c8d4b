// The program's dialog resources, registered by the program's resource file.
#include <winres.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "win32/testing_windows.h"
#include "win32/ui_state.h"

namespace {

std::mutex& resourcesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Registration runs during static initialisation, so the list is made on first use.
std::vector<const DialogResourceEntry*>& entries() {
    static std::vector<const DialogResourceEntry*> list;
    return list;
}

}  // namespace

DialogResourceEntry::DialogResourceEntry(WORD id, const DIALOGRESOURCE& dialog, const DIALOGITEMRESOURCE* controls,
                                         UINT controlCount)
    : id(id), dialog(dialog), controls(controls), controlCount(controlCount) {
    std::lock_guard<std::mutex> lock(resourcesMutex());
    entries().push_back(this);
}

DialogResourceEntry::~DialogResourceEntry() {
    std::lock_guard<std::mutex> lock(resourcesMutex());
    std::erase(entries(), this);
}

namespace win32_detail {

const DialogResourceEntry* findDialogResource(WORD id) {
    std::lock_guard<std::mutex> lock(resourcesMutex());
    const auto& list = entries();
    // The newest registration of an identifier wins.
    auto it = std::find_if(list.rbegin(), list.rend(), [id](const DialogResourceEntry* e) { return e->id == id; });
    return it == list.rend() ? nullptr : *it;
}

}  // namespace win32_detail

namespace win32_testing {

const DialogResourceEntry* RegisteredDialog(WORD id) { return win32_detail::findDialogResource(id); }

}  // namespace win32_testing
