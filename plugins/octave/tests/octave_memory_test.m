% Twelve alternating calls of tabDeposit and tabProof (print mode 3, which only
% writes) on a 20000 x 50 table of numbers in one Octave process: nothing a
% call made outlives it, so resident memory after the twelfth call stays within
% 80 MB of what it was after the second.
1;
assert(exist('tabDeposit') == 3 && exist('tabProof') == 3, 'the modules are not on the path');

function megabytes = resident_memory()
  % VmRSS of this process, in MB.
  status = fileread('/proc/self/status');
  kilobytes = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
  megabytes = kilobytes / 1024;
end

make_workbook('book.xlsx', {'Data', {'A1', 'old'}}, {'Other', {'A1', 'kept'}});
data = num2cell(reshape(1:20000 * 50, 20000, 50) / 7);
resident = zeros(1, 12);
for call = 1:12
  if mod(call, 2) == 1
    status = tabDeposit('book.xlsx', data, 'copy.xlsx', -1);
  else
    status = tabProof('book.xlsx', data, 3, 0);
  end
  assert(isequal(status, {'Success'}), 'call %d: no Success', call);
  resident(call) = resident_memory();
end
expect_boxes({}, 'twelve calls');
printf('resident memory after each call (MB): %s\n', mat2str(round(resident)));
growth = resident(12) - resident(2);
assert(growth <= 80, 'resident memory grew by %.0f MB from the second call to the twelfth', growth);
