# Installs the build into a scratch prefix and checks what lands where.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
include(GNUInstallDirs)
foreach(path bin/korvin bin/korvin-table ${CMAKE_INSTALL_MANDIR}/man1/korvin.1
             ${CMAKE_INSTALL_MANDIR}/man1/korvin-table.1)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/korvin-table --version RESULT_VARIABLE result
                OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^korvin-table ")
  message(FATAL_ERROR "installed korvin-table does not run: ${result} ${version}")
endif()
