#include "arguments.h"
#include "failures.h"
#include "objects.h"
#include "ole/text.h"

namespace excel_server {

namespace {

constexpr DISPID kOpen = 0x2AA;
constexpr DISPID kClose = 0x115;

// Open's options after the file name (update links, read-only, format,
// passwords ...) change nothing here: the opened file is never written, and
// none of the files read here has links, passwords or text delimiters.
constexpr Member kMembers[] = {
    {kOpen, DISPATCH_METHOD, "Workbooks.Open", 1, 12},
    {kClose, DISPATCH_METHOD, "Workbooks.Close", 0, 0},
};

}  // namespace

WorkbooksObject::WorkbooksObject(std::shared_ptr<ApplicationState> application)
    : DispatchObject("Workbooks", std::move(application)) {}

std::span<const Member> WorkbooksObject::members() const { return kMembers; }

void WorkbooksObject::invoke(const Member& member, Call& call) {
    if (member.id == kClose) {
        state().closeAll();
        return;
    }
    std::string path = ole::narrow(textArgument(call, 0));
    if (path.empty()) throw ExcelException("Workbooks.Open was given an empty file name.");
    auto workbook = std::make_shared<WorkbookState>();
    try {
        workbook->model = excel_model::Workbook::open(path);
    } catch (const excel_model::WorkbookError& error) {
        throw ExcelException(error.what());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw ExcelException("Cannot open the workbook '" + path + "': " + error.what());
    }
    state().workbooks.push_back(workbook);
    call.returnObject(new WorkbookObject(sharedState(), workbook));
}

}  // namespace excel_server
