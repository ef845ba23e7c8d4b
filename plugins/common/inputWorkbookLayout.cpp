#include "inputWorkbookLayout.h"

#include <afxdisp.h>

#include <cstdio>
#include <new>

#include "cellAddress.h"

namespace inputWorkbookLayout {

const HeaderEntry headerEntries[headerEntryCount] = {
    {"B6", "D6", "B6", HeaderSource::headerTexts, 0, true, HeaderOutput::fixedFields, 0, CellKind::text},
    {"B7", "B7", "B7", HeaderSource::cellB7Text, 0, false, HeaderOutput::fieldB7, 0, CellKind::text},
    {"B8", "B8", "B8", HeaderSource::headerTexts, 1, false, HeaderOutput::fixedFields, 1, CellKind::number},
    {"B9", "B9", "B9", HeaderSource::headerTexts, 2, false, HeaderOutput::fixedFields, 2, CellKind::text},
    {"B10", "B10", "B10", HeaderSource::cellB10Text, 0, false, HeaderOutput::fieldB10, 0, CellKind::text},
    {"D7", "D7", "D7", HeaderSource::headerTexts, 3, false, HeaderOutput::fixedFields, 3, CellKind::text},
    {"D8", "D8", "D8", HeaderSource::headerTexts, 4, false, HeaderOutput::fixedFields, 4, CellKind::text},
    {"D9", "D9", "D9", HeaderSource::headerTexts, 5, false, HeaderOutput::fixedFields, 5, CellKind::text},
    {"B11", "B11", "B11", HeaderSource::headerTexts, 6, false, HeaderOutput::fixedFields, 6, CellKind::number},
};

const TableColumn tableColumns[tableColumnCount] = {
    {"A", TableList::columnsABD, 0},
    {"B", TableList::columnsABD, 1},
    {"D", TableList::columnsABD, 2},
    {"C", TableList::columnC, 0},
};

const SizeNote sizeNotes[sizeNoteCount] = {
    {"F1", "Input Data Row Size", "G1", 10},
    {"F2", "Input Data Column Size", "G2", 3},
    {"F3", "Old Source Contribution Row Size", "G3", 10},
    {"F4", "Old Source Contribution Column Size", "G4", 3},
};

const NumericBlock numericBlocks[numericBlockCount] = {
    {2, &sizeNotes[0], &sizeNotes[1]},
    {3, &sizeNotes[2], &sizeNotes[3]},
    {4, nullptr, nullptr},
};

namespace {

constexpr int lastNamedColumn = 702;  // "ZZ"

}  // namespace

std::string blockLastCell(const NumericBlock& block, int rows, int columns) {
    if (columns < 1 || columns > lastNamedColumn) {
        char description[128];
        std::snprintf(description, sizeof description,
                      "Worksheet %d: a block of %d columns has no address; blocks have 1 to 702 columns.",
                      block.sheet, columns);
        auto* refusal = new (std::nothrow) COleDispatchException(description, 0, 0);
        if (refusal == nullptr) AfxThrowMemoryException();
        refusal->m_scError = DISP_E_BADINDEX;
        throw refusal;
    }
    return lastCellAddress(rows, columns);
}

}  // namespace inputWorkbookLayout
