// The spreadsheet application's journal, one short line per member call, so
// that a test can compare a plug-in's whole conversation with Excel at once:
//   _Application.Visible=false          a put and its value
//   _Worksheet.Range("A1","IV65536")    a get or method and its arguments
//   Workbooks.Open("book.xlsx",-,...)   "-" for an omitted argument
//   Range.Value=array 3x4 from 0        a value array: its counts and lower bound
//   Range.ClearContents() -> 80020009   a call that failed, with its status
#pragma once

#include <string>
#include <vector>

namespace excel_trace {

std::vector<std::string> lines();

}  // namespace excel_trace
