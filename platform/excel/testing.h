// Test hooks of the spreadsheet application. Only tests include this.
//
// The bookkeeping behind them (journal, release order, injected failures,
// the applications' state) is off until a test calls reset(): the shipped
// modules keep nothing of a call.
#pragma once

#include <ole2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "application_state.h"
#include "failures.h"
#include "journal.h"
#include "workbook/workbook.h"

namespace excel_testing {

// ---- registration ----
// Takes "Excel.Application" out of the registry, as on a machine without
// the application, and puts it back.
void unregisterServer();
void registerServer();
class ServerUnregistered {
public:
    ServerUnregistered() { unregisterServer(); }
    ~ServerUnregistered() { registerServer(); }
    ServerUnregistered(const ServerUnregistered&) = delete;
    ServerUnregistered& operator=(const ServerUnregistered&) = delete;
};

// ---- failures ----
// The `nth` call (1 = the next one) of the member with this DISPID and
// invoke kind (DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT),
// on any object, fails with `status` before it does anything.
void failCall(DISPID dispid, WORD kind, int nth, HRESULT status);
// Likewise, but the call raises an exception: DISP_E_EXCEPTION with an
// EXCEPINFO holding this SCODE, 16-bit code and description.
void raiseOnCall(DISPID dispid, WORD kind, int nth, SCODE scode, WORD code, const std::string& description);

// What calls on the objects of a quit application or a closed workbook answer.
inline constexpr HRESULT kDisconnected = excel_server::kDisconnected;
// The SCODE of the application's own exceptions.
inline constexpr SCODE kExcelErrorCode = excel_server::kExcelErrorCode;

// ---- journal ----
const std::vector<JournalEntry>& journal();
// Entries of one member ("Range.Value" with DISPATCH_PROPERTYPUT and so on).
std::vector<JournalEntry> journalOf(const std::string& member, WORD kind);

// ---- objects and references ----
struct LiveObject {
    std::string kind;  // as in JournalEntry::object
    int application;
    int id;            // unique in the process
    ULONG references;
};
std::vector<LiveObject> liveObjects();
std::size_t outstandingObjects();
ULONG outstandingReferences();
struct ReleasedObject {
    std::string kind;
    int application;
    int id;
};
// Objects whose last reference went, in that order.
const std::vector<ReleasedObject>& releaseOrder();

// ---- the applications' state ----
// Application objects made since the last reset, in the order of creation.
std::size_t applicationCount();
const excel_server::ApplicationState& application(std::size_t index);
// The text the cell shows under its number format, its workbook counting days from 1904 or not.
std::string displayText(const excel_model::Worksheet& sheet, int row, int column, bool dates1904);

// Starts the bookkeeping afresh and switches it on: forgets the journal, the
// armed failures, the release order and the applications made so far (live
// objects keep their state). While it is on, an application whose last
// reference went keeps its workbooks open, so that tests can inspect them.
void reset();
// Switches the bookkeeping off again and forgets what it held.
void stopBookkeeping();

}  // namespace excel_testing
