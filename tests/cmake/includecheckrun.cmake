# The include check on two small trees: one whose includes all go down or stay on their floor
# (beside the file, by path from the top, system headers), and one with an upward include of each
# kind, each refused by file, line, header and the two floors.
#   cmake -DCHECKER=<includecheck.cmake> -DFIXTURES=<folder of good/ and bad/> -P includecheckrun.cmake

function(run_check tree rc_out text_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DVX_ROOT=${FIXTURES}/${tree} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(good rc text)
if(NOT rc EQUAL 0 OR text MATCHES "includes")
  message(FATAL_ERROR "the sound tree was refused (${rc}):\n${text}")
endif()

set(expected
  "base/words.h:3: includes \"../kernel/ckt.h\" (kernel/ckt.h) of floor kernel, above floor base"
  "devices/semiconductor/mes.cpp:2: includes \"devices/mosfet/frame.h\" of floor devices/mosfet, above floor devices/semiconductor"
  "events/evt.cpp:3: includes \"input/deck.h\" of floor input, above floor events"
  "katro/tool.cpp:3: includes \"base/words.h\" outside the tool katro (its own folder and base/errcode.h only)"
  "kernel/dcop.cpp:4: includes \"output/vec.h\" of floor output, above floor kernel")
run_check(bad rc text)
if(rc EQUAL 0)
  message(FATAL_ERROR "the tree with upward includes passed:\n${text}")
endif()
foreach(line IN LISTS expected)
  string(FIND "${text}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing refusal: ${line}\nin:\n${text}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*: includes [^\n]*" found "${text}")
list(LENGTH found count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "${count} refusals where ${wanted} were expected:\n${text}")
endif()
