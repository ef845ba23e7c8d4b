# Fails unless every module in MODULES defines exactly one dynamic symbol, mexFunction.
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --defined-only ${module}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${module}")
  endif()
  string(REGEX REPLACE "[0-9a-fA-F]+ [A-Za-z] " "" names "${symbols}")
  string(STRIP "${names}" names)
  if(NOT names STREQUAL "mexFunction")
    message(FATAL_ERROR "${module} exports:\n${names}")
  endif()
endforeach()
