// tabProof: writes one cell matrix into the first sheet of a workbook (the
// second in mode 2), formats the data columns, then prints the workbook or
// shows Excel's print preview, marks the workbook saved and quits Excel.
//
// Inputs: workbookPath, data (cell matrix), printMode, nanReplacement.
// Output: a 1 x 1 cell holding "Success" once the work is done.
#include <mex.h>

#include <climits>
#include <cmath>
#include <string>

#include "cellAddress.h"
#include "pluginFrame.h"
#include "pluginInputs.h"
#include "valueArrays.h"

namespace {

constexpr int maxRows = 65536;

const char wrongInputCaption[] = "KZV Borathe 2.0 Wrong Input";

// Why the inputs cannot be read as tabProof reads them, or null when they can.
// A workbookPath that is no text is the empty text, which Excel cannot open;
// printMode and nanReplacement are looked at only where they are read.
const char* wrongInput(int nrhs, const mxArray* prhs[]) {
    if (nrhs < 4) return "tabProof needs four inputs: workbookPath, data, printMode and nanReplacement.";
    if (!mxIsCell(prhs[1])) return "data must be a cell array.";
    return nullptr;
}

// The print mode truncated toward zero. A value with no 32-bit integer (NaN,
// an infinity, beyond the range) gives INT_MIN, as the platform's conversion
// does, which selects no output action.
int truncatedMode(double printMode) {
    if (!(printMode > -2147483649.0 && printMode < 2147483648.0)) return INT_MIN;
    return static_cast<int>(printMode);
}

}  // namespace

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    mxArray* statusCell = makeStatusCell();
    runGuarded([&] {
        ExcelHolders excel;
        Range columnRange;
        CString workbookPath;
        std::string lastCell;
        COleSafeArray valueArray;
        const COleVariant omittedArgument = makeOmittedArgument();
        const COleVariant previewArgument(static_cast<SHORT>(0));

        if (const char* problem = wrongInput(nrhs, prhs)) {
            refuseInput(problem, wrongInputCaption);
            return;
        }

        if (!startExcel(excel.application)) return;
        excel.application.SetVisible(FALSE);
        openWorkbook(excel, prhs[0], workbookPath, omittedArgument);

        if (!hasScalarValue(prhs[2])) {
            refuseInput("printMode must be a numeric, logical or char array of at least one element.",
                        wrongInputCaption);
            return;
        }
        const int mode = truncatedMode(mxGetScalar(prhs[2]));
        const SHORT dataSheet = mode == 2 ? 2 : 1;

        const mxArray* data = prhs[1];
        const int rows = static_cast<int>(mxGetM(data));
        const int columns = static_cast<int>(mxGetN(data));
        if (rows <= 0 || columns <= 0) return;

        excel.worksheet.AttachDispatch(excel.sheets.GetItem(COleVariant(dataSheet)));
        excel.range.AttachDispatch(excel.worksheet.GetRange(COleVariant("A1"), COleVariant("IV65536")));
        excel.range.ClearContents();
        if (rows > maxRows) {
            MessageBoxA(NULL, "Too many rows (max. allowed: 65536)", "KZV Borathe 2.0 Exceeds Maximum",
                        MB_SETFOREGROUND);
            return;
        }

        if (!hasScalarValue(prhs[3])) {
            refuseInput("nanReplacement must be a numeric, logical or char array of at least one element.",
                        wrongInputCaption);
            return;
        }
        const double nanReplacement = mxGetScalar(prhs[3]);
        variantArrayFromCellMatrix(valueArray, data, rows, columns, nanReplacement);
        lastCell = lastCellAddress(rows, columns);
        excel.range.AttachDispatch(excel.worksheet.GetRange(COleVariant("A1"), COleVariant(lastCell.c_str())));
        excel.range.SetValue(valueArray);
        valueArray.Clear();

        columnRange.AttachDispatch(
            Range(excel.worksheet.GetRange(COleVariant("B1"), COleVariant(lastCell.c_str()))).GetEntireColumn());
        columnRange.SetNumberFormat(COleVariant("0.000"));
        if (mode != 2) {
            columnRange.AttachDispatch(
                Range(excel.worksheet.GetRange(COleVariant("A1"), COleVariant(lastCell.c_str()))).GetEntireColumn());
            columnRange.SetColumnWidth(COleVariant(13.0));
        }

        if (mode == 0 || mode == 2) {
            excel.workbook.PrintOut(omittedArgument, omittedArgument, omittedArgument, omittedArgument,
                                    omittedArgument, omittedArgument, omittedArgument);
        } else if (mode == 1) {
            excel.application.SetVisible(TRUE);
            excel.workbook.PrintPreview(previewArgument);
            excel.application.SetVisible(FALSE);
        }

        excel.workbook.SetSaved(TRUE);
        excel.application.Quit();
        storeSuccess(statusCell, plhs);
    });
}
