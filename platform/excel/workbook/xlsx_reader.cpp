#include "workbook/workbook.h"

#include "package.h"

namespace excel_model {

std::unique_ptr<Workbook> Workbook::open(const std::string& path) {
    throw WorkbookError("Cannot open '" + path + "': reading .xlsx files is not built yet");
}

void Workbook::saveCopyAs(const std::string& path) const {
    throw WorkbookError("Cannot save a copy as '" + path + "': writing .xlsx files is not built yet");
}

}  // namespace excel_model
