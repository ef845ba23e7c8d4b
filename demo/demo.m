% The plug-ins at work in Octave, from the shipped template to a printed table.
%
% Run by scripts/demo.sh from the repository's top folder. The modules are
% taken from build/octave and every file is written under build/demo (or
% the folders named by DEMO_MODULES and DEMO_OUT); the shipped template
% demo/template.xlsx is only copied, never opened.
top = fileparts(fileparts(mfilename('fullpath')));
modules = getenv('DEMO_MODULES');
if isempty(modules), modules = fullfile(top, 'build', 'octave'); end
out = getenv('DEMO_OUT');
if isempty(out), out = fullfile(top, 'build', 'demo'); end
addpath(modules);
if !exist(out, 'dir'), mkdir(out); end

template = fullfile(out, 'template.xlsx');
filled = fullfile(out, 'filled.xlsx');
table = fullfile(out, 'table.xlsx');
copyfile(fullfile(top, 'demo', 'template.xlsx'), template);

samples = {'S1', 'Bridge', '0.5 m';
           'S2', 'Weir',   '1.0 m';
           'S3', 'Mouth',  '2.0 m'};
concentrations = {1.2, 0.4, 3.3;
                  1.5, 0.6, 2.9;
                  1.1, 0.5, 3.1};

%% 1. tabDepositRaw fills a copy of the template in the input workbook layout.
headerTexts = {'River survey 2026', '3', 'A. Analyst', 'water', 'mg/l', 'Lab North', '12'};
status = tabDepositRaw(template, headerTexts, samples, {'Upper stream'}, {'clear'; 'turbid'; 'clear'}, ...
                       {'ICP-MS'}, concentrations, {0.5, 0.5; 0.3, 0.7}, {}, filled);
printf('1. tabDepositRaw said %s and wrote %s\n', status{1}, filled);

%% 2. tabHarvest reads that workbook back.
[fixedFields, listColumnsABD, fieldB7, listColumnC, fieldB10, sheet2Block, sheet3Block] = tabHarvest(filled);
printf('2. tabHarvest read back from %s:\n', filled);
printf('   header cells B6, B8, B9, D7, D8, D9, B11: %s\n', ...
       strjoin(cellfun(@num2str, fixedFields, 'UniformOutput', false), ' | '));
printf('   B7: %s   B10: %s\n', fieldB7{1}, fieldB10{1});
used = find(!cellfun(@isempty, listColumnsABD(:, 1)));
printf('   text table, rows 14 to %d (of the 500 rows read), columns A B C D:\n', 13 + numel(used));
for r = used'
  printf('     %-4s %-8s %-8s %s\n', listColumnsABD{r, 1}, listColumnsABD{r, 2}, listColumnC{r}, listColumnsABD{r, 3});
end
printf('   worksheet 2 block, %d x %d:\n', rows(sheet2Block), columns(sheet2Block));
disp(cell2mat(sheet2Block));
printf('   worksheet 3 block, %d x %d:\n', rows(sheet3Block), columns(sheet3Block));
disp(cell2mat(sheet3Block));

%% 3. tabDeposit writes a table into the first sheet and saves a copy.
results = [{'Sample', 'Fe', 'Mn', 'Zn'}; samples(:, 1), concentrations];
results{3, 3} = NaN;   % a missing value, written as the replacement -1
status = tabDeposit(template, results, table, -1);
printf('3. tabDeposit said %s and wrote %s\n', status{1}, table);

%% 4. tabProof prints that table (print mode 0) on the default printer.
before = {dir(fullfile(out, '*.pdf')).name};
status = tabProof(table, results, 0, -1);
printed = setdiff({dir(fullfile(out, '*.pdf')).name}, before);
printf('4. tabProof said %s', status{1});
if isempty(printed)
  printf(' and sent it to the default printer, which put no file in %s\n', out);
else
  printf(' and printed %s\n', strjoin(fullfile(out, printed), ', '));
end
