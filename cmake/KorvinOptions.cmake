# One place for the compile options every target of the project shares.
option(KORVIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KORVIN_TSAN "Build with ThreadSanitizer (for korvin-table's worker threads)" OFF)

set(KORVIN_COMMON_FLAGS -Wall -Wextra -Wpedantic -ffp-contract=off)
if(KORVIN_SANITIZE AND KORVIN_TSAN)
  message(FATAL_ERROR "KORVIN_SANITIZE and KORVIN_TSAN exclude each other: use two build trees")
endif()
if(KORVIN_SANITIZE)
  set(KORVIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                             -fno-omit-frame-pointer)
endif()
if(KORVIN_TSAN)
  set(KORVIN_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
# The fuzz build instruments every library for libFuzzer's coverage feedback;
# only the fuzz targets themselves link libFuzzer (-fsanitize=fuzzer).
if(KORVIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVIN_FUZZ needs clang's libFuzzer: configure with CXX=clang++")
  endif()
  set(KORVIN_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined
                             -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()

# korvin_target_options(<target>): warnings, no contraction of floating-point
# expressions (the equations depend on every rounding), sanitizers when asked
# (and in the fuzz build).
function(korvin_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${KORVIN_COMMON_FLAGS} ${KORVIN_SANITIZER_FLAGS})
  if(KORVIN_SANITIZER_FLAGS)
    target_link_options(${target} PRIVATE ${KORVIN_SANITIZER_FLAGS})
  endif()
endfunction()
