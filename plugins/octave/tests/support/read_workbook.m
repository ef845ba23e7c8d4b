function sheets = read_workbook(path)
  % The sheets of a real .xlsx as openpyxl reads them: a cell array of
  % structs with title, cells (address -> value, type, format) and widths.
  dumpPath = [tempname(pwd()) '.json'];
  run_tool('dump', path, dumpPath);
  book = jsondecode(fileread(dumpPath));
  delete(dumpPath);
  sheets = num2cell(book.sheets);
  if iscell(book.sheets)
    sheets = book.sheets;
  end
end
