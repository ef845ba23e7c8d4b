% The README's demo runs to its end, writes its files into the folder it is
% given, prints one PDF there and leaves the shipped template as it was. The demo runs in this
% workspace, so this script's own names end in "_" to stay apart from its.
1;
top_ = fileparts(fileparts(fileparts(fileparts(mfilename('fullpath')))));
shipped_ = fullfile(top_, 'demo', 'template.xlsx');
templateBytes_ = file_bytes(shipped_);
out_ = fullfile(pwd(), 'demo');
setenv('DEMO_OUT', out_);
setenv('DEMO_MODULES', getenv('MODULE_DIR'));
setenv('PDF_PRINTER_DIR', out_);
run(fullfile(top_, 'demo', 'demo.m'));
expect_boxes({}, 'the demo');
assert(isequal(file_bytes(shipped_), templateBytes_), 'the shipped template was written');
assert(isequal(file_bytes(fullfile(out_, 'template.xlsx')), templateBytes_), 'the demo changed its copy of the template');
table_ = read_workbook(fullfile(out_, 'table.xlsx')){1};
assert(isequal(cell_of(table_, 'A1'), 'Sample') && isequal(cell_of(table_, 'C3'), -1));
assert(numel(dir(fullfile(out_, '*.pdf'))) == 1, 'tabProof printed no PDF into the demo folder');
filled_ = read_workbook(fullfile(out_, 'filled.xlsx'));
assert(isequal(cell_of(filled_{1}, 'B6'), 'River survey 2026'));
assert(isequal(cell_of(filled_{1}, 'A6'), 'Project'), 'the template captions stay');
