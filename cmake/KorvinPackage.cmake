# Installation and the Debian package that `cpack` builds from it. The layout
# is the one Debian policy asks for, so that lintian finds no error: manual
# pages and the changelog gzip-compressed without a timestamp (reproducible),
# the copyright file in the machine-readable format, stripped binaries.
include(GNUInstallDirs)

find_program(KORVIN_GZIP gzip REQUIRED)

# korvin_gzip(<source> <output>): <output> is <source> compressed at build time
# with -9n (best compression, no name or time stamp in the header).
function(korvin_gzip source output)
  string(REGEX REPLACE "\\.gz$" "" copy ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${KORVIN_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

set(korvin_gz_dir ${PROJECT_BINARY_DIR}/gz)
set(korvin_man_pages korvin.1 korvin-table.1)
set(korvin_gz_files)
foreach(page ${korvin_man_pages})
  korvin_gzip(${PROJECT_SOURCE_DIR}/docs/${page} ${korvin_gz_dir}/${page}.gz)
  list(APPEND korvin_gz_files ${korvin_gz_dir}/${page}.gz)
endforeach()
korvin_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian
            ${korvin_gz_dir}/changelog.Debian.gz)
list(APPEND korvin_gz_files ${korvin_gz_dir}/changelog.Debian.gz)
add_custom_target(korvin_compressed_docs ALL DEPENDS ${korvin_gz_files})

install(TARGETS korvin korvin-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM korvin_man_pages PREPEND ${korvin_gz_dir}/ OUTPUT_VARIABLE korvin_man_gz)
list(TRANSFORM korvin_man_gz APPEND .gz)
install(FILES ${korvin_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${korvin_gz_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME korvin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvin)
set(CPACK_PACKAGE_CONTACT
    "korvin developers <maintainers@users.noreply.c-seed-16947051.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Compares predicted discharge coefficients of flange-tap orifice meters")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# A Debian revision makes this a non-native package, whose changelog is
# changelog.Debian.gz; it must match the top entry of packaging/changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# `cpack --config build/CPackConfig.cmake` run from the source tree would
# otherwise leave the .deb and its staging tree there.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
