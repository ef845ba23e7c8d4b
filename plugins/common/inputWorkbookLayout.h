// The input workbook layout: the one cell map that tabDepositRaw writes and
// tabHarvest reads. Both plug-ins take every sheet number, cell, label and
// count of the map from here, so the writer and the reader cannot drift apart
// where they are meant to meet. Where they deliberately differ (B6:D6 written
// as one range and read from B6; the cleared range ending at row 500 while the
// reader's window ends at row 513) both sides are stated here side by side.
#pragma once

#include <wtypes.h>

#include <string>

namespace inputWorkbookLayout {

// Header cells, text table and size notes. The writer reaches every sheet
// through _Workbook.Sheets; the reader reaches the numeric sheets through
// _Workbook.Worksheets.
constexpr SHORT firstSheet = 1;

// ---- header cells of the first sheet ----

// The input cell array a header entry is written from.
enum class HeaderSource { headerTexts, cellB7Text, cellB10Text };
// The output cell array a header entry is read into.
enum class HeaderOutput { fixedFields, fieldB7, fieldB10 };
// How the reader takes a cell back.
enum class CellKind { text, number };

struct HeaderEntry {
    const char* firstCell;  // the writer's range, from firstCell to lastCell
    const char* lastCell;
    const char* readCell;   // the one cell the reader takes back
    HeaderSource source;
    int sourceElement;
    // The writer puts an empty char array too (the three-cell entry only);
    // every other entry takes only a non-empty char array.
    bool emptyTextWritten;
    HeaderOutput output;
    int outputElement;
    CellKind readAs;
};

// In the order both plug-ins visit them.
constexpr int headerEntryCount = 9;
extern const HeaderEntry headerEntries[headerEntryCount];

// Element k of headerTexts comes back as element k of fixedFields.
constexpr int headerTextCount = 7;

// ---- text table of the first sheet ----

constexpr int firstTableRow = 14;
// The writer clears only this part of the table, once, before the first cell.
constexpr const char* clearedTableFirstCell = "A14";
constexpr const char* clearedTableLastCell = "B500";
// The reader takes this many rows of every table column, whatever was written.
constexpr int readRowCount = 500;

// The table list a sheet column is written from and read into: tableTexts on
// the writer's side and listColumnsABD on the reader's, or columnCTexts and
// listColumnC.
enum class TableList { columnsABD, columnC };

struct TableColumn {
    const char* letters;
    TableList list;
    int listColumn;  // zero-based column of the list
};

// In the order both plug-ins visit them: A, B, D, then C.
constexpr int tableColumnCount = 4;
extern const TableColumn tableColumns[tableColumnCount];

// ---- size notes of the first sheet ----

struct SizeNote {
    const char* labelCell;
    const char* label;
    const char* countCell;
    int significantDigits;  // of the count text the writer puts
};

// In the order the writer puts them: F1, G1, F2, G2, ...
constexpr int sizeNoteCount = 4;
extern const SizeNote sizeNotes[sizeNoteCount];

// ---- numeric sheets ----

// Every numeric block starts here.
constexpr const char* blockAnchor = "A1";

struct NumericBlock {
    SHORT sheet;
    // Its size notes; null for the block that has none and is never read.
    const SizeNote* rowNote;
    const SizeNote* columnNote;
};

// inputData, oldSourceContribution and sheet4Data, in this order.
constexpr int numericBlockCount = 3;
extern const NumericBlock numericBlocks[numericBlockCount];

// The cell opposite the anchor of a rows x columns block (rows of at least 1).
// A column count outside 1 to 702 has no column letters, so no address can
// name the block: that is refused with a COleDispatchException naming the sheet
// and the count, which the frame reports.
std::string blockLastCell(const NumericBlock& block, int rows, int columns);

}  // namespace inputWorkbookLayout
