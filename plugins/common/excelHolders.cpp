/*
 * Implements each holder method as one call to COleDispatchDriver::InvokeHelper on the held
 * IDispatch. Each call passes a fixed dispatch identifier, whether it is a property get, a
 * property put or a method call, the VARTYPE of the result, and a byte string of parameter types.
 * Getters hand back the new object's IDispatch for the caller to wrap. InvokeHelper reports a
 * failed call by throwing an MFC exception, so no method here returns an error code.
 */
#include "excelHolders.h"

// A VT_ERROR holding DISP_E_PARAMNOTFOUND is the COM convention for an optional argument that was
// not supplied.
COleVariant makeOmittedArgument() { return COleVariant(static_cast<LONG>(DISP_E_PARAMNOTFOUND), VT_ERROR); }

// _Application

LPDISPATCH _Application::GetWorkbooks() {
    LPDISPATCH result = nullptr;
    // A null parameter list means the call takes no arguments. result is filled only by a call
    // that succeeds.
    InvokeHelper(0x23c, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

void _Application::SetVisible(BOOL bNewValue) {
    // The VTS_ string is a run of type codes that must match, in order, the extra arguments to
    // InvokeHelper. VTS_BOOL takes the BOOL itself, while VTS_VARIANT takes a pointer to a
    // VARIANT, hence the & on every VARIANT argument elsewhere.
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(0x22e, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

void _Application::Quit() { InvokeHelper(0x12e, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

// Workbooks

LPDISPATCH Workbooks::Open(LPCTSTR Filename, const VARIANT& UpdateLinks, const VARIANT& ReadOnly,
                           const VARIANT& Format, const VARIANT& Password, const VARIANT& WriteResPassword,
                           const VARIANT& IgnoreReadOnlyRecommended, const VARIANT& Origin, const VARIANT& Delimiter,
                           const VARIANT& Editable, const VARIANT& Notify, const VARIANT& Converter,
                           const VARIANT& AddToMru) {
    LPDISPATCH result = nullptr;
    // One VTS_BSTR for Filename, which is passed as LPCTSTR and converted by InvokeHelper, then
    // twelve VTS_VARIANT entries, one for each VARIANT argument in order.
    static const BYTE parms[] = VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
        VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;
    InvokeHelper(0x2aa, DISPATCH_METHOD, VT_DISPATCH, &result, parms, Filename, &UpdateLinks, &ReadOnly, &Format,
                 &Password, &WriteResPassword, &IgnoreReadOnlyRecommended, &Origin, &Delimiter, &Editable, &Notify,
                 &Converter, &AddToMru);
    return result;
}

void Workbooks::Close() { InvokeHelper(0x115, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

// _Workbook

LPDISPATCH _Workbook::GetSheets() {
    LPDISPATCH result = nullptr;
    InvokeHelper(0x1e5, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH _Workbook::GetWorksheets() {
    LPDISPATCH result = nullptr;
    InvokeHelper(0x1ee, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

void _Workbook::PrintOut(const VARIANT& From, const VARIANT& To, const VARIANT& Copies, const VARIANT& Preview,
                         const VARIANT& ActivePrinter, const VARIANT& PrintToFile, const VARIANT& Collate) {
    // Seven VARIANT pointers, matching From through Collate in order.
    static const BYTE parms[] = VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;
    InvokeHelper(0x389, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, &From, &To, &Copies, &Preview, &ActivePrinter,
                 &PrintToFile, &Collate);
}

void _Workbook::PrintPreview(const VARIANT& EnableChanges) {
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0x119, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, &EnableChanges);
}

void _Workbook::SaveCopyAs(const VARIANT& Filename) {
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0xaf, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, &Filename);
}

void _Workbook::SetSaved(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(0x12a, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

// Sheets

LPDISPATCH Sheets::GetItem(const VARIANT& Index) {
    LPDISPATCH result = nullptr;
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0xaa, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, parms, &Index);
    return result;
}

// _Worksheet

LPDISPATCH _Worksheet::GetRange(const VARIANT& Cell1, const VARIANT& Cell2) {
    LPDISPATCH result = nullptr;
    static const BYTE parms[] = VTS_VARIANT VTS_VARIANT;
    InvokeHelper(0xc5, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, parms, &Cell1, &Cell2);
    return result;
}

// Range

VARIANT Range::GetValue() {
    VARIANT result;
    // VariantInit leaves the result VT_EMPTY, so it holds a defined value before InvokeHelper
    // writes it.
    VariantInit(&result);
    // SetValue uses the same identifier; DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT chooses
    // between reading and writing.
    InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_VARIANT, &result, nullptr);
    return result;
}

void Range::SetValue(const VARIANT& newValue) {
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0x6, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, &newValue);
}

void Range::ClearContents() { InvokeHelper(0x71, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

LPDISPATCH Range::GetResize(const VARIANT& RowSize, const VARIANT& ColumnSize) {
    LPDISPATCH result = nullptr;
    static const BYTE parms[] = VTS_VARIANT VTS_VARIANT;
    // RowSize and ColumnSize go as VARIANT pointers, in that order.
    InvokeHelper(0x100, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, parms, &RowSize, &ColumnSize);
    return result;
}

LPDISPATCH Range::GetEntireColumn() {
    LPDISPATCH result = nullptr;
    InvokeHelper(0xf6, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

void Range::AutoFit() { InvokeHelper(0xed, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

void Range::SetNumberFormat(const VARIANT& newValue) {
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0xc1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, &newValue);
}

void Range::SetColumnWidth(const VARIANT& newValue) {
    static const BYTE parms[] = VTS_VARIANT;
    InvokeHelper(0xf2, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, &newValue);
}
