# Runs one fuzz target for a fixed number of runs: cmake -DFUZZER=<program> -DSEEDS=<seed dir>
# -DWORK=<scratch dir> -DRUNS=<n> [-DFLAGS="<libFuzzer flags>"] -P run_fuzzer.cmake
# libFuzzer writes the inputs it finds into its first corpus directory: a fresh scratch one, so
# that every run starts from the committed seeds alone and the seeds stay untouched.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
separate_arguments(extra UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=10 -print_final_stats=1
                        -artifact_prefix=${WORK}/artifacts/ ${extra} ${WORK}/corpus ${SEEDS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input that failed is in ${WORK}/artifacts")
endif()
