// The record of member calls that tests read through "excel/testing.h".
#pragma once

#include <ole2.h>

#include <string>
#include <vector>

namespace excel_testing {

// A deep copy of an argument as it was sent: texts and arrays are the
// journal's own, so later changes by the caller do not reach them.
class RecordedValue {
public:
    explicit RecordedValue(const VARIANT& value);
    RecordedValue(const RecordedValue& other);
    RecordedValue& operator=(const RecordedValue& other);
    ~RecordedValue();

    const VARIANT& variant() const { return value_; }
    VARTYPE type() const { return value_.vt; }
    // VT_ERROR holding DISP_E_PARAMNOTFOUND.
    bool omitted() const;
    // The text of a VT_BSTR (UTF-8); empty for any other type.
    std::string text() const;
    // The number of a numeric VARIANT (VT_R8, VT_R4, VT_I2, VT_I4, VT_UI1);
    // NaN for any other type.
    double number() const;

    // Arrays: dimensions are counted from 1, as SafeArrayGetLBound does.
    UINT dimensions() const;
    LONG lowerBound(UINT dimension) const;
    LONG count(UINT dimension) const;
    // The element at the array's own indexes (row, column) of a
    // two-dimensional array, as a VARIANT of the element's type.
    RecordedValue element(LONG row, LONG column) const;

private:
    VARIANT value_;
};

struct JournalEntry {
    int application;     // number of the application object (1 for the process's first)
    std::string object;  // "Application", "Workbooks", "Workbook", "Sheets", "Worksheets",
                         // "Worksheet", "Chart" or "Range"
    std::string member;  // "Range.Value" and so on; empty for an unknown member
    DISPID dispid;
    WORD flags;          // the invoke kind as passed
    std::vector<RecordedValue> arguments;  // in call order; a put's value last
    HRESULT status = S_OK;                 // what Invoke answered
    std::string description;               // of an exception, when it raised one
};

}  // namespace excel_testing
