#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "arguments.h"
#include "cell_address.h"
#include "cell_display.h"
#include "display_text.h"
#include "failures.h"
#include "grid.h"
#include "range_value.h"
#include "table_headers.h"
#include "ole/text.h"

namespace excel_server {

namespace {

constexpr DISPID kValue = 0x6;
constexpr DISPID kClearContents = 0x71;
constexpr DISPID kResize = 0x100;
constexpr DISPID kEntireColumn = 0xF6;
constexpr DISPID kAutoFit = 0xED;
constexpr DISPID kNumberFormat = 0xC1;
constexpr DISPID kColumnWidth = 0xF2;

constexpr double kMaxColumnWidth = 255.0;

constexpr Member kMembers[] = {
    {kValue, DISPATCH_PROPERTYGET, "Range.Value", 0, 0},
    {kValue, DISPATCH_PROPERTYPUT, "Range.Value", 0, 0},
    {kClearContents, DISPATCH_METHOD, "Range.ClearContents", 0, 0},
    // RowSize, ColumnSize; one left out keeps that size.
    {kResize, DISPATCH_PROPERTYGET, "Range.Resize", 0, 2},
    {kEntireColumn, DISPATCH_PROPERTYGET, "Range.EntireColumn", 0, 0},
    {kAutoFit, DISPATCH_METHOD, "Range.AutoFit", 0, 0},
    {kNumberFormat, DISPATCH_PROPERTYPUT, "Range.NumberFormat", 0, 0},
    {kColumnWidth, DISPATCH_PROPERTYPUT, "Range.ColumnWidth", 0, 0},
};

}  // namespace

RangeObject::RangeObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                         excel_model::Worksheet& worksheet, Block block)
    : WorkbookPart("Range", std::move(application), std::move(workbook)), worksheet_(worksheet), block_(block) {}

std::span<const Member> RangeObject::members() const { return kMembers; }

std::string RangeObject::address() const {
    return rangeAddress(block_.firstRow, block_.firstColumn, block_.lastRow, block_.lastColumn);
}

void RangeObject::refusePartialChange(bool clearing) const {
    using Guarded = excel_model::Worksheet::Guarded;
    const auto guarded = worksheet_.refusedChange(
        {block_.firstRow, block_.firstColumn, block_.lastRow, block_.lastColumn}, clearing);
    if (!guarded) return;
    switch (*guarded) {
    case Guarded::ArrayFormula: throw ExcelException("You can't change part of an array.");
    case Guarded::MergedArea: throw ExcelException("Cannot change part of a merged cell.");
    case Guarded::PivotTable: throw ExcelException("Cannot change this part of a PivotTable report.");
    }
}

void RangeObject::invoke(const Member& member, Call& call) {
    switch (member.id) {
    case kValue:
        if (member.kind == DISPATCH_PROPERTYGET) {
            VARIANT value;
            getRangeValue(worksheet_, workbookState().model->dates1904(), block_, value);
            call.returnValue(value);
        } else {
            refusePartialChange(false);
            putRangeValue(worksheet_, block_, call.putValue());
            renameTableColumns(worksheet_, block_, workbookState().model->dates1904());
            workbookState().saved = false;
        }
        break;
    case kClearContents:
        refusePartialChange(true);
        worksheet_.clearContents(block_.firstRow, block_.firstColumn, block_.lastRow, block_.lastColumn);
        renameTableColumns(worksheet_, block_, workbookState().model->dates1904());
        workbookState().saved = false;
        break;
    case kResize: {
        LONG rows = call.argument(0) ? integerArgument(call, 0) : block_.rows();
        LONG columns = call.argument(1) ? integerArgument(call, 1) : block_.columns();
        if (rows < 1 || columns < 1 || rows > kRows - block_.firstRow + 1 ||
            columns > kColumns - block_.firstColumn + 1)
            throw ExcelException("Cannot resize the range " + address() + " to " + std::to_string(rows) +
                                 " rows and " + std::to_string(columns) + " columns: a range holds at least one " +
                                 "cell and ends at XFD1048576 at the latest.");
        Block resized{block_.firstRow, block_.firstColumn, block_.firstRow + static_cast<int>(rows) - 1,
                      block_.firstColumn + static_cast<int>(columns) - 1};
        call.returnObject(new RangeObject(sharedState(), sharedWorkbook(), worksheet_, resized));
        break;
    }
    case kEntireColumn:
        call.returnObject(new RangeObject(sharedState(), sharedWorkbook(), worksheet_,
                                          Block{1, block_.firstColumn, kRows, block_.lastColumn}));
        break;
    case kAutoFit: {
        if (block_.firstRow != 1 || block_.lastRow != kRows)
            throw ExcelException("AutoFit works on whole columns; the range " + address() + " is not.");
        auto used = worksheet_.usedRange();
        const bool dates1904 = workbookState().model->dates1904();
        for (int column = block_.firstColumn; used && column <= block_.lastColumn; ++column) {
            double widest = 0;
            for (int row = used->firstRow; row <= used->lastRow; ++row) {
                excel_model::CellValue cell = worksheet_.cell(row, column);
                if (cell.kind == excel_model::CellKind::Empty) continue;
                widest = std::max(widest, textWidth(displayText(cell, worksheet_.numberFormat(row, column), dates1904)));
            }
            // A column without shown text keeps its width.
            if (widest > 0) worksheet_.setColumnWidth(column, column, std::min(widest, kMaxColumnWidth));
        }
        workbookState().saved = false;
        break;
    }
    case kNumberFormat:
        worksheet_.setNumberFormat(block_.firstRow, block_.firstColumn, block_.lastRow, block_.lastColumn,
                                   ole::narrow(textValue(call)));
        workbookState().saved = false;
        break;
    case kColumnWidth: {
        double width = numberValue(call);
        if (!(width >= 0 && width <= kMaxColumnWidth))
            throw ExcelException("A column width lies from 0 to 255 characters; the range " + address() +
                                 " was given " + generalNumberText(width) + ".");
        worksheet_.setColumnWidth(block_.firstColumn, block_.lastColumn, width);
        workbookState().saved = false;
        break;
    }
    }
}

}  // namespace excel_server
