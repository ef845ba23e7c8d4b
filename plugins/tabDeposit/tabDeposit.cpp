// tabDeposit: writes one cell matrix of numbers and texts into the first sheet
// of a workbook from "A1", formats the first columns, saves a copy under a
// second path and leaves Excel running and visible with the workbook.
//
// Inputs: workbookPath, data (cell matrix), copyPath, nanReplacement.
// Output: a 1 x 1 cell holding "Success" once the work is done.
#include <mex.h>

#include "pluginFrame.h"
#include "pluginInputs.h"
#include "valueArrays.h"

namespace {

constexpr int maxRows = 65536;
constexpr int maxColumns = 256;

const char wrongInputCaption[] = "KZV Quorvel 3.0 Wrong Input";

// Why the inputs cannot be read as tabDeposit reads them, or null when they can.
// A path that is no text is the empty text, which Excel can neither open nor
// save to; nanReplacement is looked at only where it is read.
const char* wrongInput(int nrhs, const mxArray* prhs[]) {
    if (nrhs < 4) return "tabDeposit needs four inputs: workbookPath, data, copyPath and nanReplacement.";
    if (!mxIsCell(prhs[1])) return "data must be a cell array.";
    return nullptr;
}

}  // namespace

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    mxArray* statusCell = makeStatusCell();
    runGuarded([&] {
        ExcelHolders excel;
        Range columnRange;
        CString workbookPath;
        CString copyPath;
        COleSafeArray valueArray;
        const COleVariant omittedArgument = makeOmittedArgument();

        if (const char* problem = wrongInput(nrhs, prhs)) {
            refuseInput(problem, wrongInputCaption);
            return;
        }
        const mxArray* data = prhs[1];
        const int rows = static_cast<int>(mxGetM(data));
        const int columns = static_cast<int>(mxGetN(data));
        if (columns > maxColumns || rows > maxRows) {
            MessageBoxA(NULL, "Too many rows (max. allowed: 65536) or \tColumns (max allowed: 256)",
                        "KZV Quorvel 3.0 Exceeds Maximum", MB_SETFOREGROUND);
            return;
        }
        // The characters of copyPath count too: a copy alone is worth exporting.
        const long long count = static_cast<long long>(mxGetM(prhs[2])) * static_cast<long long>(mxGetN(prhs[2])) +
                                static_cast<long long>(rows) * columns;
        if (count <= 0) {
            AfxMessageBox("No elements to export", MB_OK, 0);
            return;
        }

        if (!startExcel(excel.application)) return;
        excel.application.SetVisible(FALSE);
        openWorkbook(excel, prhs[0], workbookPath, omittedArgument);

        if (rows > 0) {
            excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(static_cast<SHORT>(1))));
            excel.range.AttachDispatch(excel.worksheet.GetRange(COleVariant("A1"), COleVariant("IV65536")));
            excel.range.ClearContents();

            if (!hasScalarValue(prhs[3])) {
                refuseInput("nanReplacement must be a numeric, logical or char array of at least one element.",
                            wrongInputCaption);
                return;
            }
            const double nanReplacement = mxGetScalar(prhs[3]);
            variantArrayFromCellMatrix(valueArray, data, rows, columns, nanReplacement);
            excel.range.AttachDispatch(Range(excel.worksheet.GetRange(COleVariant("A1"), COleVariant("A1")))
                                           .GetResize(COleVariant(static_cast<LONG>(rows)),
                                                      COleVariant(static_cast<LONG>(columns))));
            excel.range.SetValue(valueArray);
            valueArray.Clear();

            // Columns B to H whatever the width of the data; fitted before formatted.
            columnRange.AttachDispatch(
                Range(excel.worksheet.GetRange(COleVariant("B1"), COleVariant("H1"))).GetEntireColumn());
            columnRange.AutoFit();
            columnRange.SetNumberFormat(COleVariant("0.000"));
            columnRange.AttachDispatch(
                Range(excel.worksheet.GetRange(COleVariant("A1"), COleVariant("A1"))).GetEntireColumn());
            columnRange.SetColumnWidth(COleVariant(15.0));

            copyPath = inputText(prhs[2]);
            excel.workbook.SaveCopyAs(COleVariant(copyPath));
        }

        storeSuccess(statusCell, plhs);
        excel.workbook.SetSaved(TRUE);
        excel.application.SetVisible(TRUE);
    });
}
