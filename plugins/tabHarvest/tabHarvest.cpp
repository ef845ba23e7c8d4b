// tabHarvest: reads a workbook of the input workbook layout back into MATLAB:
// the header cells and the text columns of the first sheet, and the numeric
// blocks of worksheets 2 and 3 that the size notes in G1 to G4 describe. It
// only reads; at the end it closes the workbooks and leaves Excel unquit.
//
// Input: workbookPath.
// Outputs: fixedFields, listColumnsABD, fieldB7, listColumnC, fieldB10,
// sheet2Block, sheet3Block; only those asked for are returned.
#include <mex.h>

#include <memory>
#include <string>

#include "cellAddress.h"
#include "cellValues.h"
#include "hostMemory.h"
#include "inputWorkbookLayout.h"
#include "pluginFrame.h"
#include "pluginInputs.h"
#include "valueArrays.h"

namespace layout = inputWorkbookLayout;

namespace {

const char wrongInputCaption[] = "KZV Quorvel 5.0 Wrong Input";

// A workbookPath that is no text is the empty text, which Excel cannot open.
const char* wrongInput(int nrhs) {
    if (nrhs < 1) return "tabHarvest needs one input: workbookPath.";
    return nullptr;
}

enum Slot {
    fixedFieldsSlot,
    listColumnsABDSlot,
    fieldB7Slot,
    listColumnCSlot,
    fieldB10Slot,
    sheet2BlockSlot,
    sheet3BlockSlot
};

struct ArrayDeleter {
    void operator()(mxArray* array) const { mxDestroyArray(array); }
};
// An output until it is stored; one that has no slot is destroyed with it.
using Output = std::unique_ptr<mxArray, ArrayDeleter>;

Output cellArray(mwSize rows, mwSize columns) {
    const mwSize dims[2] = {rows, columns};
    return Output(mxCreateCellArray(2, dims));
}

class Outputs {
public:
    Outputs(int nlhs, mxArray* plhs[]) : nlhs_(nlhs), plhs_(plhs) {}

    // Slot 0 always exists; any other only when the caller asked for it.
    void store(Slot slot, Output& output) {
        if (slot == fixedFieldsSlot || slot < nlhs_) plhs_[slot] = output.release();
    }

private:
    int nlhs_;
    mxArray** plhs_;
};

// The value of one cell of the current worksheet, cleared when it goes.
COleVariant cellValue(ExcelHolders& excel, const char* cell) {
    excel.range.AttachDispatch(excel.worksheet.GetRange(COleVariant(cell), COleVariant(cell)));
    VARIANT value = excel.range.GetValue();
    COleVariant owned;
    owned.Attach(value);
    return owned;
}

mxArray* textElement(ExcelHolders& excel, const char* cell) {
    return mxCreateString(cellText(cellValue(excel, cell)).c_str());
}

double numberIn(ExcelHolders& excel, const char* cell) { return cellNumber(cellValue(excel, cell)); }

// The block of one numeric worksheet, sized by its notes on the worksheet held
// now; a 1 x 1 cell holding 0 when the row count is below 1.
Output readNumericBlock(ExcelHolders& excel, const layout::NumericBlock& block) {
    const int rows = cellCount(numberIn(excel, block.rowNote->countCell));
    const int columns = cellCount(numberIn(excel, block.columnNote->countCell));
    if (rows < 1) {
        Output empty(mxCreateCellMatrix(1, 1));
        mxSetCell(empty.get(), 0, mxCreateScalarDouble(0.0));
        return empty;
    }
    const std::string lastCell = layout::blockLastCell(block, rows, columns);
    excel.sheets.AttachDispatch(excel.workbook.GetWorksheets());
    excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(block.sheet)));
    excel.range.AttachDispatch(
        excel.worksheet.GetRange(COleVariant(layout::blockAnchor), COleVariant(lastCell.c_str())));
    refuseBlockBeyondHostMemory(rows, columns);
    VARIANT value = excel.range.GetValue();
    return Output(cellMatrixFromValueBlock(value));
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    runGuarded([&] {
        ExcelHolders excel;
        CString workbookPath;
        const COleVariant omittedArgument = makeOmittedArgument();
        Output fixedFields = cellArray(1, layout::headerTextCount);
        Output fieldB7 = cellArray(1, 1);
        Output fieldB10 = cellArray(1, 1);
        Output listColumnsABD = cellArray(layout::readRowCount, 3);
        Output listColumnC = cellArray(layout::readRowCount, 1);
        Outputs outputs(nlhs, plhs);

        if (const char* problem = wrongInput(nrhs)) {
            refuseInput(problem, wrongInputCaption);
            return;
        }

        if (!startExcel(excel.application)) return;
        openWorkbook(excel, prhs[0], workbookPath, omittedArgument);
        excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(layout::firstSheet)));

        for (const layout::HeaderEntry& entry : layout::headerEntries) {
            mxArray* output = entry.output == layout::HeaderOutput::fieldB7    ? fieldB7.get()
                              : entry.output == layout::HeaderOutput::fieldB10 ? fieldB10.get()
                                                                               : fixedFields.get();
            mxArray* element = entry.readAs == layout::CellKind::text
                                   ? textElement(excel, entry.readCell)
                                   : mxCreateScalarDouble(numberIn(excel, entry.readCell));
            mxSetCell(output, static_cast<mwIndex>(entry.outputElement), element);
        }

        // Every row of the window, empty or not.
        for (const layout::TableColumn& column : layout::tableColumns) {
            mxArray* list =
                column.list == layout::TableList::columnsABD ? listColumnsABD.get() : listColumnC.get();
            for (int i = 0; i < layout::readRowCount; ++i) {
                const std::string address = cellAddress(column.letters, layout::firstTableRow + i);
                const mwIndex k = static_cast<mwIndex>(column.listColumn) * layout::readRowCount + i;
                mxSetCell(list, k, textElement(excel, address.c_str()));
            }
        }

        outputs.store(fixedFieldsSlot, fixedFields);
        outputs.store(listColumnsABDSlot, listColumnsABD);
        outputs.store(fieldB7Slot, fieldB7);
        outputs.store(listColumnCSlot, listColumnC);
        outputs.store(fieldB10Slot, fieldB10);

        Output sheet2Block = readNumericBlock(excel, layout::numericBlocks[0]);
        if (sheet2Block) outputs.store(sheet2BlockSlot, sheet2Block);

        // Item 1 of the collection held now: the first worksheet once the
        // block above was read, else the first sheet of all.
        excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(layout::firstSheet)));
        Output sheet3Block = readNumericBlock(excel, layout::numericBlocks[1]);
        if (sheet3Block) outputs.store(sheet3BlockSlot, sheet3Block);

        excel.workbooks.Close();
    });
}
