function run_tool(command, source, target)
  % Runs the openpyxl helper; every argument is a file name of the test's own.
  python = getenv('XLSX_PYTHON');
  tool = getenv('XLSX_TOOL');
  line = sprintf('"%s" "%s" %s "%s" "%s"', python, tool, command, source, target);
  [status, output] = system(line);
  if status != 0
    error('xlsx_tool %s %s failed: %s', command, source, output);
  end
end
