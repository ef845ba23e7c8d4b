% tabDepositRaw fills a template of the input workbook layout and saves a
% copy; tabHarvest reads the copy back in the same Octave. Both modules are
% loaded side by side, each with its own spreadsheet application.
1;
assert(exist('tabDepositRaw') == 3 && exist('tabHarvest') == 3, 'the modules are not on the path');

% A template with captions of its own outside the map, content where the
% writer does not write, and old values on the numeric sheets.
make_workbook('template.xlsx', ...
  {'Header', {'A6', 'Project'; 'A7', 'Site'; 'C7', 'Operator'; 'A13', 'Name'; ...
              'A20', 'old A20'; 'B499', 'old B499'; 'A505', 'template A505'; ...
              'C16', 'template C16'; 'D20', 'template D20'; 'G1', 99}}, ...
  {'Input', {'A1', -1; 'E10', 99}}, ...
  {'Old', {'A1', 42; 'B2', 43}}, ...
  {'Fourth', {'B5', 'fourth'}});
template = file_bytes('template.xlsx');

headerTexts = {'Project Nord', '3', 'Operator X', 'D7 text', 'D8 text', 'D9 text', '12.5'};
tableTexts = {'a1', 'b1', 'd1'; 'a2', 'b2', 'd2'; 'a3', 'b3', 'd3'};
columnCTexts = {'c1'; 'c2'};
inputData = {1.5, 2; [], 'B'; 4, int16(5)};
status = tabDepositRaw('template.xlsx', headerTexts, tableTexts, {'Seven'}, columnCTexts, {'Ten'}, ...
                       inputData, cell(0, 4), {7, 8}, 'filled.xlsx');
assert(isequal(status, {'Success'}));
expect_boxes({}, 'tabDepositRaw');
assert(isequal(file_bytes('template.xlsx'), template), 'the template was written');

%% read back with all seven outputs
[fixedFields, listColumnsABD, fieldB7, listColumnC, fieldB10, sheet2Block, sheet3Block] = tabHarvest('filled.xlsx');
expect_boxes({}, 'tabHarvest');
% B8 and B11 were written as texts and come back as numbers.
assert(isequal(fixedFields, {'Project Nord', 3, 'Operator X', 'D7 text', 'D8 text', 'D9 text', 12.5}));
assert(isequal(fieldB7, {'Seven'}) && isequal(fieldB10, {'Ten'}));
assert(isequal(size(listColumnsABD), [500 3]) && isequal(size(listColumnC), [500 1]));
assert(isequal(listColumnsABD(1:3, :), tableTexts));
assert(isequal(listColumnC(1:2), columnCTexts));
window = {
  % output           row  column  value          why
  'listColumnsABD',  7,   1,      '';            % A20: cleared before writing
  'listColumnsABD',  486, 2,      '';            % B499: cleared
  'listColumnsABD',  7,   3,      'template D20'; % D is not cleared
  'listColumnsABD',  492, 1,      'template A505'; % below the cleared rows, inside the window
  'listColumnC',     3,   1,      'template C16';
  'listColumnC',     500, 1,      '';
};
for r = 1:rows(window)
  output = eval(window{r, 1});
  assert(isequal(output{window{r, 2}, window{r, 3}}, window{r, 4}), '%s(%d,%d)', window{r, 1:3});
end
% The empty element is written as 0 and the text 'B' as its character code.
assert(isequal(sheet2Block, {1.5, 2; 0, 66; 4, 5}));
% A matrix without rows: its sheet is not touched, the reader gives {0}.
assert(isequal(sheet3Block, {0}));

%% one output asked for: only fixedFields
only = tabHarvest('filled.xlsx');
assert(isequal(only, fixedFields));
expect_boxes({}, 'one output');

%% the copy as openpyxl reads it
sheets = read_workbook('filled.xlsx');
assert(numel(sheets) == 4);
cells = {
  % sheet  cell   value                      type
  1,       'A6',  'Project',                 's';  % the template's captions stay
  1,       'B6',  'Project Nord',            's';
  1,       'C6',  'Project Nord',            's';  % one text on all of B6:D6
  1,       'D6',  'Project Nord',            's';
  1,       'F1',  'Input Data Row Size',     's';
  1,       'G1',  3,                         'n';  % counts written as texts, stored as numbers
  1,       'G2',  2,                         'n';
  1,       'G3',  0,                         'n';
  1,       'G4',  4,                         'n';
  2,       'A1',  1.5,                       'n';
  2,       'B3',  5,                         'n';
  2,       'E10', 99,                        'n';  % old values outside the block are kept
  3,       'A1',  42,                        'n';  % an empty matrix leaves its sheet alone
  4,       'A1',  7,                         'n';
  4,       'B1',  8,                         'n';
  4,       'B5',  'fourth',                  's';
};
for r = 1:rows(cells)
  [value, type] = cell_of(sheets{cells{r, 1}}, cells{r, 2});
  assert(isequal(value, cells{r, 3}) && strcmp(type, cells{r, 4}), ...
         'sheet %d cell %s holds %s (%s)', cells{r, 1}, cells{r, 2}, disp(value), type);
end

%% failures: the report, no output, nothing written
expect_no_output('missing workbook', 'tabHarvest', 'missing.xlsx');
shown = take_boxes();
assert(numel(shown) == 1 && strncmp(shown{1}, ...
  'KZV Quorvel 5.0 COleDispatchException: COleDispatchException. SCODE: 800a03ec, Description: "', 91), ...
  'tabHarvest of a missing workbook: %s', strjoin(shown, ' | '));

expect_no_output('unwritable copy', 'tabDepositRaw', 'template.xlsx', headerTexts, tableTexts, {'Seven'}, ...
                 columnCTexts, {'Ten'}, inputData, {}, {}, fullfile('no such folder', 'copy.xlsx'));
shown = take_boxes();
assert(numel(shown) == 1 && strncmp(shown{1}, 'KZV Quorvel 5.0 COleDispatchException: ', 39), ...
       'unwritable copy: %s', strjoin(shown, ' | '));
assert(!exist('no such folder', 'dir'));
assert(isequal(file_bytes('template.xlsx'), template));

%% a workbook whose size note names a second worksheet it lacks: the first five outputs arrive
make_workbook('short.xlsx', {'Header', {'B6', 'short'; 'G1', 2; 'G2', 2}});
outputs = cell(1, 5);
[outputs{:}] = tabHarvest('short.xlsx');
assert(isequal(outputs{1}{1}, 'short'));
shown = take_boxes();
assert(numel(shown) == 1 && strncmp(shown{1}, 'KZV Quorvel 5.0 COleException: COleException. SCODE: 8002000b.', 62), ...
       'short workbook: %s', strjoin(shown, ' | '));
try
  [a, b, c, d, e, sixth] = tabHarvest('short.xlsx');
  error('the sixth output was assigned');
catch failure
  assert(strcmp(failure.message, 'element number 6 undefined in return list'), failure.message);
end
take_boxes();
