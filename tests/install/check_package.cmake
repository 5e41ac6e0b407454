# Builds the Debian package of the build tree into WORK and checks it: the
# control fields, that nothing lands outside /usr, the installed layout
# (stripped binaries, compressed manual pages, copyright, changelog, examples),
# and that the EXAMPLES of the manual pages run as written against it.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${WORK}/*.deb)
list(LENGTH debs count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack did not build one package (${result}):\n${out}")
endif()
file(CREATE_LINK ${debs} ${WORK}/korvin.deb SYMBOLIC)
set(deb ${WORK}/korvin.deb)

function(control_field name out)
  execute_process(COMMAND dpkg-deb -f ${deb} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

control_field(Maintainer maintainer)
if(NOT maintainer MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "Maintainer is not of the form Name <address>: '${maintainer}'")
endif()
control_field(Description description)
string(REGEX MATCHALL "\n [^\n]+" extended "${description}")
list(LENGTH extended extended_lines)
if(NOT description MATCHES "^[^\n ][^\n]+\n" OR extended_lines LESS 3)
  message(FATAL_ERROR "Description lacks a synopsis or an extended description:\n${description}")
endif()
control_field(Version version)

execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^ \n]+\n" paths "${listing}")
foreach(path ${paths})
  string(STRIP "${path}" path)
  if(NOT path MATCHES "^\\./(usr/)?$" AND NOT path MATCHES "^\\./usr/(bin|share)/")
    message(FATAL_ERROR "packaged outside /usr/bin and /usr/share: ${path}")
  endif()
  if(path MATCHES "^\\./usr/share/man/.*[^z/]$")
    message(FATAL_ERROR "uncompressed manual page: ${path}")
  endif()
endforeach()
if(NOT listing MATCHES " root/root ")
  message(FATAL_ERROR "package files are not owned by root:\n${listing}")
endif()

set(root ${WORK}/root)
execute_process(COMMAND dpkg-deb -x ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
include(${CMAKE_CURRENT_LIST_DIR}/layout.cmake)
korvin_check_layout(${root} usr/bin usr/share)

foreach(program korvin korvin-table)
  execute_process(COMMAND readelf --section-headers ${root}/usr/bin/${program}
                  OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "usr/bin/${program} is not stripped")
  endif()
endforeach()

execute_process(COMMAND gzip -dc ${root}/usr/share/doc/korvin/changelog.Debian.gz
                OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^korvin \\(([^)]+)\\)" top "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "changelog's top entry '${top}' is not the package version ${version}")
endif()

# Each command line of a page's EXAMPLES that starts with a program of the
# package runs with that program and the installed example files.
foreach(page korvin korvin-table)
  execute_process(COMMAND gzip -dc ${root}/usr/share/man/man1/${page}.1.gz
                  OUTPUT_VARIABLE man COMMAND_ERROR_IS_FATAL ANY)
  if(NOT man MATCHES "\n\\.SH EXAMPLES\n(.*)")
    message(FATAL_ERROR "${page}.1 has no EXAMPLES")
  endif()
  string(REGEX REPLACE "\n\\.SH .*" "" examples "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "\\.nf\n([^.\n][^\n]*\n)*\\.fi" blocks "${examples}")
  string(REGEX MATCHALL "\n[^.\n][^\n]*" lines "${blocks}")
  set(ran 0)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(REPLACE "\\-" "-" line "${line}")
    string(REPLACE "\\e" "\\" line "${line}")
    # A program alone would wait for the keyboard or for standard input.
    if(NOT line MATCHES "^([a-z]+ .*\\| *)?korvin(-table)?( .*)?$" OR line MATCHES "^[a-z-]+$")
      continue()
    endif()
    string(REPLACE "/usr/share/doc/korvin" "${root}/usr/share/doc/korvin" command "${line}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${root}/usr/bin:/usr/bin:/bin
                            sh -c "${command}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0 OR out STREQUAL "")
      message(FATAL_ERROR "${page}.1 example does not run as written: ${line}\n${result}\n${err}")
    endif()
    math(EXPR ran "${ran} + 1")
  endforeach()
  if(ran EQUAL 0)
    message(FATAL_ERROR "${page}.1: no example command found to run")
  endif()
  message(STATUS "${page}.1: ${ran} examples ran")
endforeach()
