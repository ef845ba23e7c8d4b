function [value, type, format] = cell_of(sheet, address)
  % A cell of a sheet from read_workbook; an empty cell gives [] and type ''.
  value = [];
  type = '';
  format = '';
  if isfield(sheet.cells, address)
    entry = sheet.cells.(address);
    value = entry.value;
    type = entry.type;
    format = entry.format;
  end
end
