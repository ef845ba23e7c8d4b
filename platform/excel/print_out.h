// _Workbook.PrintOut: the workbook's worksheets as shown, on the default printer.
#pragma once

#include "workbook/workbook.h"

namespace excel_server {

// Prints every worksheet as the application lays it on paper, one job named
// after the workbook's file; chart sheets and drawings are not printed. A
// printer that refuses the job raises the application's exception naming the
// workbook.
void printWorkbook(const excel_model::Workbook& workbook);

}  // namespace excel_server
