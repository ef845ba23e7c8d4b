/*
 * Gives a workbook's sheet collections and its worksheets their dispatch members. Sheets.Item
 * looks up a 1-based index and returns a SheetObject. The same class serves as Worksheets when
 * `worksheetsOnly` is set, counting only worksheets. _Worksheet.Range on that object turns one or
 * two cell-address texts into a Block and returns a RangeObject. Each object hands the shared
 * application and workbook state on to the object it creates. A sheet that has no worksheet is
 * named "Chart" and lists no members.
 */
#include "arguments.h"
#include "cell_address.h"
#include "failures.h"
#include "objects.h"
#include "ole/text.h"

namespace excel_server {

namespace {

constexpr DISPID kItem = 0xAA;
constexpr DISPID kRange = 0xC5;

constexpr Member kSheetsMembers[] = {
    {kItem, DISPATCH_PROPERTYGET, "Sheets.Item", 1, 0},
};

// Cell2 may be left out, as the application allows: the range is then Cell1 alone.
constexpr Member kWorksheetMembers[] = {
    {kRange, DISPATCH_PROPERTYGET, "_Worksheet.Range", 1, 1},
};

// Reads the argument at `index` as a text and parses it as an A1-style address. A text that does
// not parse raises an ExcelException whose message quotes the text.
CellRef cellArgument(const Call& call, UINT index) {
    std::u16string text = textArgument(call, index);
    if (auto cell = parseCellAddress(text)) return *cell;
    throw ExcelException("'" + ole::narrow(text) + "' is not a cell address from A1 to XFD1048576.");
}

}  // namespace

SheetsObject::SheetsObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                           bool worksheetsOnly)
    : WorkbookPart(worksheetsOnly ? "Worksheets" : "Sheets", std::move(application), std::move(workbook)),
      worksheetsOnly_(worksheetsOnly) {}

std::span<const Member> SheetsObject::members() const { return kSheetsMembers; }

// The Member is not looked at because each table holds one member. The index is 1-based: with
// three sheets, 1 to 3 map to positions 0 to 2, and 0 or 4 fail with DISP_E_BADINDEX naming
// argument slot 0.
void SheetsObject::invoke(const Member&, Call& call) {
    LONG index = integerArgument(call, 0);
    excel_model::Workbook& model = *workbookState().model;
    std::size_t count = worksheetsOnly_ ? model.worksheetCount() : model.sheetCount();
    // The index < 1 test must come before the cast, since a negative LONG cast to size_t would
    // become a huge count.
    if (index < 1 || static_cast<std::size_t>(index) > count) throw CallFailure{DISP_E_BADINDEX, call.slot(0)};
    // Worksheets indexes only worksheets, so a chart between two worksheets does not shift the
    // numbering. Through Sheets, a chart sheet gives a null worksheet and so a "Chart" object.
    excel_model::Worksheet* worksheet =
        worksheetsOnly_ ? &model.worksheetAt(index - 1) : model.sheet(index - 1).worksheet();
    call.returnObject(new SheetObject(sharedState(), sharedWorkbook(), worksheet));
}

SheetObject::SheetObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                         excel_model::Worksheet* worksheet)
    : WorkbookPart(worksheet ? "Worksheet" : "Chart", std::move(application), std::move(workbook)),
      worksheet_(worksheet) {}

std::span<const Member> SheetObject::members() const {
    if (!worksheet_) return {};
    return kWorksheetMembers;
}

// worksheet_ is dereferenced without a check; the members() of a sheet without a worksheet list
// nothing.
void SheetObject::invoke(const Member&, Call& call) {
    CellRef first = cellArgument(call, 0);
    // When Cell2 is omitted, the block is the single cell Cell1.
    CellRef second = call.argument(1) ? cellArgument(call, 1) : first;
    // The corners are sorted per axis, so Range("C3", "A1") gives rows 1 to 3 and columns 1 to 3,
    // the same block as Range("A1", "C3").
    Block block{std::min(first.row, second.row), std::min(first.column, second.column),
                std::max(first.row, second.row), std::max(first.column, second.column)};
    call.returnObject(new RangeObject(sharedState(), sharedWorkbook(), *worksheet_, block));
}

}  // namespace excel_server
