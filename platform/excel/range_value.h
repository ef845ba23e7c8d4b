// Range.Value: cell values to and from VARIANTs.
#pragma once

#include <ole2.h>

#include "objects.h"
#include "workbook/workbook.h"

namespace excel_server {

// Stores `value` in the block: one value fills every cell; a one- or
// two-dimensional array (VT_R8 or VT_VARIANT elements, any lower bounds)
// fills it from the top-left, cells it does not reach get #N/A and elements
// beyond the block are dropped. A text goes in as typed input (typed_input.h),
// cut at kMaxCellTextLength; a number nearer zero than 2.2251E-308 becomes 0.
// A value no cell can hold fails with DISP_E_TYPEMISMATCH before any cell
// changes.
void putRangeValue(excel_model::Worksheet& sheet, const Block& block, const VARIANT& value);

// One cell's value itself, or for a block a two-dimensional VT_VARIANT
// array, rows first, both lower bounds 1. A number under a date or time
// format comes as VT_DATE (its serial counted from 1904 when `dates1904`),
// under a currency format as VT_CY, where that type holds it. The caller
// owns the result.
void getRangeValue(const excel_model::Worksheet& sheet, bool dates1904, const Block& block, VARIANT& result);

// Error values travel as VT_ERROR with the application's codes: 0x800A07D0
// (2000, #NULL!) to 0x800A07FA (2042, #N/A).
SCODE errorCode(excel_model::ErrorValue error);

}  // namespace excel_server
