# Runs lintian on the package that check_package.cmake built in WORK: no error
# and no warning may remain. Skipped (see SKIP_REGULAR_EXPRESSION) where
# lintian is not installed.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed: the package check is skipped")
  return()
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --info ${WORK}/korvin.deb
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian reports errors or warnings (${result}):\n${out}${err}")
endif()
