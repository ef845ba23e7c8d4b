% Resident memory of one Octave process across alternating calls of the real
% tabDeposit and tabProof (print mode 3, which only writes) on full-size
% tables: what each call made must be given back.
% Run from the top folder, after building:
%   octave-cli --no-gui --norc --eval "addpath('build/octave'); addpath('bench'); octave_memory_bench(65536, 256, 12)"
% It copies the demo's template into a temporary folder and writes the copies there.
function octave_memory_bench(rows, columns, calls)
  folder = tempname();
  mkdir(folder);
  template = fullfile(folder, 'book.xlsx');
  copy = fullfile(folder, 'copy.xlsx');
  copyfile('demo/template.xlsx', template);
  data = num2cell(reshape(1:rows * columns, rows, columns) / 7);
  printf('%d alternating calls on a %d x %d table of numbers\n', calls, rows, columns);
  printf('resident memory before the first call: %.0f MB\n', resident_memory());
  resident = zeros(1, calls);
  for call = 1:calls
    tic;
    if mod(call, 2) == 1
      status = tabDeposit(template, data, copy, -1);
      name = 'tabDeposit';
    else
      status = tabProof(template, data, 3, 0);
      name = 'tabProof';
    end
    resident(call) = resident_memory();
    printf('call %2d %-10s %-9s %6.1f s  resident %6.0f MB\n', call, name, status{1}, toc, resident(call));
  end
  printf('growth from the second call to the last: %.0f MB\n', resident(end) - resident(2));
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end

function megabytes = resident_memory()
  status = fileread('/proc/self/status');
  megabytes = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1}) / 1024;
end
