# Runs lintian on the package that check_package.cmake built in WORK: no error
# and no warning may remain. Skipped (see SKIP_REGULAR_EXPRESSION) where
# lintian is not installed.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed: the package check is skipped")
  return()
endif()
# lintian leaves a scratch directory of its own behind in TMPDIR: give it one
# of the test's, removed afterwards.
set(scratch ${WORK}/lintian-tmp)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${scratch}
                        ${LINTIAN} --fail-on error,warning --info ${WORK}/korvin.deb
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${scratch})
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian reports errors or warnings (${result}):\n${out}${err}")
endif()
