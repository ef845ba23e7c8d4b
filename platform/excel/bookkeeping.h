// The process-wide records behind the test hooks: live objects, the order
// of their releases, the journal, injected failures and the application
// objects made so far.
#pragma once

#include <ole2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application_state.h"
#include "journal.h"

namespace excel_server {

class DispatchObject;
struct Member;

namespace bookkeeping {

int objectCreated(DispatchObject& object);  // gives the object's id
void objectDestroyed(DispatchObject& object);

std::shared_ptr<ApplicationState> newApplication();
// True while tests keep every application's state for inspection; then an
// application's workbooks outlive its last reference.
bool keepsApplications();

// Records a call as it arrives and gives its place in the journal (or
// nothing while the bookkeeping is off); the outcome is added when known.
std::optional<std::size_t> recordCall(const DispatchObject& object, const Member* member, DISPID dispid,
                                      WORD flags, const DISPPARAMS& params);
void recordOutcome(std::optional<std::size_t> entry, HRESULT status, const std::string& description);

struct InjectedFailure {
    HRESULT status;  // DISP_E_EXCEPTION for an exception
    SCODE scode;
    WORD code;
    std::string description;
};
// Counts a call of the member and gives the failure armed for it, if any
// (none while the bookkeeping is off).
std::optional<InjectedFailure> injectedFailure(DISPID dispid, WORD kind);

}  // namespace bookkeeping
}  // namespace excel_server
