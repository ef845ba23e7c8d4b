#include "range_value.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "display_text.h"
#include "failures.h"
#include "ole/text.h"
#include "typed_input.h"
#include "workbook/memory_budget.h"

namespace excel_server {

namespace {

using excel_model::CellValue;
using excel_model::ErrorValue;

constexpr SCODE kErrorBase = static_cast<SCODE>(0x800A0000u);

struct ErrorCode {
    ErrorValue error;
    int code;
};
constexpr ErrorCode kErrorCodes[] = {
    {ErrorValue::Null, 2000}, {ErrorValue::Div0, 2007}, {ErrorValue::Value, 2015}, {ErrorValue::Ref, 2023},
    {ErrorValue::Name, 2029}, {ErrorValue::Num, 2036},  {ErrorValue::NA, 2042},
};

// Takes the code as the application gives it (0x800A07FA) and as a bare
// number (2042), the form some clients build.
std::optional<ErrorValue> errorFromCode(SCODE scode) {
    auto bits = static_cast<std::uint32_t>(scode);
    if ((bits & 0xFFFF0000u) == static_cast<std::uint32_t>(kErrorBase)) bits &= 0xFFFFu;
    for (const ErrorCode& entry : kErrorCodes)
        if (static_cast<std::uint32_t>(entry.code) == bits) return entry.error;
    return std::nullopt;
}

bool isNumeric(VARTYPE type) {
    return type == VT_R8 || type == VT_R4 || type == VT_I2 || type == VT_I4 || type == VT_UI1;
}

// Whether a scalar VARIANT can go into a cell.
bool storable(const VARIANT& value) {
    VARTYPE type = value.vt;
    if (type == VT_ERROR) return errorFromCode(value.scode).has_value();
    return type == VT_EMPTY || type == VT_NULL || type == VT_BOOL || type == VT_BSTR || isNumeric(type);
}

double numberOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_R8: return value.dblVal;
    case VT_R4: return value.fltVal;
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    default: return value.bVal;
    }
}

// The smallest magnitude a cell holds; anything nearer zero, and -0, is 0.
constexpr double kSmallestNumber = 2.2251e-308;

// A cell cannot hold NaN or an infinity; it shows #NUM! instead.
void storeNumber(excel_model::Worksheet& sheet, int row, int column, double number) {
    if (!std::isfinite(number))
        sheet.setCell(row, column, CellValue::fromError(ErrorValue::Num));
    else
        sheet.setNumber(row, column, std::fabs(number) < kSmallestNumber ? 0.0 : number);
}

// A longer text is cut, as the application cuts it, but never between the
// two halves of a surrogate pair.
std::u16string_view cellSized(std::u16string_view text) {
    if (text.size() <= excel_model::kMaxCellTextLength) return text;
    std::size_t length = excel_model::kMaxCellTextLength;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    return text.substr(0, length);
}

void storeText(excel_model::Worksheet& sheet, int row, int column, BSTR text) {
    const std::u16string_view given(text, text ? SysStringLen(text) : 0);
    const std::string format = sheet.numberFormat(row, column);
    TypedEntry entry;
    entry.text = given;
    // A cell formatted as text takes the text as it is.
    if (format != "@") entry = typedEntry(given);
    switch (entry.kind) {
    case TypedEntry::Kind::Number:
        storeNumber(sheet, row, column, entry.number);
        if (!entry.format.empty() && format == "General")
            sheet.setNumberFormat(row, column, row, column, std::string(entry.format));
        break;
    case TypedEntry::Kind::Boolean: sheet.setCell(row, column, CellValue::fromBoolean(entry.boolean)); break;
    case TypedEntry::Kind::Text:
        if (entry.text.empty())
            sheet.setCell(row, column, CellValue::empty());
        else
            sheet.setCell(row, column, CellValue::fromText(ole::narrow(cellSized(entry.text))));
        break;
    }
}

// `value` has passed storable().
void store(excel_model::Worksheet& sheet, int row, int column, const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: sheet.setCell(row, column, CellValue::empty()); break;
    case VT_BOOL: sheet.setCell(row, column, CellValue::fromBoolean(value.boolVal != VARIANT_FALSE)); break;
    case VT_ERROR: sheet.setCell(row, column, CellValue::fromError(*errorFromCode(value.scode))); break;
    case VT_BSTR: storeText(sheet, row, column, value.bstrVal); break;
    default: storeNumber(sheet, row, column, numberOf(value)); break;
    }
}

// Holds a SAFEARRAY's data open for reading.
class DataAccess {
public:
    explicit DataAccess(SAFEARRAY* array) : array_(array) {
        if (SafeArrayAccessData(array_, &data_) < 0) throw CallFailure{DISP_E_TYPEMISMATCH, 0};
    }
    ~DataAccess() { SafeArrayUnaccessData(array_); }
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;
    void* data() const { return data_; }

private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
};

void putArray(excel_model::Worksheet& sheet, const Block& block, const VARIANT& value) {
    VARTYPE elementType = value.vt & VT_TYPEMASK;
    SAFEARRAY* array = value.parray;
    if ((value.vt & VT_BYREF) || !array || (elementType != VT_R8 && elementType != VT_VARIANT))
        throw CallFailure{DISP_E_TYPEMISMATCH, 0};
    UINT dimensions = SafeArrayGetDim(array);
    if (dimensions != 1 && dimensions != 2) throw CallFailure{DISP_E_TYPEMISMATCH, 0};
    auto count = [&](UINT dimension) {
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, dimension, &lower);
        SafeArrayGetUBound(array, dimension, &upper);
        return static_cast<long long>(upper) - lower + 1;
    };
    // A one-dimensional array is a row.
    long long rows = dimensions == 2 ? count(1) : 1;
    long long columns = dimensions == 2 ? count(2) : count(1);
    long long coveredRows = std::min<long long>(rows, block.rows());
    long long coveredColumns = std::min<long long>(columns, block.columns());

    DataAccess access(array);
    // Elements lie with the first dimension varying fastest.
    auto at = [&](long long i, long long j) { return i + j * rows; };
    if (elementType == VT_VARIANT) {
        const auto* elements = static_cast<const VARIANT*>(access.data());
        for (long long j = 0; j < coveredColumns; ++j)
            for (long long i = 0; i < coveredRows; ++i)
                if (!storable(elements[at(i, j)])) throw CallFailure{DISP_E_TYPEMISMATCH, 0};
    }
    for (int column = block.firstColumn; column <= block.lastColumn; ++column) {
        long long j = column - block.firstColumn;
        for (int row = block.firstRow; row <= block.lastRow; ++row) {
            long long i = row - block.firstRow;
            if (i >= coveredRows || j >= coveredColumns)
                sheet.setCell(row, column, CellValue::fromError(ErrorValue::NA));
            else if (elementType == VT_R8)
                storeNumber(sheet, row, column, static_cast<const double*>(access.data())[at(i, j)]);
            else
                store(sheet, row, column, static_cast<const VARIANT*>(access.data())[at(i, j)]);
        }
    }
}

// The day a serial number names, in days from 30 December 1899; nothing
// where the application shows "####" (before its first day, from the year
// 10000 on) and for 29 February 1900, which the 1900 date system counts but
// the calendar does not have.
std::optional<DATE> dateFromSerial(double serial, bool dates1904) {
    constexpr double kYear10000 = 2958466;  // as a day of the 1900 date system
    constexpr double kDays1900To1904 = 1462;
    if (dates1904) {
        if (serial < 0 || serial >= kYear10000 - kDays1900To1904) return std::nullopt;
        return serial + kDays1900To1904;
    }
    if (serial < 0 || serial >= kYear10000) return std::nullopt;
    if (serial < 1) return serial;  // a time of day alone
    if (serial < 60) return serial + 1;
    if (serial < 61) return std::nullopt;
    return serial;
}

// The amount in units of 1/10,000, rounded half to even; nothing beyond the
// currency type's range.
std::optional<LONGLONG> currencyFrom(double amount) {
    const double units = std::nearbyint(amount * 10000);
    if (!(std::fabs(units) < 9223372036854775808.0)) return std::nullopt;
    return static_cast<LONGLONG>(units);
}

// Loads cells into VARIANTs as Range.Value gives them: a number under a date
// or time format as VT_DATE, under a currency format as VT_CY, where that
// type holds it, and as VT_R8 otherwise.
class CellLoader {
public:
    CellLoader(const excel_model::Worksheet& sheet, bool dates1904) : sheet_(sheet), dates1904_(dates1904) {}

    // Fills `out`, which is empty; throws std::bad_alloc when a text cannot be made.
    void load(int row, int column, VARIANT& out) {
        const CellValue cell = sheet_.cell(row, column);
        if (cell.kind == excel_model::CellKind::Number)
            loadNumber(cell.number, kindAt(row, column), out);
        else
            loadOther(cell, out);
    }

private:
    // Blocks mostly share a format: the last one's kind is kept.
    NumberKind kindAt(int row, int column) {
        std::string format = sheet_.numberFormat(row, column);
        if (format != lastFormat_) {
            lastKind_ = numberKind(format);
            lastFormat_ = std::move(format);
        }
        return lastKind_;
    }

    void loadNumber(double number, NumberKind kind, VARIANT& out) const {
        if (kind == NumberKind::Date) {
            if (std::optional<DATE> date = dateFromSerial(number, dates1904_)) {
                out.vt = VT_DATE;
                out.date = *date;
                return;
            }
        } else if (kind == NumberKind::Currency) {
            if (std::optional<LONGLONG> units = currencyFrom(number)) {
                out.vt = VT_CY;
                out.cyVal.int64 = *units;
                return;
            }
        }
        out.vt = VT_R8;
        out.dblVal = number;
    }

    static void loadOther(const CellValue& cell, VARIANT& out);

    const excel_model::Worksheet& sheet_;
    const bool dates1904_;
    std::string lastFormat_ = "General";
    NumberKind lastKind_ = NumberKind::Plain;
};

void CellLoader::loadOther(const CellValue& cell, VARIANT& out) {
    switch (cell.kind) {
    case excel_model::CellKind::Empty:
    case excel_model::CellKind::Number: break;
    case excel_model::CellKind::Text:
        out.bstrVal = ole::allocBstrFromNarrow(cell.text.c_str());
        if (!out.bstrVal) throw std::bad_alloc();
        out.vt = VT_BSTR;
        break;
    case excel_model::CellKind::Boolean:
        out.vt = VT_BOOL;
        out.boolVal = cell.boolean ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case excel_model::CellKind::Error:
        out.vt = VT_ERROR;
        out.scode = errorCode(cell.error);
        break;
    }
}

}  // namespace

SCODE errorCode(ErrorValue error) {
    for (const ErrorCode& entry : kErrorCodes)
        if (entry.error == error) return static_cast<SCODE>(static_cast<std::uint32_t>(kErrorBase) | entry.code);
    return static_cast<SCODE>(static_cast<std::uint32_t>(kErrorBase) | 2042);
}

void putRangeValue(excel_model::Worksheet& sheet, const Block& block, const VARIANT& value) {
    if (value.vt & VT_ARRAY) {
        putArray(sheet, block, value);
        return;
    }
    if (!storable(value)) throw CallFailure{DISP_E_TYPEMISMATCH, 0};
    for (int column = block.firstColumn; column <= block.lastColumn; ++column)
        for (int row = block.firstRow; row <= block.lastRow; ++row) store(sheet, row, column, value);
}

void getRangeValue(const excel_model::Worksheet& sheet, bool dates1904, const Block& block, VARIANT& result) {
    VariantInit(&result);
    CellLoader loader(sheet, dates1904);
    if (block.rows() == 1 && block.columns() == 1) {
        loader.load(block.firstRow, block.firstColumn, result);
        return;
    }
    // The array holds the block's values once more, whatever the cells: one that would need more
    // than a workbook may hold is refused as memory running out is, before any of it is made.
    if (static_cast<std::uint64_t>(block.rows()) * static_cast<std::uint64_t>(block.columns()) * sizeof(VARIANT) >
        excel_model::detail::MemoryBudget::kBytes)
        throw std::bad_alloc();
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(block.rows()), 1}, {static_cast<ULONG>(block.columns()), 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!array) throw std::bad_alloc();
    try {
        DataAccess access(array);
        auto* elements = static_cast<VARIANT*>(access.data());
        std::size_t index = 0;  // the first dimension (rows) varies fastest
        for (int column = block.firstColumn; column <= block.lastColumn; ++column)
            for (int row = block.firstRow; row <= block.lastRow; ++row)
                loader.load(row, column, elements[index++]);
    } catch (...) {
        SafeArrayDestroy(array);
        throw;
    }
    result.vt = VT_ARRAY | VT_VARIANT;
    result.parray = array;
}

}  // namespace excel_server
