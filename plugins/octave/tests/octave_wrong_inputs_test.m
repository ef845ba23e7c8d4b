% Calls outside the plug-ins' contract, all in one Octave with every module
% loaded: too few inputs and inputs that cannot be indexed are refused with a
% box of the plug-in's own and no output; other inputs are read as the host
% reads them. Octave neither crashes nor hangs, and each plug-in still works
% afterwards.
1;
make_workbook('book.xlsx', {'First', {'A1', 'old'}}, {'Second', {}}, {'Third', {}}, {'Fourth', {}});
s = struct('a', 1);
headers = {'h', '1', 'h', 'h', 'h', 'h', '2'};
table = {'a', 'b', 'd'};

calls = {
  % plug-in        inputs                                                          the box names
  'tabDeposit',    {},                                                             'four inputs';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx'},                                   'four inputs';
  'tabDeposit',    {'book.xlsx', [1 2 3], 'c.xlsx', 0},                            'data';
  'tabDeposit',    {'book.xlsx', s, 'c.xlsx', 0},                                  'data';
  'tabProof',      {},                                                             'four inputs';
  'tabProof',      {'book.xlsx', {1}, 0},                                          'four inputs';
  'tabProof',      {'book.xlsx', 'text', 0, 0},                                    'data';
  'tabHarvest',    {},                                                             'one input';
  'tabDepositRaw', {},                                                             'ten inputs';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}}, 'ten inputs';
  'tabDepositRaw', {'book.xlsx', headers(1:6), table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'headerTexts';
  'tabDepositRaw', {'book.xlsx', 'header', table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'headerTexts';
  'tabDepositRaw', {'book.xlsx', headers, table(1:2), {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'tableTexts';
  'tabDepositRaw', {'book.xlsx', headers, table, {}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'cellB7Text';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, '10', {1}, {1}, {1}, 'c.xlsx'}, 'cellB10Text';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, [1 2], {1}, {1}, 'c.xlsx'}, 'inputData';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, s, {1}, 'c.xlsx'}, 'oldSourceContribution';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, 3, 'c.xlsx'}, 'sheet4Data';
};
captions = struct('tabDeposit', 'KZV Quorvel 3.0 Wrong Input', 'tabProof', 'KZV Borathe 2.0 Wrong Input', ...
                  'tabHarvest', 'KZV Quorvel 5.0 Wrong Input', 'tabDepositRaw', 'KZV Quorvel 5.0 Wrong Input');
tried = 0;
for r = 1:rows(calls)
  plugin = calls{r, 1};
  if exist(plugin) != 3
    continue;
  end
  what = sprintf('%s call %d (%s)', plugin, r, calls{r, 3});
  expect_no_output(what, plugin, calls{r, 2}{:});
  shown = take_boxes();
  prefix = [captions.(plugin) ': '];
  assert(numel(shown) == 1 && strncmp(shown{1}, prefix, numel(prefix)) && !isempty(strfind(shown{1}, calls{r, 3})), ...
         '%s: boxes %s', what, strjoin(shown, ' | '));
  tried += 1;
end
assert(tried > 0, 'no plug-in module found');
assert(!exist('c.xlsx', 'file'), 'a refused call wrote a copy');

%% inputs read as the host reads them: a path that is no text is the empty
%% text, which Excel can neither open nor save to; printMode and nanReplacement
%% are any array with a first element, refused only where they are read
openFails = 'KZV Quorvel 5.0 COleDispatchException: COleDispatchException. SCODE: 800a03ec, Description: "Workbooks.Open was given an empty file name.".';
saveFails = 'KZV Quorvel 5.0 COleDispatchException: COleDispatchException. SCODE: 800a03ec, Description: "SaveCopyAs was given an empty file name.".';
badMode = 'KZV Borathe 2.0 Wrong Input: printMode must be a numeric, logical or char array of at least one element.';
badProofNaN = 'KZV Borathe 2.0 Wrong Input: nanReplacement must be a numeric, logical or char array of at least one element.';
badDepositNaN = 'KZV Quorvel 3.0 Wrong Input: nanReplacement must be a numeric, logical or char array of at least one element.';
readCases = {
  % plug-in        inputs                                                  box           Success
  'tabDeposit',    {42, {1}, 'r.xlsx', 0},                                 openFails,    false;
  'tabDeposit',    {{'book.xlsx'}, {1}, 'r.xlsx', 0},                      openFails,    false;
  'tabDeposit',    {'book.xlsx', {1}, 7, 0},                               saveFails,    false;
  'tabDeposit',    {'book.xlsx', {NaN}, 'r.xlsx', 'x'},                    '',           true;
  'tabDeposit',    {'book.xlsx', {1}, 'r.xlsx', []},                       badDepositNaN, false;
  'tabDeposit',    {'book.xlsx', {1}, 'r.xlsx', {0}},                      badDepositNaN, false;
  'tabDeposit',    {'book.xlsx', {}, 'r.xlsx', []},                        '',           true;
  'tabProof',      {42, {1}, 3, 0},                                        openFails,    false;
  'tabProof',      {'book.xlsx', {1}, '3', 0},                             '',           true;
  'tabProof',      {'book.xlsx', {1}, [3 0], 0},                           '',           true;
  'tabProof',      {'book.xlsx', {1}, [], 0},                              badMode,      false;
  'tabProof',      {'book.xlsx', {1}, s, 0},                               badMode,      false;
  'tabProof',      {'book.xlsx', {1}, {0}, 0},                             badMode,      false;
  'tabProof',      {'book.xlsx', {1}, @sin, 0},                            badMode,      false;
  'tabProof',      {'book.xlsx', {NaN}, 3, 'a'},                           '',           true;
  'tabProof',      {'book.xlsx', {1}, 3, zeros(0, 1)},                     badProofNaN,  false;
  'tabProof',      {'book.xlsx', {}, 3, []},                               '',           false;
  'tabHarvest',    {5},                                                    openFails,    false;
  'tabHarvest',    {{'book.xlsx'}},                                        openFails,    false;
  'tabDepositRaw', {42, headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'r.xlsx'}, openFails, false;
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, {'r.xlsx'}}, saveFails, false;
};
for r = 1:rows(readCases)
  plugin = readCases{r, 1};
  if exist(plugin) != 3
    continue;
  end
  what = sprintf('%s read %d', plugin, r);
  if exist('r.xlsx', 'file')
    delete('r.xlsx');
  end
  if readCases{r, 4}
    assert(isequal(feval(plugin, readCases{r, 2}{:}), {'Success'}), '%s: no Success', what);
  else
    expect_no_output(what, plugin, readCases{r, 2}{:});
  end
  if isempty(readCases{r, 3})
    expect_boxes({}, what);
  else
    expect_boxes({readCases{r, 3}}, what);
  end
end
% 'x' stands in for NaN with its character code; an empty replacement never read writes no copy.
if exist('tabDeposit') == 3
  assert(isequal(tabDeposit('book.xlsx', {NaN}, 'r.xlsx', 'x'), {'Success'}));
  assert(isequal(cell_of(read_workbook('r.xlsx'){1}, 'A1'), 120));
end

%% elements of unusual classes are written as the element rules say, without a fault
odd = {s, {1, 2}, 3 + 4i, sparse(2), int64(9), uint8([5 6]), 'ab', single(NaN)};
if exist('tabDeposit') == 3
  assert(isequal(tabDeposit('book.xlsx', odd, 'odd.xlsx', 0), {'Success'}));
  sheet = read_workbook('odd.xlsx'){1};
  expected = {'A1', []; 'B1', []; 'C1', 3; 'D1', 2; 'E1', 9; 'F1', 5; 'G1', 'ab'; 'H1', 0};
  for r = 1:rows(expected)
    assert(isequal(cell_of(sheet, expected{r, 1}), expected{r, 2}), 'odd element %s', expected{r, 1});
  end
end
if exist('tabProof') == 3
  assert(isequal(tabProof('book.xlsx', odd, 3, 0), {'Success'}));
end
if exist('tabDepositRaw') == 3 && exist('tabHarvest') == 3
  % Numbers, empty texts and cells in the header sources leave their cells empty;
  % struct and cell elements of a matrix are written as 0.
  assert(isequal(tabDepositRaw('book.xlsx', {5, '', [], {}, s, 'D9', ''}, table, {1}, {2; 'c2'}, {''}, ...
                               {s, {1}, true, 'A'}, {}, {}, 'raw.xlsx'), {'Success'}));
  [fixedFields, ~, fieldB7, listColumnC, fieldB10, sheet2Block] = tabHarvest('raw.xlsx');
  assert(isequal(fixedFields, {'', 0, '', '', '', 'D9', 0}));
  assert(isequal(fieldB7, {''}) && isequal(fieldB10, {''}));
  assert(isequal(listColumnC(1:2), {''; 'c2'}));
  assert(isequal(sheet2Block, {0, 0, 1, 65}));
end
expect_boxes({}, 'unusual elements');
