# Configures the sources in WORK as scripts/run.sh does, with the test-only
# packages hidden: GoogleTest and Google Benchmark disabled for find_package,
# and pkg-config searching a copy of the system's .pc files less libvterm's.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pkgconfig)
execute_process(COMMAND pkg-config --variable=pc_path pkg-config OUTPUT_VARIABLE pc_path
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ":" ";" pc_dirs "${pc_path}")
foreach(dir IN LISTS pc_dirs)
  file(GLOB pc_files ${dir}/*.pc)
  foreach(pc IN LISTS pc_files)
    if(NOT pc MATCHES "/vterm[^/]*\\.pc$")
      file(COPY ${pc} DESTINATION ${WORK}/pkgconfig)
    endif()
  endforeach()
endforeach()
set(env ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${WORK}/pkgconfig --unset=PKG_CONFIG_PATH)

# Without this the check below would prove nothing.
execute_process(COMMAND ${env} pkg-config --exists vterm RESULT_VARIABLE hidden)
if(hidden EQUAL 0)
  message(FATAL_ERROR "libvterm is still visible to pkg-config")
endif()

execute_process(
  COMMAND ${env} ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK}/build -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DKORVIN_TESTS=OFF -DKORVIN_BENCH=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the run configuration needs a test package:\n${out}")
endif()
file(GLOB_RECURSE test_files ${WORK}/build/CTestTestfile.cmake)
if(test_files)
  message(FATAL_ERROR "the run configuration still registers tests: ${test_files}")
endif()
file(REMOVE_RECURSE ${WORK})
