function expect_boxes(expected, what)
  % The boxes shown since the previous check are exactly these lines.
  shown = take_boxes();
  if !isequal(shown(:), expected(:))
    error('%s: boxes shown:\n  %s\nexpected:\n  %s', what, strjoin(shown, "\n  "), strjoin(expected, "\n  "));
  end
end
