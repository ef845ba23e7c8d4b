function make_workbook(path, varargin)
  % make_workbook(path, {title, {address, value; ...}}, ...) writes a real
  % .xlsx with one worksheet per argument, through openpyxl.
  sheets = cell(1, numel(varargin));
  for k = 1:numel(varargin)
    cells = struct();
    list = varargin{k}{2};
    for r = 1:rows(list)
      cells.(list{r, 1}) = list{r, 2};
    end
    sheets{k} = struct('title', varargin{k}{1}, 'cells', cells);
  end
  contentFile = [tempname(pwd()) '.json'];
  write_text(contentFile, jsonencode(struct('sheets', {sheets})));
  run_tool('write', contentFile, path);
  delete(contentFile);
end

function write_text(path, text)
  f = fopen(path, 'w');
  fwrite(f, text);
  fclose(f);
end
