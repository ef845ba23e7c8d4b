% tabProof under Octave: its print modes on a real workbook, which stays as it
% was; the row limit, empty data and failures with their boxes and no output.
1;
assert(exist('tabProof') == 3, 'tabProof.mex is not on the path');

make_workbook('book.xlsx', {'First', {'A1', 'old'}}, {'Second', {'C3', 9}});
make_workbook('single.xlsx', {'Only', {'A1', 'old'}});
template = file_bytes('book.xlsx');
data = {1, 'a', NaN; 2.5, [], true};

%% the modes: every one ends in "Success", shows no box and leaves the file
%% as it was; those that print leave one PDF from the built-in printer
modes = {
  % printMode  what it does       PDFs
  0,       'prints sheet 1',      1;
  0.9,     'prints sheet 1',      1;
  -0.5,    'prints sheet 1',      1;
  1,       'previews',            0;
  1.7,     'previews',            0;
  2,       'prints sheet 2',      1;
  2.3,     'prints sheet 2',      1;
  3,       'only writes',         0;
  -1,      'only writes',         0;
  true,    'previews',            0;
  int8(2), 'prints sheet 2',      1;
};
pdfCount = @() numel(dir(fullfile(getenv('PDF_PRINTER_DIR'), '*.pdf')));
for r = 1:rows(modes)
  what = sprintf('mode %g (%s)', modes{r, 1}, modes{r, 2});
  printed = pdfCount();
  status = tabProof('book.xlsx', data, modes{r, 1}, 0);
  assert(isequal(status, {'Success'}), '%s: no Success', what);
  expect_boxes({}, what);
  assert(isequal(file_bytes('book.xlsx'), template), '%s: the workbook file was written', what);
  assert(pdfCount() - printed == modes{r, 3}, '%s: %d PDFs printed', what, pdfCount() - printed);
end

%% mode 2 writes to the second sheet: a workbook of one sheet has no such item
assert(isequal(tabProof('single.xlsx', data, 1, 0), {'Success'}));
expect_no_output('mode 2 on one sheet', 'tabProof', 'single.xlsx', data, 2, 0);
expect_boxes({'KZV Quorvel 5.0 COleException: COleException. SCODE: 8002000b.'}, 'mode 2 on one sheet');

%% the largest table and the row limit
assert(isequal(tabProof('book.xlsx', num2cell(1:256), 3, 0), {'Success'}));
assert(isequal(tabProof('book.xlsx', num2cell((1:65536)'), 3, 0), {'Success'}));
expect_boxes({}, 'largest tables');
expect_no_output('65537 rows', 'tabProof', 'book.xlsx', cell(65537, 1), 0, 0);
expect_boxes({'KZV Borathe 2.0 Exceeds Maximum: Too many rows (max. allowed: 65536)'}, '65537 rows');

%% no rows or no columns: no box, no output
expect_no_output('no rows', 'tabProof', 'book.xlsx', cell(0, 3), 0, 0);
expect_no_output('no columns', 'tabProof', 'book.xlsx', cell(3, 0), 0, 0);
expect_boxes({}, 'empty data');

%% failures reported by the frame: a workbook that does not exist, a block wider than the plug-in names (ZZ)
failures = {
  'missing workbook',  {'missing.xlsx', data, 0, 0};
  '703 columns',       {'book.xlsx', cell(1, 703), 3, 0};
};
for r = 1:rows(failures)
  expect_no_output(failures{r, 1}, 'tabProof', failures{r, 2}{:});
  shown = take_boxes();
  assert(numel(shown) == 1 && strncmp(shown{1}, ...
    'KZV Quorvel 5.0 COleDispatchException: COleDispatchException. SCODE: 800a03ec, Description: "', 91), ...
    '%s: %s', failures{r, 1}, strjoin(shown, ' | '));
end
assert(isequal(file_bytes('book.xlsx'), template));
