// _Workbook.PrintOut and _Workbook.PrintPreview: the workbook's worksheets as shown, on the
// default printer's paper.
#pragma once

#include "workbook/workbook.h"

namespace excel_server {

// Prints every worksheet as the application lays it on paper, one job named
// after the workbook's file; chart sheets and drawings are not printed. A
// printer that refuses the job raises the application's exception naming the
// workbook.
void printWorkbook(const excel_model::Workbook& workbook);

// Shows the pages that printWorkbook would print in a window, where a display is present,
// and returns once the user has closed it. Without a display nothing is shown.
void previewWorkbook(const excel_model::Workbook& workbook);

}  // namespace excel_server
