function expect_no_output(what, plugin, varargin)
  % Calling the plug-in with one output asked for leaves that output unassigned.
  try
    result = feval(plugin, varargin{:});
  catch failure
    if !strcmp(failure.message, 'value on right hand side of assignment is undefined')
      error('%s: %s raised "%s"', what, plugin, failure.message);
    end
    return;
  end
  error('%s: %s returned %s', what, plugin, disp(result));
end
