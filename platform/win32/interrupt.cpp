// Ctrl-C while a dialog with a Cancel button exists: instead of ending the
// process, the interrupt is noted, and the message queue turns it into a click
// on the Cancel button the next time it is pumped.
#include <atomic>
#include <csignal>
#include <mutex>

#include "win32/ui_state.h"

namespace {

std::atomic<bool> interruptPending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::mutex armMutex;
int armedDialogs = 0;
struct sigaction previousAction;

void onInterrupt(int) { interruptPending.store(true); }

}  // namespace

namespace win32_detail {

void armInterrupt() {
    std::lock_guard<std::mutex> lock(armMutex);
    if (armedDialogs++ > 0) return;
    interruptPending.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousAction);
}

void disarmInterrupt() {
    std::lock_guard<std::mutex> lock(armMutex);
    if (armedDialogs == 0 || --armedDialogs > 0) return;
    sigaction(SIGINT, &previousAction, nullptr);
    interruptPending.store(false);
}

bool takePendingInterrupt() { return interruptPending.exchange(false); }

}  // namespace win32_detail
