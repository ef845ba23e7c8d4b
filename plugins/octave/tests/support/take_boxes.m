function lines = take_boxes()
  % The message boxes ("caption: text" lines on standard error) written since
  % the previous call. The runner sends standard error to STDERR_LOG.
  persistent consumed;
  if isempty(consumed)
    consumed = 0;
  end
  f = fopen(getenv('STDERR_LOG'), 'r');
  fseek(f, consumed, SEEK_SET);
  text = fread(f, Inf, 'char=>char')';
  fclose(f);
  consumed += numel(text);
  lines = strsplit(text, "\n");
  lines = lines(!cellfun(@isempty, lines));
end
