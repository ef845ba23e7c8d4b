// Writes a worksheet part from the model and the part's kept XML, a piece at a time, so that
// a full sheet never exists as one string.
#pragma once

#include "package.h"
#include "workbook.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace excel_model::detail {

class WorksheetWriter {
public:
    WorksheetWriter(const Worksheet& sheet, const WorksheetXml& xml);

    // Starts again from the part's beginning.
    void restart();
    // Appends the next piece (a few KiB) to `out`; false once the part is complete.
    bool next(std::string& out);

private:
    void writeHead(std::string& out) const;
    void writeColumns(std::string& out) const;
    void writeTail(std::string& out) const;
    // One row; false when the row has nothing to write.
    bool writeRow(std::string& out, int32_t row);
    void writeCell(std::string& out, int32_t row, int32_t column, const Chunk& chunk, int32_t i) const;

    const Worksheet& sheet_;
    const WorksheetXml& xml_;
    std::string prefix_;  // of the file's element names ("" or "x:")
    std::set<int64_t> sharedMasters_;  // shared formulas whose text is still in the sheet
    enum class Stage { Head, Rows, Tail, Done } stage_ = Stage::Head;
    int32_t row_ = 1;
    int32_t band_ = -1;
    int32_t lastRow_ = 0;  // the last row that may have something to write
    // Columns with cells in the current band of rows, and their chunks there.
    std::vector<std::pair<int32_t, const Chunk*>> bandColumns_;
};

}  // namespace excel_model::detail
