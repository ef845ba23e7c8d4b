// The thread's last error code, and the failure points that tests arm.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "win32/injected_failures.h"
#include "win32/testing_kernel.h"

namespace {

// Each thread has its own code, so one thread's failure does not change another's last error.
thread_local DWORD lastError = ERROR_SUCCESS;

struct ArmedFailure {
    // Identifies the FailingCall that armed this entry, so its destructor removes only its own
    // entries.
    const win32_testing::FailingCall* owner;
    std::string call;
    DWORD error;
    // Zero means used up. Such an entry stays in the list until its owner ends, but it no longer
    // matches.
    int remaining;  // negative: every call
    int passing;    // calls that still go through first
};

std::mutex failuresMutex;
std::vector<ArmedFailure> failures;

}  // namespace

DWORD WINAPI GetLastError(void) { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

namespace win32_detail {

bool CallFails(const char* call) {
    DWORD error = 0;
    {
        std::lock_guard<std::mutex> lock(failuresMutex);
        // The newest matching entry wins. Used-up entries are skipped, so an older entry for the
        // same call takes over once a newer one is exhausted.
        auto armed = std::find_if(failures.rbegin(), failures.rend(), [&](const ArmedFailure& f) {
            return f.remaining != 0 && f.call == call;
        });
        if (armed == failures.rend()) return false;
        // The passing calls are used up first; only after them do failures begin to count down.
        if (armed->passing > 0) {
            --armed->passing;
            return false;
        }
        if (armed->remaining > 0) --armed->remaining;
        error = armed->error;
    }
    // Set after the lock is released, on the calling thread.
    SetLastError(error);
    return true;
}

}  // namespace win32_detail

namespace win32_testing {

// A negative times fails every call once the after calls have gone through. A times of 0 never
// fails.
FailingCall::FailingCall(std::string call, DWORD error, int times, int after) {
    std::lock_guard<std::mutex> lock(failuresMutex);
    failures.push_back({this, std::move(call), error, times, after});
}

FailingCall::~FailingCall() {
    std::lock_guard<std::mutex> lock(failuresMutex);
    std::erase_if(failures, [this](const ArmedFailure& f) { return f.owner == this; });
}

}  // namespace win32_testing
