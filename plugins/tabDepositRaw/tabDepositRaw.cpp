// tabDepositRaw: fills a template workbook of the input workbook layout from
// MATLAB's header texts, text tables and numeric matrices, saves a copy of it
// under a second path and quits Excel. The template itself is never written.
//
// Inputs: workbookPath, headerTexts, tableTexts, cellB7Text, columnCTexts,
// cellB10Text, inputData, oldSourceContribution, sheet4Data, copyPath.
// Output: a 1 x 1 cell holding "Success" once the copy is saved.
#include <mex.h>
#include <stdlib.h>

#include <string>

#include "cellAddress.h"
#include "inputWorkbookLayout.h"
#include "pluginFrame.h"
#include "pluginInputs.h"
#include "valueArrays.h"

namespace layout = inputWorkbookLayout;

namespace {

enum Input {
    workbookPathInput,
    headerTextsInput,
    tableTextsInput,
    cellB7TextInput,
    columnCTextsInput,
    cellB10TextInput,
    inputDataInput,
    oldSourceContributionInput,
    sheet4DataInput,
    copyPathInput,
    inputCount
};

const char wrongInputCaption[] = "KZV Quorvel 5.0 Wrong Input";

// Why the inputs cannot be read as tabDepositRaw reads them, or null when they
// can. A path that is no text is the empty text, which Excel can neither open
// nor save to.
const char* wrongInput(int nrhs, const mxArray* prhs[]) {
    if (nrhs < inputCount)
        return "tabDepositRaw needs ten inputs: workbookPath, headerTexts, tableTexts, cellB7Text, columnCTexts, "
               "cellB10Text, inputData, oldSourceContribution, sheet4Data and copyPath.";
    const mxArray* headerTexts = prhs[headerTextsInput];
    if (!mxIsCell(headerTexts) || mxGetNumberOfElements(headerTexts) < layout::headerTextCount)
        return "headerTexts must be a cell array of at least 7 elements.";
    // A table without rows is read no further than its row count.
    const mxArray* tableTexts = prhs[tableTextsInput];
    if (!mxIsCell(tableTexts) || (mxGetM(tableTexts) > 0 && mxGetN(tableTexts) < 3))
        return "tableTexts must be a cell matrix of at least 3 columns.";
    const mxArray* cellB7Text = prhs[cellB7TextInput];
    if (!mxIsCell(cellB7Text) || mxGetNumberOfElements(cellB7Text) < 1)
        return "cellB7Text must be a cell array of at least 1 element.";
    const mxArray* columnCTexts = prhs[columnCTextsInput];
    if (!mxIsCell(columnCTexts) || (mxGetM(columnCTexts) > 0 && mxGetN(columnCTexts) < 1))
        return "columnCTexts must be a cell matrix of at least 1 column.";
    const mxArray* cellB10Text = prhs[cellB10TextInput];
    if (!mxIsCell(cellB10Text) || mxGetNumberOfElements(cellB10Text) < 1)
        return "cellB10Text must be a cell array of at least 1 element.";
    if (!mxIsCell(prhs[inputDataInput])) return "inputData must be a cell array.";
    if (!mxIsCell(prhs[oldSourceContributionInput])) return "oldSourceContribution must be a cell array.";
    if (!mxIsCell(prhs[sheet4DataInput])) return "sheet4Data must be a cell array.";
    return nullptr;
}

// An element that holds no array at all counts as empty.
bool isText(const mxArray* element, bool emptyTextWritten) {
    return element != nullptr && mxIsChar(element) && (emptyTextWritten || !mxIsEmpty(element));
}

const mxArray* headerSource(layout::HeaderSource source, const mxArray* prhs[]) {
    if (source == layout::HeaderSource::cellB7Text) return prhs[cellB7TextInput];
    if (source == layout::HeaderSource::cellB10Text) return prhs[cellB10TextInput];
    return prhs[headerTextsInput];
}

// The range holder takes the cells from firstCell to lastCell of the worksheet.
void takeRange(ExcelHolders& excel, const char* firstCell, const char* lastCell) {
    excel.range.AttachDispatch(excel.worksheet.GetRange(COleVariant(firstCell), COleVariant(lastCell)));
}

void putText(ExcelHolders& excel, const mxArray* element) {
    excel.range.SetValue(COleVariant(inputText(element)));
}

void writeHeaderCells(ExcelHolders& excel, const mxArray* prhs[]) {
    for (const layout::HeaderEntry& entry : layout::headerEntries) {
        takeRange(excel, entry.firstCell, entry.lastCell);
        excel.range.ClearContents();
        const mxArray* element = mxGetCell(headerSource(entry.source, prhs), static_cast<mwIndex>(entry.sourceElement));
        if (isText(element, entry.emptyTextWritten)) putText(excel, element);
    }
}

// One cell per request, column by column; the range of every row is requested
// whether or not its element is written.
void writeTextTable(ExcelHolders& excel, const mxArray* prhs[]) {
    for (const layout::TableColumn& column : layout::tableColumns) {
        const mxArray* list =
            column.list == layout::TableList::columnsABD ? prhs[tableTextsInput] : prhs[columnCTextsInput];
        const mwSize rows = mxGetM(list);
        for (mwSize i = 0; i < rows; ++i) {
            const std::string address = cellAddress(column.letters, layout::firstTableRow + static_cast<int>(i));
            takeRange(excel, address.c_str(), address.c_str());
            const mxArray* element = mxGetCell(list, i + static_cast<mwSize>(column.listColumn) * rows);
            if (isText(element, false)) putText(excel, element);
        }
    }
}

// The runtime's form of a count: 4 with 10 digits is "4.", which the
// spreadsheet reads back as the number.
std::string countText(int count, int significantDigits) {
    char text[48];
    return _gcvt(static_cast<double>(count), significantDigits, text);
}

void putCellText(ExcelHolders& excel, const char* cell, const char* text) {
    takeRange(excel, cell, cell);
    excel.range.SetValue(COleVariant(text));
}

void writeSizeNotes(ExcelHolders& excel, const mxArray* prhs[]) {
    for (int b = 0; b < layout::numericBlockCount; ++b) {
        const layout::NumericBlock& block = layout::numericBlocks[b];
        if (block.rowNote == nullptr) continue;
        const mxArray* matrix = prhs[inputDataInput + b];
        const int counts[2] = {static_cast<int>(mxGetM(matrix)), static_cast<int>(mxGetN(matrix))};
        const layout::SizeNote* notes[2] = {block.rowNote, block.columnNote};
        for (int k = 0; k < 2; ++k) {
            putCellText(excel, notes[k]->labelCell, notes[k]->label);
            putCellText(excel, notes[k]->countCell, countText(counts[k], notes[k]->significantDigits).c_str());
        }
    }
}

// A matrix without rows leaves its sheet as the template has it. Only A1 is
// cleared: the rest of the template's old block stays in the copy.
void writeNumericBlock(ExcelHolders& excel, COleSafeArray& valueArray, const layout::NumericBlock& block,
                       const mxArray* matrix) {
    const int rows = static_cast<int>(mxGetM(matrix));
    const int columns = static_cast<int>(mxGetN(matrix));
    if (rows <= 0) return;
    const std::string lastCell = layout::blockLastCell(block, rows, columns);
    excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(block.sheet)));
    takeRange(excel, layout::blockAnchor, layout::blockAnchor);
    excel.range.ClearContents();
    doubleArrayFromCellMatrix(valueArray, matrix, rows, columns);
    takeRange(excel, layout::blockAnchor, lastCell.c_str());
    excel.range.SetValue(valueArray);
    valueArray.Clear();
}

}  // namespace

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    mxArray* statusCell = makeStatusCell();
    runGuarded([&] {
        ExcelHolders excel;
        CString workbookPath;
        CString copyPath;
        COleSafeArray valueArray;
        const COleVariant omittedArgument = makeOmittedArgument();

        if (const char* problem = wrongInput(nrhs, prhs)) {
            refuseInput(problem, wrongInputCaption);
            return;
        }

        if (!startExcel(excel.application)) return;
        openWorkbook(excel, prhs[workbookPathInput], workbookPath, omittedArgument);
        excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(layout::firstSheet)));

        writeHeaderCells(excel, prhs);
        takeRange(excel, layout::clearedTableFirstCell, layout::clearedTableLastCell);
        excel.range.ClearContents();
        writeTextTable(excel, prhs);
        writeSizeNotes(excel, prhs);
        for (int b = 0; b < layout::numericBlockCount; ++b)
            writeNumericBlock(excel, valueArray, layout::numericBlocks[b], prhs[inputDataInput + b]);

        excel.workbook.SetSaved(TRUE);
        copyPath = inputText(prhs[copyPathInput]);
        excel.workbook.SaveCopyAs(COleVariant(copyPath));
        // Only a copy that was written is a success.
        storeSuccess(statusCell, plhs);
        excel.application.Quit();
    });
}
