% Calls outside the plug-ins' contract, all in one Octave with every module
% loaded: too few inputs and inputs of the wrong class are refused with a box
% of the plug-in's own and no output; Octave neither crashes nor hangs, and
% each plug-in still works afterwards.
1;
make_workbook('book.xlsx', {'First', {'A1', 'old'}}, {'Second', {}}, {'Third', {}}, {'Fourth', {}});
s = struct('a', 1);
headers = {'h', '1', 'h', 'h', 'h', 'h', '2'};
table = {'a', 'b', 'd'};

calls = {
  % plug-in        inputs                                                          the box names
  'tabDeposit',    {},                                                             'four inputs';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx'},                                   'four inputs';
  'tabDeposit',    {42, {1}, 'c.xlsx', 0},                                         'workbookPath';
  'tabDeposit',    {{'book.xlsx'}, {1}, 'c.xlsx', 0},                              'workbookPath';
  'tabDeposit',    {'book.xlsx', [1 2 3], 'c.xlsx', 0},                            'data';
  'tabDeposit',    {'book.xlsx', s, 'c.xlsx', 0},                                  'data';
  'tabDeposit',    {'book.xlsx', {1}, 7, 0},                                       'copyPath';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx', []},                               'nanReplacement';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx', 'x'},                              'nanReplacement';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx', {0}},                              'nanReplacement';
  'tabDeposit',    {'book.xlsx', {1}, 'c.xlsx', [1 2]},                            'nanReplacement';
  'tabProof',      {},                                                             'four inputs';
  'tabProof',      {'book.xlsx', {1}, 0},                                          'four inputs';
  'tabProof',      {42, {1}, 0, 0},                                                'workbookPath';
  'tabProof',      {'book.xlsx', 'text', 0, 0},                                    'data';
  'tabProof',      {'book.xlsx', {1}, [], 0},                                      'printMode';
  'tabProof',      {'book.xlsx', {1}, s, 0},                                       'printMode';
  'tabProof',      {'book.xlsx', {1}, {0}, 0},                                     'printMode';
  'tabProof',      {'book.xlsx', {1}, 0, zeros(0, 1)},                             'nanReplacement';
  'tabHarvest',    {},                                                             'one input';
  'tabHarvest',    {42},                                                           'workbookPath';
  'tabHarvest',    {{'book.xlsx'}},                                                'workbookPath';
  'tabDepositRaw', {},                                                             'ten inputs';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}}, 'ten inputs';
  'tabDepositRaw', {42, headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'workbookPath';
  'tabDepositRaw', {'book.xlsx', headers(1:6), table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'headerTexts';
  'tabDepositRaw', {'book.xlsx', 'header', table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'headerTexts';
  'tabDepositRaw', {'book.xlsx', headers, table(1:2), {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'tableTexts';
  'tabDepositRaw', {'book.xlsx', headers, table, {}, {'c'}, {'10'}, {1}, {1}, {1}, 'c.xlsx'}, 'cellB7Text';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, '10', {1}, {1}, {1}, 'c.xlsx'}, 'cellB10Text';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, [1 2], {1}, {1}, 'c.xlsx'}, 'inputData';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, s, {1}, 'c.xlsx'}, 'oldSourceContribution';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, 3, 'c.xlsx'}, 'sheet4Data';
  'tabDepositRaw', {'book.xlsx', headers, table, {'7'}, {'c'}, {'10'}, {1}, {1}, {1}, {'c.xlsx'}}, 'copyPath';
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
