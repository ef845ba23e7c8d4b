// The application's objects. Each new object carries one reference, which
// the member that made it hands to its caller.
#pragma once

#include <memory>

#include "dispatch_object.h"

namespace excel_server {

class ApplicationObject final : public DispatchObject {
public:
    // A new application with no workbooks.
    static ApplicationObject* create();

private:
    using DispatchObject::DispatchObject;
    // Its last reference gone, the application ends with its workbooks,
    // unsaved: nothing here could show them to a user.
    ~ApplicationObject() override;
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
};

class WorkbooksObject final : public DispatchObject {
public:
    explicit WorkbooksObject(std::shared_ptr<ApplicationState> application);

private:
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
};

// Objects that belong to one workbook: they stop answering when it closes.
class WorkbookPart : public DispatchObject {
protected:
    WorkbookPart(const char* kind, std::shared_ptr<ApplicationState> application,
                 std::shared_ptr<WorkbookState> workbook);
    bool connected() const override;
    WorkbookState& workbookState() { return *workbook_; }
    const std::shared_ptr<WorkbookState>& sharedWorkbook() const { return workbook_; }

private:
    std::shared_ptr<WorkbookState> workbook_;
};

class WorkbookObject final : public WorkbookPart {
public:
    WorkbookObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook);

private:
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
};

// Sheets (every sheet) or Worksheets (worksheets only).
class SheetsObject final : public WorkbookPart {
public:
    SheetsObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                 bool worksheetsOnly);

private:
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
    bool worksheetsOnly_;
};

// A worksheet, or a chart sheet, which answers none of the members used here.
class SheetObject final : public WorkbookPart {
public:
    SheetObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                excel_model::Worksheet* worksheet);

private:
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
    excel_model::Worksheet* worksheet_;  // null for a chart sheet
};

struct Block {
    int firstRow, firstColumn, lastRow, lastColumn;
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
};

class RangeObject final : public WorkbookPart {
public:
    RangeObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> workbook,
                excel_model::Worksheet& worksheet, Block block);

private:
    std::span<const Member> members() const override;
    void invoke(const Member& member, Call& call) override;
    std::string address() const;
    // A write or clear that would change part of an array formula, a clear of part of a merged
    // area, or a write into a pivot table or a clear of part of one, raises the application's
    // exception before anything changes.
    void refusePartialChange(bool clearing) const;

    excel_model::Worksheet& worksheet_;
    Block block_;
};

}  // namespace excel_server
