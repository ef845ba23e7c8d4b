#include "workbook.h"

#include "package.h"
#include "shared_parts.h"

#include <string>

namespace excel_model {

namespace {
[[noreturn]] void badIndex(const char* what, std::size_t index, std::size_t count) {
    throw std::out_of_range(std::string(what) + " index " + std::to_string(index) +
                            " outside 0.." + std::to_string(count) + " (exclusive)");
}
}  // namespace

Sheet::Sheet(std::string name, SheetKind kind, std::unique_ptr<Worksheet> worksheet,
             SheetVisibility visibility)
    : name_(std::move(name)), kind_(kind), worksheet_(std::move(worksheet)), visibility_(visibility) {}
Sheet::~Sheet() = default;

Workbook::Workbook() : shared_(std::make_unique<detail::SharedParts>()) {}
Workbook::~Workbook() = default;

Sheet& Workbook::sheet(std::size_t index) {
    if (index >= sheets_.size()) badIndex("sheet", index, sheets_.size());
    return *sheets_[index];
}

const Sheet& Workbook::sheet(std::size_t index) const {
    if (index >= sheets_.size()) badIndex("sheet", index, sheets_.size());
    return *sheets_[index];
}

Worksheet& Workbook::worksheetAt(std::size_t index) {
    if (index >= worksheets_.size()) badIndex("worksheet", index, worksheets_.size());
    return *worksheets_[index];
}

const Worksheet& Workbook::worksheetAt(std::size_t index) const {
    if (index >= worksheets_.size()) badIndex("worksheet", index, worksheets_.size());
    return *worksheets_[index];
}

std::optional<std::string> Workbook::partData(const std::string&, std::size_t) const {
    return std::nullopt;
}

}  // namespace excel_model
