# Runs the built converter on a file with bare CR line ends and compares the bytes it writes;
# then runs it with three words and checks the usage text and that nothing was created.
#   cmake -DPROGRAM=retab -DWORK=folder [-DEMULATOR=wine] -P retabrun.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(ASCII 13 CR)
string(ASCII 10 LF)
string(ASCII 9 TAB)
file(WRITE "${WORK}/src.txt" "one${CR}two${TAB}x${CR}${LF}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" src.txt dst.txt WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
file(READ "${WORK}/dst.txt" got HEX)
# o n e CR LF t w o TAB x CR LF LF
set(want "6f6e650d0a74776f09780d0a0a")
if(NOT status EQUAL 0 OR NOT got STREQUAL want OR NOT out STREQUAL "")
  message(FATAL_ERROR "copy: status ${status}, bytes ${got} (want ${want}), output '${out}'")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" a b c WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
string(REPLACE "${CR}" "" out "${out}")
if(status EQUAL 0 OR NOT out MATCHES "^\nIncorrect syntax\nCorrect syntax is\n  RETAB srcfile dstfile\n"
   OR EXISTS "${WORK}/b")
  message(FATAL_ERROR "usage: status ${status}, output '${out}'")
endif()
