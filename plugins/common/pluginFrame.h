// The frame that every plug-in entry runs in: the module-state guard around
// all its work, the start of Excel, and the three reports of automation
// failures. Nothing ever reaches MATLAB as an error; the user sees a box.
#pragma once

#include <afxdisp.h>
#include <mex.h>

#include "excelHolders.h"

// The holders of one call's Excel objects, made empty in this order and so
// released in the reverse order: ranges first, the application last.
struct ExcelHolders {
    _Application application;
    _Workbook workbook;
    _Worksheet worksheet;
    Workbooks workbooks;
    Sheets sheets;
    Range range;
};

// The 1 x 1 cell that tells MATLAB the call has done its work; it stays empty
// until storeSuccess.
mxArray* makeStatusCell();
// Puts "Success" into the status cell and hands it to MATLAB in slot 0.
void storeSuccess(mxArray* statusCell, mxArray* plhs[]);

// Starts a new Excel application object of this call's own. When that fails,
// shows the start failure box and gives false.
bool startExcel(_Application& application);

// Opens the workbook that pathInput names (its text kept in workbookPath) in
// the started application, with omittedArgument for every optional argument,
// and takes its collection of sheets.
void openWorkbook(ExcelHolders& excel, const mxArray* pathInput, CString& workbookPath,
                  const COleVariant& omittedArgument);

// The reports. The first two release the exception once the box is closed.
void reportOleException(COleException* e);
void reportDispatchException(COleDispatchException* e);
void reportOtherException();

// Runs a plug-in's work under its own module state. The work makes its Excel
// holders and other locals itself, so they are all gone (every Excel reference
// released, the module state restored) before any report is shown.
template <class Work>
void runGuarded(Work&& work) {
    try {
        AFX_MAINTAIN_STATE2 moduleState(AfxGetStaticModuleState());
        work();
    } catch (COleException* e) {
        reportOleException(e);
    } catch (COleDispatchException* e) {
        reportDispatchException(e);
    } catch (CException* e) {
        reportOtherException();
        e->Delete();
    } catch (...) {
        reportOtherException();
    }
}
