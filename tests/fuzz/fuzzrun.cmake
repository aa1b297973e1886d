# Runs one fuzz target for a fixed number of inputs from a fixed seed. New inputs go to a fresh
# folder, so that every run starts from the same corpus and takes the same course.
#   FUZZER (program), CORPUS (the kept inputs), WORK (folder), RUNS (number of inputs)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/found")
# leaks are faults too: a parse keeps what it must for the program's lifetime reachable
set(ENV{ASAN_OPTIONS} "detect_leaks=1")
execute_process(COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=2048 -timeout=10
                  -detect_leaks=1 -reload=0 -print_final_stats=1 "${WORK}/found" "${CORPUS}"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzzer failed (${rc})\n${out}\n${err}")
endif()
message(STATUS "${err}")
