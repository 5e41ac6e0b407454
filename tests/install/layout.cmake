# korvin_check_layout(<root> <bindir> <datadir>): fails unless <root> holds the
# files of an installed korvin where Debian policy wants them, in the form it
# wants them (manual pages and changelog gzip-compressed and intact), and the
# installed korvin-table runs on the installed example.
function(korvin_check_layout root bindir datadir)
  set(doc ${datadir}/doc/korvin)
  foreach(path ${bindir}/korvin ${bindir}/korvin-table ${datadir}/man/man1/korvin.1.gz
               ${datadir}/man/man1/korvin-table.1.gz ${doc}/copyright ${doc}/changelog.Debian.gz
               ${doc}/examples/calibration.csv ${doc}/examples/raw-calibration.csv)
    if(NOT EXISTS ${root}/${path})
      message(FATAL_ERROR "not installed: ${path}")
    endif()
  endforeach()
  foreach(path ${datadir}/man/man1/korvin.1 ${datadir}/man/man1/korvin-table.1)
    if(EXISTS ${root}/${path})
      message(FATAL_ERROR "uncompressed manual page installed: ${path}")
    endif()
  endforeach()

  foreach(gz ${datadir}/man/man1/korvin.1.gz ${datadir}/man/man1/korvin-table.1.gz
             ${doc}/changelog.Debian.gz)
    execute_process(COMMAND gzip -t ${root}/${gz} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "not a valid gzip file: ${gz}")
    endif()
    # Bytes 4 to 7 of a gzip header are the time stamp; -n leaves them zero so
    # that two builds of the same sources give the same package.
    file(READ ${root}/${gz} header LIMIT 8 HEX)
    string(SUBSTRING "${header}" 8 8 stamp)
    if(NOT stamp STREQUAL "00000000")
      message(FATAL_ERROR "gzip header carries a time stamp: ${gz}")
    endif()
  endforeach()

  file(READ ${root}/${doc}/copyright copyright)
  if(NOT copyright MATCHES
     "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n"
     OR NOT copyright MATCHES "\nFiles: \\*\n" OR NOT copyright MATCHES "\nLicense: CC0-1\\.0\n")
    message(FATAL_ERROR "copyright is not in the machine-readable format naming CC0-1.0")
  endif()

  execute_process(COMMAND ${root}/${bindir}/korvin-table --version RESULT_VARIABLE result
                  OUTPUT_VARIABLE version)
  if(NOT result EQUAL 0 OR NOT version MATCHES "^korvin-table ")
    message(FATAL_ERROR "installed korvin-table does not run: ${result} ${version}")
  endif()
  execute_process(COMMAND ${root}/${bindir}/korvin-table --summary
                          ${root}/${doc}/examples/calibration.csv
                  RESULT_VARIABLE result OUTPUT_VARIABLE summary ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT summary MATCHES "api1990" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "korvin-table --summary on the installed example failed: ${result}\n"
                        "${summary}${errors}")
  endif()
  execute_process(COMMAND ${root}/${bindir}/korvin-table ${root}/${doc}/examples/raw-calibration.csv
                  RESULT_VARIABLE result OUTPUT_VARIABLE rows ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT rows MATCHES "^beta,diameter_mm,reynolds,measured,bore_mm,epsilon,"
     OR NOT errors STREQUAL "")
    message(FATAL_ERROR "korvin-table on the installed raw example failed: ${result}\n"
                        "${rows}${errors}")
  endif()
endfunction()
