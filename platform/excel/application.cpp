/*
 * Implements the dispatch members of an Application object. A table gives each member's ID, call
 * kind and name, and invoke switches on the ID. State shared through bookkeeping ties the
 * application to the workbook objects it hands out.
 */
#include "arguments.h"
#include "bookkeeping.h"
#include "objects.h"

namespace excel_server {

namespace {

constexpr DISPID kWorkbooks = 0x23C;
constexpr DISPID kVisible = 0x22E;
constexpr DISPID kQuit = 0x12E;

constexpr Member kMembers[] = {
    {kWorkbooks, DISPATCH_PROPERTYGET, "_Application.Workbooks", 0, 0},
    {kVisible, DISPATCH_PROPERTYPUT, "_Application.Visible", 0, 0},
    {kQuit, DISPATCH_METHOD, "_Application.Quit", 0, 0},
};

}  // namespace

ApplicationObject* ApplicationObject::create() {
    // Each object starts with fresh state from bookkeeping::newApplication.
    return new ApplicationObject("Application", bookkeeping::newApplication());
}

ApplicationObject::~ApplicationObject() {
    // Unless bookkeeping keeps applications, destroying the object closes everything its state
    // holds.
    if (!bookkeeping::keepsApplications()) state().closeAll();
}

std::span<const Member> ApplicationObject::members() const { return kMembers; }

void ApplicationObject::invoke(const Member& member, Call& call) {
    switch (member.id) {
    case kWorkbooks:
        // The new WorkbooksObject shares this application's state through sharedState().
        call.returnObject(new WorkbooksObject(sharedState()));
        break;
    case kVisible:
        state().visible = booleanValue(call);
        break;
    case kQuit:
        // Ends the application's work: open workbooks go unsaved, and every
        // object of it stops answering.
        state().closeAll();
        // Setting `quit` after closeAll marks the state as ended.
        state().quit = true;
        break;
    }
}

}  // namespace excel_server
