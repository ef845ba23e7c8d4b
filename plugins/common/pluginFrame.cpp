#include "pluginFrame.h"
#include "pluginInputs.h"

#include <cstdio>

namespace {

// Every report is formatted into a buffer of this size, terminating zero included.
constexpr int reportBufferSize = 1024;
// What the description may take of the dispatch report: the fixed parts and
// the eight digits take 56 characters.
constexpr int maxDescriptionLength = 967;

// The length of the description's first part that fits the report, cut at a
// character boundary so that no UTF-8 sequence is split.
int shownDescriptionLength(const CString& description) {
    int length = description.GetLength();
    if (length <= maxDescriptionLength) return length;
    length = maxDescriptionLength;
    while (length > 0 && (static_cast<unsigned char>(description[length]) & 0xC0) == 0x80) --length;
    return length;
}

}  // namespace

mxArray* makeStatusCell() {
    const mwSize dims[2] = {1, 1};
    return mxCreateCellArray(2, dims);
}

void storeSuccess(mxArray* statusCell, mxArray* plhs[]) {
    mxSetCell(statusCell, 0, mxCreateString("Success"));
    plhs[0] = statusCell;
}

bool startExcel(_Application& application) {
    if (application.CreateDispatch("Excel.Application")) return true;
    AfxMessageBox("Couldn't start Excel and get an application 0bject", MB_OK, 0);
    return false;
}

void openWorkbook(ExcelHolders& excel, const mxArray* pathInput, CString& workbookPath,
                  const COleVariant& omittedArgument) {
    excel.workbooks.AttachDispatch(excel.application.GetWorkbooks());
    workbookPath = inputText(pathInput);
    excel.workbook.AttachDispatch(excel.workbooks.Open(
        workbookPath, omittedArgument, omittedArgument, omittedArgument, omittedArgument, omittedArgument, omittedArgument,
        omittedArgument, omittedArgument, omittedArgument, omittedArgument, omittedArgument, omittedArgument));
    excel.sheets.AttachDispatch(excel.workbook.GetSheets());
}

void reportOleException(COleException* e) {
    char message[reportBufferSize];
    std::snprintf(message, sizeof message, "COleException. SCODE: %08lx.", static_cast<unsigned long>(static_cast<DWORD>(e->m_sc)));
    MessageBoxA(NULL, message, "KZV Quorvel 5.0 COleException", MB_SETFOREGROUND);
    e->Delete();
}

void reportDispatchException(COleDispatchException* e) {
    char message[reportBufferSize];
    const CString& description = e->m_strDescription;
    std::snprintf(message, sizeof message, "COleDispatchException. SCODE: %08lx, Description: \"%.*s\".",
                  static_cast<unsigned long>(static_cast<DWORD>(e->m_scError)), shownDescriptionLength(description),
                  static_cast<LPCSTR>(description));
    MessageBoxA(NULL, message, "KZV Quorvel 5.0 COleDispatchException", MB_SETFOREGROUND);
    e->Delete();
}

void reportOtherException() {
    char message[reportBufferSize];
    std::snprintf(message, sizeof message, "General Exception caught.");
    MessageBoxA(NULL, message, "KZV Quorvel 5.0 Catch-All", MB_SETFOREGROUND);
}
