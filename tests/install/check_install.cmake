# Installs the build into a scratch prefix and checks what lands where: the
# programs, their manual pages compressed, the copyright file, the changelog
# and the example data set, and that the installed korvin-table runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layout.cmake)
korvin_check_layout(${PREFIX} bin share)
file(REMOVE_RECURSE ${PREFIX})
