/*
 * Turns a Worksheet and the XML the reader kept back into a worksheet part, written in numbered
 * pieces. Piece 0 is the head up to the opening sheetData, pieces 1 to rowPieces_.size() each hold
 * a range of rows, and any later index writes the tail. The constructor takes the namespace prefix
 * and the shared-formula groups whose master cell still holds its formula, then planPieces counts
 * cells and row settings per band to cut the row ranges and estimate the output size. Each piece
 * depends only on the sheet and its index. Within one piece, writeRow caches the chunks of the
 * current band in a Band.
 */
#include "worksheet_writer.h"

#include "cell_reference.h"
#include "column_width.h"
#include "formula_shift.h"
#include "shared_parts.h"
#include "xml.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace excel_model::detail {

namespace {

void appendNumber(std::string& out, double value) {
    char buffer[32];
    // std::to_chars with no format gives the shortest text that reads back as the same double.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void appendInteger(std::string& out, int64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Column letters of every column of the grid, made once: 64 KiB, and no allocation per cell.
std::string_view letters(int32_t column) {
    struct Letters {
        char text[3];
        uint8_t size;
    };
    // Built on first use. Entry 0 is unused, so the table is indexed by column number.
    static const auto table = [] {
        std::vector<Letters> t(Worksheet::kColumns + 1);
        for (int32_t c = 1; c <= Worksheet::kColumns; ++c) {
            const std::string text = columnLetters(c);
            // Three characters hold the longest column letters; size records how many are used.
            text.copy(t[c].text, sizeof t[c].text);
            t[c].size = static_cast<uint8_t>(text.size());
        }
        return t;
    }();
    return {table[column].text, table[column].size};
}

// The schema's order of a worksheet's first children: sheetPr, dimension, sheetViews,
// sheetFormatPr, cols, sheetData, then everything else.
int headRank(std::string_view local) {
    // Ranks 1 (dimension), 4 (cols) and 5 (sheetData) are written by the writer itself. -1 sends
    // an element to the tail, after sheetData.
    if (local == "sheetPr") return 0;
    if (local == "sheetViews") return 2;
    if (local == "sheetFormatPr") return 3;
    return -1;
}

}  // namespace

WorksheetWriter::WorksheetWriter(const Worksheet& sheet, const WorksheetXml& xml)
    : sheet_(sheet), xml_(xml) {
    const auto colon = xml.rootName.find(':');
    // prefix_ keeps the colon: a root named 'x:worksheet' gives 'x:', which goes before every
    // element the writer makes. An unprefixed root leaves it empty.
    if (colon != std::string::npos) prefix_ = xml.rootName.substr(0, colon + 1);
    // A group whose master cell still holds its formula stays shared. Cells of groups missing from
    // this set get a formula of their own in writeCell.
    for (const auto& [key, formula] : sheet.formulas_) {
        if (formula.sharedMaster) sharedMasters_.insert(formula.sharedIndex);
    }
    planPieces();
}

void WorksheetWriter::planPieces() {
    // Cells and row settings by band of rows; a chunk knows how many cells it holds.
    std::vector<uint64_t> items;
    for (const auto& page : sheet_.pages_) {
        if (!page) continue;
        for (const auto& cells : *page) {
            // Bands per column are capped at the sheet's row count. items[band] sums the filled
            // slots of every column's chunk in that band.
            const int32_t bands = std::min(cells.bandCount(), Worksheet::kRows / kChunkRows);
            if (static_cast<std::size_t>(bands) > items.size()) items.resize(static_cast<std::size_t>(bands));
            for (int32_t band = 0; band < bands; ++band) {
                if (const Chunk* chunk = cells.at(band)) items[static_cast<std::size_t>(band)] += static_cast<uint64_t>(chunk->present);
            }
        }
    }
    // Each row with settings adds one item to its band, even when the row has no cells.
    for (const auto& [row, info] : sheet_.rowInfo_) {
        const auto band = static_cast<std::size_t>((row - 1) / kChunkRows);
        if (band >= items.size()) items.resize(band + 1);
        items[band] += 1;
    }
    // Enough cells for about 150 KiB of XML: compression restarts seldom enough to cost little
    // in size, and the pieces under way stay small.
    constexpr uint64_t kPieceItems = 4096;
    // The most a plain cell or row takes in the file, and what a formula may add to it.
    constexpr uint64_t kItemBytes = 96;
    constexpr uint64_t kEscapedBytes = 6;
    uint64_t pending = 0;
    int32_t pieceStart = 1;
    for (std::size_t band = 0; band < items.size(); ++band) {
        const auto first = static_cast<int32_t>(band) * kChunkRows + 1;
        const int32_t last = first + kChunkRows - 1;
        sizeEstimate_ += items[band] * kItemBytes;
        // A band of 10000 items exceeds 8192, so it becomes ceil(10000 / 4096) = 3 pieces of about
        // a third of its rows each. Any piece already gathered ends just before it.
        if (items[band] > 2 * kPieceItems) {
            // A band too large for one piece: pieces of its rows.
            if (pending > 0) rowPieces_.emplace_back(pieceStart, first - 1);
            const auto parts = static_cast<int32_t>(std::min<uint64_t>((items[band] + kPieceItems - 1) / kPieceItems, kChunkRows));
            for (int32_t k = 0; k < parts; ++k) {
                rowPieces_.emplace_back(first + k * kChunkRows / parts, first + (k + 1) * kChunkRows / parts - 1);
            }
            pending = 0;
            pieceStart = last + 1;
            continue;
        }
        // Smaller bands gather until they hold kPieceItems items, so bands of 3000 and 2000 share
        // one piece. Empty bands ahead of a piece are folded into it, and writeRow passes over
        // them.
        pending += items[band];
        if (pending >= kPieceItems) {
            rowPieces_.emplace_back(pieceStart, last);
            pending = 0;
            pieceStart = last + 1;
        }
    }
    // What remains runs to the end of the last band that holds anything.
    if (pending > 0) rowPieces_.emplace_back(pieceStart, static_cast<int32_t>(items.size()) * kChunkRows);
    for (const auto& [key, formula] : sheet_.formulas_) {
        // Each formula character is counted at kEscapedBytes, the most it can grow to when
        // escaped.
        sizeEstimate_ += formula.attributes.size() + formula.text.size() * kEscapedBytes;
    }
    // Kept children are written out as stored, so their size adds as it is.
    for (const auto& [local, xml] : xml_.children) sizeEstimate_ += xml.size();
}

void WorksheetWriter::writePiece(std::size_t index, std::string& out) const {
    if (index == 0) {
        writeHead(out);
    } else if (index <= rowPieces_.size()) {
        const auto& [first, last] = rowPieces_[index - 1];
        // Piece k covers rowPieces_[k - 1], since piece 0 is the head.
        writeRows(out, first, last);
    } else {
        writeTail(out);
    }
}

void WorksheetWriter::writeRows(std::string& out, int32_t first, int32_t last) const {
    Band band;
    // writeRow returns the next row to visit, which may skip an empty stretch. band carries the
    // current band's chunks between calls.
    for (int32_t row = first; row <= last;) row = writeRow(out, row, band);
}

void WorksheetWriter::writeHead(std::string& out) const {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
    out += xml_.rootName;
    out += xml_.rootAttributes;
    out += '>';
    auto writeHeadChildren = [&](int rank) {
        for (const auto& [local, xml] : xml_.children) {
            if (headRank(local) == rank) out += xml;
        }
    };
    writeHeadChildren(0);
    // The dimension is rebuilt from usedRange: 'A1' for an empty sheet, a single reference such as
    // 'B2' for one cell, otherwise a range such as 'B2:D9'.
    out += '<' + prefix_ + "dimension ref=\"";
    if (auto used = sheet_.usedRange()) {
        out += cellReferenceText(used->firstRow, used->firstColumn);
        if (used->lastRow != used->firstRow || used->lastColumn != used->firstColumn) {
            out += ':' + cellReferenceText(used->lastRow, used->lastColumn);
        }
    } else {
        out += "A1";
    }
    out += "\"/>";
    writeHeadChildren(2);
    writeHeadChildren(3);
    writeColumns(out);
    // sheetData opens here and closes in writeTail, with the row pieces in between.
    out += '<' + prefix_ + "sheetData>";
}

void WorksheetWriter::writeColumns(std::string& out) const {
    const auto& runs = sheet_.columnInfo_.runs();
    if (runs.empty()) return;
    out += '<' + prefix_ + "cols>";
    for (const auto& [first, run] : runs) {
        const ColumnInfo& c = run.info;
        out += '<' + prefix_ + "col min=\"";
        appendInteger(out, first);
        out += "\" max=\"";
        appendInteger(out, run.last);
        out += "\" width=\"";
        // A width read from the file is written unchanged. A width set in characters, or the
        // sheet's default when the column has none, is converted back, so every col has a width.
        appendNumber(out, c.fileWidth >= 0.0 ? c.fileWidth
                                             : fileWidthFromCharacters(c.width >= 0.0 ? c.width : sheet_.defaultWidth_));
        out += '"';
        if (c.style != 0) {
            out += " style=\"";
            appendInteger(out, c.style);
            out += '"';
        }
        // customWidth follows from whether the column has a width of its own, not from what the
        // file said.
        if (c.width >= 0.0) out += " customWidth=\"1\"";
        out += c.attributes;
        out += "/>";
    }
    out += "</" + prefix_ + "cols>";
}

void WorksheetWriter::writeTail(std::string& out) const {
    out += "</" + prefix_ + "sheetData>";
    for (const auto& [local, xml] : xml_.children) {
        // Unranked kept children follow sheetData, in the order the reader met them.
        if (headRank(local) < 0) out += xml;
    }
    out += "</" + xml_.rootName + '>';
}

int32_t WorksheetWriter::writeRow(std::string& out, int32_t row, Band& band) const {
    const int32_t bandIndex = (row - 1) / kChunkRows;
    // On entering a new band, gather the chunks each column has there. Walking pages and their
    // columns in order keeps the cells in ascending column order, with column page * kPageColumns
    // + k + 1.
    if (bandIndex != band.band) {
        band.band = bandIndex;
        band.columns.clear();
        for (std::size_t page = 0; page < sheet_.pages_.size(); ++page) {
            if (!sheet_.pages_[page]) continue;
            for (int32_t k = 0; k < Worksheet::kPageColumns; ++k) {
                if (const Chunk* chunk = (*sheet_.pages_[page])[k].at(bandIndex)) {
                    band.columns.emplace_back(static_cast<int32_t>(page) * Worksheet::kPageColumns + k + 1, chunk);
                }
            }
        }
    }
    const Worksheet::RowInfo* info = nullptr;
    if (!sheet_.rowInfo_.empty()) {
        if (auto found = sheet_.rowInfo_.find(row); found != sheet_.rowInfo_.end()) info = &found->second;
    }
    // Row 5 of an empty band whose next settings are on row 9 returns 9. With no later settings
    // the walk jumps past the band's last row. upper_bound looks only at later rows, so the row
    // always advances.
    if (band.columns.empty() && !info) {
        // Nothing in the rest of the band: go on at the next one.
        const int32_t bandEnd = (bandIndex + 1) * kChunkRows;
        auto nextInfo = sheet_.rowInfo_.upper_bound(row);
        const int32_t nextRow = nextInfo == sheet_.rowInfo_.end() ? bandEnd : std::min(bandEnd, nextInfo->first - 1);
        return std::max(row, nextRow) + 1;
    }
    const int32_t i = (row - 1) % kChunkRows;
    const std::size_t start = out.size();
    out += '<' + prefix_ + "row r=\"";
    appendInteger(out, row);
    out += '"';
    if (info) {
        // s is written when the row has a style, or when customFormat asks for it even with style
        // 0.
        if (info->style != 0 || info->customFormat) {
            out += " s=\"";
            appendInteger(out, info->style);
            out += '"';
        }
        if (info->customFormat) out += " customFormat=\"1\"";
        out += info->attributes;
    }
    out += '>';
    bool anyCell = false;
    for (const auto& [column, chunk] : band.columns) {
        if (!(chunk->tag[i] & kPresent)) continue;
        writeCell(out, row, column, *chunk, i);
        anyCell = true;
    }
    // The band has cells, but none on this row, so the row's opening tag is taken back.
    if (!anyCell && !info) {
        out.resize(start);
        return row + 1;
    }
    out += "</" + prefix_ + "row>";
    return row + 1;
}

void WorksheetWriter::writeCell(std::string& out, int32_t row, int32_t column, const Chunk& chunk,
                                int32_t i) const {
    const std::string& p = prefix_;
    // The tag must equal kPresent plus the Number kind exactly, so formulas and inline flags take
    // the long path. A prefix or a non-finite number also takes the long path.
    if (chunk.tag[i] == (kPresent | static_cast<uint8_t>(CellKind::Number)) && p.empty()) {
        // The common case, a plain number, assembled in one go.
        const double number = std::bit_cast<double>(chunk.payload[i]);
        if (std::isfinite(number)) {
            char buffer[128];
            char* at = buffer;
            const auto put = [&](std::string_view text) {
                std::memcpy(at, text.data(), text.size());
                at += text.size();
            };
            put("<c r=\"");
            put(letters(column));
            // The numbers stop short of the buffer's end, leaving room for the closing tags.
            at = std::to_chars(at, buffer + 96, row).ptr;
            if (chunk.style[i] != 0) {
                put("\" s=\"");
                at = std::to_chars(at, buffer + 96, chunk.style[i]).ptr;
            }
            put("\"><v>");
            at = std::to_chars(at, buffer + 96, number).ptr;
            put("</v></c>");
            out.append(buffer, at);
            return;
        }
    }
    out += '<';
    out += p;
    out += "c r=\"";
    out += letters(column);
    appendInteger(out, row);
    out += '"';
    if (chunk.style[i] != 0) {
        out += " s=\"";
        appendInteger(out, chunk.style[i]);
        out += '"';
    }
    // formula stays null when no stored formula is found, or when a shared group has neither its
    // master nor a known origin; the cell is then written with its value only.
    const Worksheet::Formula* formula = nullptr;
    Worksheet::Formula moved;
    if (chunk.tag[i] & kFormula) {
        auto found = sheet_.formulas_.find(Worksheet::cellKey(row, column));
        if (found != sheet_.formulas_.end()) {
            const Worksheet::Formula& kept = found->second;
            // An unshared formula, or a shared one whose master is still present, is written as
            // stored.
            if (kept.sharedIndex < 0 || sharedMasters_.count(kept.sharedIndex)) {
                formula = &kept;
            } else if (auto origin = sheet_.sharedOrigins_.find(kept.sharedIndex);
                       origin != sheet_.sharedOrigins_.end()) {
                // The group's first cell lost its formula: this cell carries its own.
                const auto& from = origin->second;
                moved.attributes = from.attributes;
                // The origin's text is shifted by the cell's offset from the origin: origin B2 and
                // this cell B5 give 3 rows and 0 columns.
                moved.text = shiftedFormula(from.text, row - from.row, column - from.column);
                formula = &moved;
            }
        }
    }
    const auto kind = static_cast<CellKind>(chunk.tag[i] & kKindMask);
    const uint64_t payload = chunk.payload[i];
    double number = 0.0;
    bool numberError = false;
    if (kind == CellKind::Number) {
        number = std::bit_cast<double>(payload);
        numberError = !std::isfinite(number);  // a cell cannot hold it: #NUM!
    }
    // Text goes inline only when it was read inline and no formula is written. A formula's text
    // result is written as t="str" with the text itself in v.
    const bool inlineText = kind == CellKind::Text && !formula && (chunk.tag[i] & kInlineText);
    switch (kind) {
    case CellKind::Text: out += formula ? " t=\"str\"" : inlineText ? " t=\"inlineStr\"" : " t=\"s\""; break;
    case CellKind::Boolean: out += " t=\"b\""; break;
    case CellKind::Error: out += " t=\"e\""; break;
    case CellKind::Number: if (numberError) out += " t=\"e\""; break;
    case CellKind::Empty: break;
    }
    // A blank cell keeps only its reference and style. A blank cell with a formula still gets its
    // f.
    if (kind == CellKind::Empty && !formula) {
        out += "/>";
        return;
    }
    out += '>';
    if (formula) {
        out += '<' + p + 'f';
        out += formula->attributes;
        // An f with no text closes at once, carrying its attributes alone.
        if (formula->text.empty()) {
            out += "/>";
        } else {
            out += '>';
            appendEscaped(out, formula->text);
            out += "</" + p + "f>";
        }
    }
    if (inlineText) {
        out += '<' + p + "is><" + p + "t xml:space=\"preserve\">";
        appendEscaped(out, sheet_.shared_.strings.text(static_cast<uint32_t>(payload)), true);
        out += "</" + p + "t></" + p + "is>";
    } else if (kind != CellKind::Empty) {
        out += '<';
        out += p;
        out += "v>";
        switch (kind) {
        case CellKind::Number:
            if (numberError) out += errorText(ErrorValue::Num);
            else appendNumber(out, number);
            break;
        case CellKind::Text:
            // Otherwise the payload is written as the shared-string index.
            if (formula) appendEscaped(out, sheet_.shared_.strings.text(static_cast<uint32_t>(payload)), true);
            else appendInteger(out, static_cast<int64_t>(payload));
            break;
        case CellKind::Boolean: out += payload ? '1' : '0'; break;
        case CellKind::Error: out += errorText(static_cast<ErrorValue>(payload)); break;
        case CellKind::Empty: break;
        }
        out += "</";
        out += p;
        out += "v>";
    }
    out += "</";
    out += p;
    out += "c>";
}

}  // namespace excel_model::detail
