# The input formats and the spreadsheet CSV output, each piece a library of
# its own below the row pipeline.
find_package(ZLIB REQUIRED)

add_library(korvin_read_formats
            read/delimited_fields.cpp read/separator.cpp read/decimal_comma.cpp
            read/missing_markers.cpp read/json_line.cpp read/compressed_input.cpp
            read/row_fault.cpp read/message_log.cpp read/early_stop.cpp
            read/column_names.cpp read/input_format.cpp)
target_include_directories(korvin_read_formats PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(korvin_read_formats PUBLIC Threads::Threads PRIVATE ZLIB::ZLIB)
korvin_target_options(korvin_read_formats)

add_library(korvin_write_formats write/csv_style.cpp write/echo_number.cpp
            write/replaced_columns.cpp)
target_include_directories(korvin_write_formats PUBLIC ${PROJECT_SOURCE_DIR})
korvin_target_options(korvin_write_formats)
