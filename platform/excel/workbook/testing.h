// Test hooks of the workbook model's files; used only by tests.
#pragma once

namespace excel_model::testing {

// Whether the cells of worksheets are read by the cell scanner (the default) or by the XML
// parser alone, so that tests can hold the two readings side by side.
void useCellScanner(bool on);

}  // namespace excel_model::testing
