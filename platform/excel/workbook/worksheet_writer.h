// Writes a worksheet part from the model and the part's kept XML, a piece at a time, so that
// a full sheet never exists as one string.
#pragma once

#include "package.h"
#include "workbook.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace excel_model::detail {

class WorksheetWriter {
public:
    WorksheetWriter(const Worksheet& sheet, const WorksheetXml& xml);

    // The part in pieces that can be written independently, on several threads at once: the
    // head, bands of rows of a few hundred KiB each, the tail. Joined in order they are the part.
    std::size_t pieceCount() const { return rowPieces_.size() + 2; }
    void writePiece(std::size_t index, std::string& out) const;
    // About how large the part is, more rather than less: enough to tell whether it may need
    // more than 32 bits of size in the archive.
    uint64_t sizeEstimate() const { return sizeEstimate_; }

private:
    // The columns with cells in one band of rows, and their chunks there.
    struct Band {
        int32_t band = -1;
        std::vector<std::pair<int32_t, const Chunk*>> columns;
    };

    void planPieces();
    void writeHead(std::string& out) const;
    void writeColumns(std::string& out) const;
    void writeTail(std::string& out) const;
    void writeRows(std::string& out, int32_t first, int32_t last) const;
    // One row; gives the next row that may have something to write.
    int32_t writeRow(std::string& out, int32_t row, Band& band) const;
    void writeCell(std::string& out, int32_t row, int32_t column, const Chunk& chunk, int32_t i) const;

    const Worksheet& sheet_;
    const WorksheetXml& xml_;
    std::string prefix_;  // of the file's element names ("" or "x:")
    std::set<int64_t> sharedMasters_;  // shared formulas whose text is still in the sheet
    // The first and last row of each piece of rows.
    std::vector<std::pair<int32_t, int32_t>> rowPieces_;
    uint64_t sizeEstimate_ = 0;
};

}  // namespace excel_model::detail
