/*
 * Serves the automation members of one workbook. Sheets and Worksheets return a sheets collection,
 * PrintOut and PrintPreview print or preview the model, SaveCopyAs writes a copy, and Saved sets a
 * flag on the shared workbook state. members() returns the kMembers table, and invoke switches on
 * the DISPID of the entry it is given. WorkbookPart binds an object to the shared application and
 * workbook state, and counts it as connected only while the workbook is open.
 */
#include "arguments.h"
#include "failures.h"
#include "objects.h"
#include "print_out.h"
#include "ole/text.h"

namespace excel_server {

namespace {

constexpr DISPID kSheets = 0x1E5;
constexpr DISPID kWorksheets = 0x1EE;
constexpr DISPID kPrintOut = 0x389;
constexpr DISPID kPrintPreview = 0x119;
constexpr DISPID kSaveCopyAs = 0xAF;
constexpr DISPID kSaved = 0x12A;

// The last count of each entry is member.optional, which PrintOut's check loops over.
constexpr Member kMembers[] = {
    {kSheets, DISPATCH_PROPERTYGET, "_Workbook.Sheets", 0, 0},
    {kWorksheets, DISPATCH_PROPERTYGET, "_Workbook.Worksheets", 0, 0},
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate.
    {kPrintOut, DISPATCH_METHOD, "_Workbook.PrintOut", 0, 7},
    // EnableChanges.
    {kPrintPreview, DISPATCH_METHOD, "_Workbook.PrintPreview", 0, 1},
    {kSaveCopyAs, DISPATCH_METHOD, "_Workbook.SaveCopyAs", 1, 0},
    {kSaved, DISPATCH_PROPERTYPUT, "_Workbook.Saved", 0, 0},
};

// Listed in PrintOut's argument order, so kPrintOutOptions[i] names argument i.
constexpr const char* kPrintOutOptions[] = {"From", "To", "Copies", "Preview", "ActivePrinter", "PrintToFile",
                                           "Collate"};

}  // namespace

WorkbookPart::WorkbookPart(const char* kind, std::shared_ptr<ApplicationState> application,
                           std::shared_ptr<WorkbookState> workbook)
    : DispatchObject(kind, std::move(application)), workbook_(std::move(workbook)) {}

bool WorkbookPart::connected() const { return DispatchObject::connected() && workbook_->open(); }

WorkbookObject::WorkbookObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook)
    : WorkbookPart("Workbook", std::move(application), std::move(workbook)) {}

std::span<const Member> WorkbookObject::members() const { return kMembers; }

void WorkbookObject::invoke(const Member& member, Call& call) {
    switch (member.id) {
    case kSheets:
    case kWorksheets:
        // The flag records whether the collection was reached through Worksheets.
        call.returnObject(new SheetsObject(sharedState(), sharedWorkbook(), member.id == kWorksheets));
        break;
    case kPrintOut:
        // The options choose pages, copies and printers that the default
        // printer's one job cannot honour; none is taken silently.
        for (UINT i = 0; i < member.optional; ++i)
            if (call.argument(i))
                throw ExcelException("PrintOut's " + std::string(kPrintOutOptions[i]) +
                                     " option is not supported here; leave it out.");
        printWorkbook(*workbookState().model);
        break;
    case kPrintPreview:
        previewWorkbook(*workbookState().model);
        break;
    case kSaveCopyAs: {
        std::string path = ole::narrow(textArgument(call, 0));
        if (path.empty()) throw ExcelException("SaveCopyAs was given an empty file name.");
        // A WorkbookError message passes on as it is, and bad_alloc is rethrown unchanged. Any
        // other std::exception is wrapped with the path. Both come before the general handler.
        try {
            workbookState().model->saveCopyAs(path);
        } catch (const excel_model::WorkbookError& error) {
            throw ExcelException(error.what());
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw ExcelException("Cannot save a copy of the workbook as '" + path + "': " + error.what());
        }
        break;
    }
    case kSaved:
        // Only the flag in the workbook state changes. Nothing is written.
        workbookState().saved = booleanValue(call);
        break;
    }
}

}  // namespace excel_server
