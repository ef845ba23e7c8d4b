// Workbooks made to hurt a reader: the shapes that once cost gigabytes, minutes or a crash,
// each written small (the huge parts are streamed and deflate to a few megabytes).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace workbook_testing {

struct HostileWorkbook {
    const char* name;      // also the file name, with ".xlsx"
    // Writes the workbook to the path.
    std::function<void(const std::string& path)> write;
    // A part of the refusal's description, or null for a workbook that must open (and whose
    // copy must open again).
    const char* refusal;
};

const std::vector<HostileWorkbook>& hostileWorkbooks();

}  // namespace workbook_testing
