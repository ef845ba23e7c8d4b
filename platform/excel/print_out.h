// _Workbook.PrintOut: the workbook's worksheets as shown, on the default printer.
#pragma once

#include "workbook/workbook.h"

namespace excel_server {

// Prints every worksheet's used cells as their shown texts (numbers to the
// right), one job named after the workbook's file. A printer that refuses
// the job raises the application's exception naming the workbook.
void printWorkbook(const excel_model::Workbook& workbook);

}  // namespace excel_server
