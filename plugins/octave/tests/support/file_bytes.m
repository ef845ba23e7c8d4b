function bytes = file_bytes(path)
  % The whole content of a file, to show it unchanged after a call.
  f = fopen(path, 'r');
  if f < 0
    error('cannot open %s', path);
  end
  bytes = fread(f, Inf, 'uint8=>uint8');
  fclose(f);
end
