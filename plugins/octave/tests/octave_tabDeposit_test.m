% tabDeposit under Octave: a table of numbers, texts, NaN, infinities, empties,
% logicals and other elements written into a copy of a real workbook; the
% refusals with their boxes and no output.
1;
assert(exist('tabDeposit') == 3, 'tabDeposit.mex is not on the path');

make_workbook('book.xlsx', ...
  {'Data', {'A1', 'old'; 'B2', 7; 'Z100', 5; 'IV65536', 'last'}}, {'Other', {'A1', 'kept'}});
template = file_bytes('book.xlsx');

%% success: every kind of element
data = {1.5,        'text', NaN;
        [],         true,   Inf;
        int8(-7),   '12',   {2};
        '',         -Inf,   single(0.25)};
status = tabDeposit('book.xlsx', data, 'copy.xlsx', -1);
assert(isequal(status, {'Success'}));
expect_boxes({}, 'success');
assert(isequal(file_bytes('book.xlsx'), template), 'the opened workbook was written');

sheets = read_workbook('copy.xlsx');
assert(numel(sheets) == 2);
sheet = sheets{1};
expected = {
  % cell   value    type  what it shows
  'A1',    1.5,     'n';  % a number
  'B1',    'text',  's';  % a text
  'C1',    -1,      'n';  % NaN becomes nanReplacement
  'A2',    [],      '';   % an empty element leaves the cell blank
  'B2',    [],      '';   % a logical is written as the empty text: blank
  'C2',    '#NUM!', 'e';  % an infinity: the spreadsheet keeps no infinite number
  'A3',    -7,      'n';  % int8
  'B3',    12,      'n';  % a text that reads as a number is stored as that number
  'C3',    [],      '';   % a nested cell has no text: blank
  'A4',    [],      '';   % the empty text
  'B4',    '#NUM!', 'e';
  'C4',    0.25,    'n';  % single
  'Z100',  [],      '';   % the old content of the sheet is cleared
  'IV65536', [],    '';
};
for r = 1:rows(expected)
  [value, type, format] = cell_of(sheet, expected{r, 1});
  assert(isequal(value, expected{r, 2}) && strcmp(type, expected{r, 3}), ...
         'copy cell %s holds %s (%s)', expected{r, 1}, disp(value), type);
end
% Columns B to H get the number format, column A keeps General and gets width 15.
[~, ~, format] = cell_of(sheet, 'A1');
assert(strcmp(format, 'General'));
[~, ~, format] = cell_of(sheet, 'C4');
assert(strcmp(format, '0.000'));
assert(abs(sheet.widths.A - 15) < 1, 'column A width %g', sheet.widths.A);
[value] = cell_of(sheets{2}, 'A1');
assert(strcmp(value, 'kept'), 'the second sheet is not touched');

%% the largest accepted width, and an empty table with a copy path
wide = num2cell(1:256);
assert(isequal(tabDeposit('book.xlsx', wide, 'wide.xlsx', 0), {'Success'}));
sheets = read_workbook('wide.xlsx');
assert(isequal(cell_of(sheets{1}, 'IV1'), 256));
assert(isequal(tabDeposit('book.xlsx', cell(0, 3), 'none.xlsx', 0), {'Success'}));
assert(!exist('none.xlsx', 'file'), 'an empty table saves no copy');
expect_boxes({}, 'wide and empty tables');

%% refusals: a box, no output, no copy
refusals = {
  % what                 inputs                                       box
  'too many columns',   {'book.xlsx', cell(1, 257), 'r1.xlsx', 0},   "KZV Quorvel 3.0 Exceeds Maximum: Too many rows (max. allowed: 65536) or \tColumns (max allowed: 256)";
  'too many rows',      {'book.xlsx', cell(65537, 1), 'r2.xlsx', 0}, "KZV Quorvel 3.0 Exceeds Maximum: Too many rows (max. allowed: 65536) or \tColumns (max allowed: 256)";
  'nothing to export',  {'book.xlsx', {}, '', 0},                    'tabDeposit: No elements to export';
};
for r = 1:rows(refusals)
  expect_no_output(refusals{r, 1}, 'tabDeposit', refusals{r, 2}{:});
  expect_boxes(refusals(r, 3), refusals{r, 1});
  assert(!exist(refusals{r, 2}{3}, 'file') || isempty(refusals{r, 2}{3}));
end

%% a workbook that does not exist: the dispatch report, no output, no copy
expect_no_output('missing workbook', 'tabDeposit', 'missing.xlsx', {1}, 'r3.xlsx', 0);
shown = take_boxes();
assert(numel(shown) == 1 && strncmp(shown{1}, ...
  'KZV Quorvel 5.0 COleDispatchException: COleDispatchException. SCODE: 800a03ec, Description: "', 91), ...
  'missing workbook: %s', strjoin(shown, ' | '));
assert(!isempty(strfind(shown{1}, 'missing.xlsx')), 'the report names the file');
assert(!exist('r3.xlsx', 'file'));
assert(isequal(file_bytes('book.xlsx'), template));
