// Holders of Excel's automation objects, one class for each Excel class the
// plug-ins use. Each member is one late-bound call with the dispatch
// identifier from Excel's version 8 type library; nothing is looked up by name.
// A getter returns the new object's IDispatch with one reference, which the
// caller hands to a holder at once.
#pragma once

#include <afxdisp.h>

// The value passed for every optional argument that is left out, so that
// Excel applies its own default there.
COleVariant makeOmittedArgument();

class _Application : public COleDispatchDriver {
public:
    _Application() = default;
    explicit _Application(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH GetWorkbooks();
    void SetVisible(BOOL bNewValue);
    void Quit();
};

class Workbooks : public COleDispatchDriver {
public:
    Workbooks() = default;
    explicit Workbooks(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH Open(LPCTSTR Filename, const VARIANT& UpdateLinks, const VARIANT& ReadOnly, const VARIANT& Format,
                    const VARIANT& Password, const VARIANT& WriteResPassword, const VARIANT& IgnoreReadOnlyRecommended,
                    const VARIANT& Origin, const VARIANT& Delimiter, const VARIANT& Editable, const VARIANT& Notify,
                    const VARIANT& Converter, const VARIANT& AddToMru);
    void Close();
};

class _Workbook : public COleDispatchDriver {
public:
    _Workbook() = default;
    explicit _Workbook(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH GetSheets();
    LPDISPATCH GetWorksheets();
    void PrintOut(const VARIANT& From, const VARIANT& To, const VARIANT& Copies, const VARIANT& Preview,
                  const VARIANT& ActivePrinter, const VARIANT& PrintToFile, const VARIANT& Collate);
    void PrintPreview(const VARIANT& EnableChanges);
    void SaveCopyAs(const VARIANT& Filename);
    void SetSaved(BOOL bNewValue);
};

// Both the collection of all sheets and that of the worksheets alone.
class Sheets : public COleDispatchDriver {
public:
    Sheets() = default;
    explicit Sheets(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH GetItem(const VARIANT& Index);
};

class _Worksheet : public COleDispatchDriver {
public:
    _Worksheet() = default;
    explicit _Worksheet(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH GetRange(const VARIANT& Cell1, const VARIANT& Cell2);
};

class Range : public COleDispatchDriver {
public:
    Range() = default;
    explicit Range(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    // The caller clears the VARIANT returned.
    VARIANT GetValue();
    void SetValue(const VARIANT& newValue);
    void ClearContents();
    LPDISPATCH GetResize(const VARIANT& RowSize, const VARIANT& ColumnSize);
    LPDISPATCH GetEntireColumn();
    void AutoFit();
    void SetNumberFormat(const VARIANT& newValue);
    void SetColumnWidth(const VARIANT& newValue);
};
