/*
 * Keeps the process-wide records that tests read: live objects, release order, the call journal,
 * armed failures and kept application states. DispatchObject's constructor, destructor and Invoke
 * report into it. The excel_testing functions arm failures, read the records, and switch the
 * bookkeeping on with reset() or off with stopBookkeeping(). While it is off, only the live list
 * and the id and application counters change; the journal, releases, failures and application
 * states are neither recorded nor used.
 */
#include "bookkeeping.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "dispatch_object.h"
#include "testing.h"

namespace excel_server::bookkeeping {

namespace {

struct Armed {
    // 0 fails the very next matching call.
    int remaining;  // calls to let through before this one fails
    InjectedFailure failure;
};

// Every record lives in one place, made on first use, so that objects made
// during static initialisation find it ready.
struct Records {
    int lastObjectId = 0;
    int lastApplication = 0;
    std::vector<DispatchObject*> live;
    std::vector<excel_testing::ReleasedObject> released;
    std::vector<excel_testing::JournalEntry> journal;
    // Off in the shipped modules, where nothing a call made may outlive it.
    bool on = false;
    std::map<std::pair<DISPID, WORD>, std::vector<Armed>> armed;
    std::vector<std::shared_ptr<ApplicationState>> applications;
};

Records& records() {
    static Records instance;
    return instance;
}

void arm(DISPID dispid, WORD kind, int nth, InjectedFailure failure) {
    // nth counts from 1 and anything below 1 is taken as 1: nth 3 stores remaining 2, so the third
    // matching call fails.
    records().armed[{dispid, kind}].push_back(Armed{std::max(nth, 1) - 1, std::move(failure)});
}

}  // namespace

int objectCreated(DispatchObject& object) {
    records().live.push_back(&object);
    // Ids start at 1 and are never reused, since forget() leaves the counter alone.
    return ++records().lastObjectId;
}

void objectDestroyed(DispatchObject& object) {
    auto& live = records().live;
    live.erase(std::remove(live.begin(), live.end(), &object), live.end());
    // The object leaves the live list whether or not the bookkeeping is on; its release is
    // recorded only while on.
    if (records().on) records().released.push_back({object.kind(), object.application().number, object.id()});
}

std::shared_ptr<ApplicationState> newApplication() {
    auto application = std::make_shared<ApplicationState>();
    application->number = ++records().lastApplication;
    // Holding the shared_ptr here keeps the state, and its workbooks, alive after the last object
    // of that application is gone.
    if (records().on) records().applications.push_back(application);
    return application;
}

bool keepsApplications() { return records().on; }

std::optional<std::size_t> recordCall(const DispatchObject& object, const Member* member, DISPID dispid,
                                      WORD flags, const DISPPARAMS& params) {
    if (!records().on) return std::nullopt;
    excel_testing::JournalEntry entry{object.application().number, object.kind(), member ? member->name : "",
                                      dispid, flags, {}, S_OK, {}};
    if (params.rgvarg) {
        UINT named = std::min(params.cNamedArgs, params.cArgs);
        // rgvarg holds the arguments in reverse with the named ones first, so positional ones are
        // read from the end back to give call order, then the named ones follow; a put's value,
        // named DISPID_PROPERTYPUT, thus comes last. With cArgs 3 and one named: rgvarg[2],
        // rgvarg[1], rgvarg[0].
        for (UINT i = params.cArgs; i > named; --i) entry.arguments.emplace_back(params.rgvarg[i - 1]);
        for (UINT i = 0; i < named; ++i) entry.arguments.emplace_back(params.rgvarg[i]);
    }
    records().journal.push_back(std::move(entry));
    return records().journal.size() - 1;
}

void recordOutcome(std::optional<std::size_t> entry, HRESULT status, const std::string& description) {
    // An index taken before reset() or stopBookkeeping() cleared the journal may no longer fit;
    // such outcomes are dropped.
    if (!entry || *entry >= records().journal.size()) return;
    records().journal[*entry].status = status;
    records().journal[*entry].description = description;
}

std::optional<InjectedFailure> injectedFailure(DISPID dispid, WORD kind) {
    if (!records().on) return std::nullopt;
    auto found = records().armed.find({dispid, kind});
    if (found == records().armed.end()) return std::nullopt;
    std::optional<InjectedFailure> failure;
    auto& list = found->second;
    // Every entry armed for this member and kind is counted down on each call, and those whose
    // count was already 0 fire and are removed. When several fire on the same call, the one armed
    // first gives the failure and the others are used up as well.
    for (auto it = list.begin(); it != list.end();) {
        if (it->remaining-- == 0) {
            if (!failure) failure = it->failure;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    return failure;
}

}  // namespace excel_server::bookkeeping

namespace excel_testing {

using excel_server::bookkeeping::records;

void failCall(DISPID dispid, WORD kind, int nth, HRESULT status) {
    excel_server::bookkeeping::arm(dispid, kind, nth, {status, 0, 0, {}});
}

void raiseOnCall(DISPID dispid, WORD kind, int nth, SCODE scode, WORD code, const std::string& description) {
    excel_server::bookkeeping::arm(dispid, kind, nth, {DISP_E_EXCEPTION, scode, code, description});
}

const std::vector<JournalEntry>& journal() { return records().journal; }

std::vector<JournalEntry> journalOf(const std::string& member, WORD kind) {
    std::vector<JournalEntry> entries;
    for (const JournalEntry& entry : records().journal)
        if (entry.member == member && (entry.flags & kind)) entries.push_back(entry);
    return entries;
}


std::vector<LiveObject> liveObjects() {
    std::vector<LiveObject> objects;
    for (auto* object : records().live)
        objects.push_back({object->kind(), object->application().number, object->id(), object->references()});
    return objects;
}

std::size_t outstandingObjects() { return records().live.size(); }

ULONG outstandingReferences() {
    ULONG total = 0;
    for (auto* object : records().live) total += object->references();
    return total;
}

const std::vector<ReleasedObject>& releaseOrder() { return records().released; }

std::size_t applicationCount() { return records().applications.size(); }

// at() throws std::out_of_range for an index past the kept applications.
const excel_server::ApplicationState& application(std::size_t index) { return *records().applications.at(index); }

namespace {
// Live objects and the id and application counters survive, so numbering carries on across resets.
void forget() {
    records().journal.clear();
    records().armed.clear();
    records().released.clear();
    records().applications.clear();
}
}  // namespace

void reset() {
    forget();
    records().on = true;
}

void stopBookkeeping() {
    records().on = false;
    // Clearing the kept application states lets their workbooks go once no object holds them.
    forget();
}

}  // namespace excel_testing
