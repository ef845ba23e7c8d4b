/*
 * Implements sheet and worksheet lookup by index, the Sheet and Workbook constructors, and reading
 * a part's raw bytes from the opened package. Every indexed lookup throws std::out_of_range
 * through one helper. partData streams a zip entry into a string and turns a part error into
 * nothing.
 */
#include "workbook.h"

#include "package.h"
#include "shared_parts.h"
#include "xml.h"
#include "zip_reader.h"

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

// The shared parts exist from the start, so each Worksheet built later can bind its reference to
// them.
Workbook::Workbook() : shared_(std::make_unique<detail::SharedParts>()) {}
// Defaulted here, where SharedParts and Package are complete types, so their unique_ptr members
// can be destroyed.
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

std::optional<std::string> Workbook::partData(const std::string& part, std::size_t limit) const {
    // Without an opened package or its zip source there are no bytes to give.
    if (!package_ || !package_->source) return std::nullopt;
    detail::ZipReader& zip = *package_->source;
    auto entry = zip.find(part);
    if (!entry) return std::nullopt;
    std::string data;
    try {
        // The limit holds before anything is inflated (the declared size) and while it is.
        zip.stream(*entry, limit, [&](const char* bytes, std::size_t size, bool) { data.append(bytes, size); });
    } catch (const detail::PartError&) {
        // Any partial data is dropped, so a part past the limit yields nothing.
        return std::nullopt;
    }
    return data;
}

}  // namespace excel_model
