# Runs the simulator on one deck in a fresh folder and compares the files it writes with the
# expected ones. Only what truly varies is normalised: line ends, the rawfile's date, and the
# last digits of rawfile numbers, which differ between the 32-bit and the 64-bit arithmetic.
#   PROGRAM, EMULATOR (may be empty), SOURCE (this folder), DECK (file name), WORK (folder),
#   NAME (prefix of the expected files), ARGS (words separated by '|'), FILES (suffixes
#   separated by '|', such as OUT|ERR|raw, and stdout and stderr for what the program printed),
#   INPUT (a file of this folder fed to the program's standard input; none: empty),
#   EXTRA (more files of this folder the deck reads, separated by '|'),
#   STATUS (zero or nonzero), UPDATE (1: rewrite the expected files),
#   LIBRARIES (code-model libraries copied beside the deck, '|' between them), CMLSUFFIX (their
#   file suffix, which replaces "@CML@" in the deck), COPYPROGRAM (1: run a copy of the program
#   placed in the work folder)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/${DECK}" DESTINATION "${WORK}")
# Code-model libraries go beside the deck, which names them with "@CML@" for the platform's
# library suffix; the listings are compared with the suffix put back.
string(REPLACE "|" ";" libraries "${LIBRARIES}")
foreach(library IN LISTS libraries)
  file(COPY "${library}" DESTINATION "${WORK}")
endforeach()
if(CMLSUFFIX)
  file(READ "${WORK}/${DECK}" text)
  string(REPLACE "@CML@" "${CMLSUFFIX}" text "${text}")
  file(WRITE "${WORK}/${DECK}" "${text}")
endif()
string(REPLACE "|" ";" extra_files "${EXTRA}")
foreach(extra IN LISTS extra_files)
  file(COPY "${SOURCE}/${extra}" DESTINATION "${WORK}")
endforeach()
# COPYPROGRAM: the program runs from a copy in the work folder, whose libraries it then loads.
if(COPYPROGRAM)
  file(COPY "${PROGRAM}" DESTINATION "${WORK}")
  get_filename_component(program_name "${PROGRAM}" NAME)
  set(PROGRAM "${WORK}/${program_name}")
endif()
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" files "${FILES}")
set(command ${PROGRAM} ${arguments})
if(EMULATOR)
  set(command ${EMULATOR} ${command})
endif()
set(input "${WORK}/empty.in")
file(WRITE "${input}" "")
if(INPUT)
  set(input "${SOURCE}/${INPUT}")
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc
                INPUT_FILE "${input}" OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE "${WORK}/stdout.txt" "${out}")
file(WRITE "${WORK}/stderr.txt" "${err}")
if(STATUS STREQUAL "zero" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}, expected 0\n${out}\n${err}")
elseif(STATUS STREQUAL "nonzero" AND rc EQUAL 0)
  message(FATAL_ERROR "exit status 0, expected a failure\n${out}\n${err}")
endif()

function(normalised path result)
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\nDate: [^\n]*" "\nDate: <date>" text "${text}")
  # the headings of character plots carry the run's date inside a line
  string(REGEX REPLACE "[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]  [0-9][0-9][0-9][0-9]"
                       "<date>" text "${text}")
  if(CMLSUFFIX)
    string(TOLOWER "${CMLSUFFIX}" lower)
    string(REPLACE "${CMLSUFFIX}" "@CML@" text "${text}")
    string(REPLACE "${lower}" "@CML@" text "${text}")
  endif()
  if(path MATCHES "\\.raw$")
    string(REGEX REPLACE "([0-9]\\.[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9])[0-9]+e"
                         "\\1e" text "${text}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "\\.[^.]*$" "" base "${DECK}")
foreach(suffix IN LISTS files)
  set(got_file "${WORK}/${base}.${suffix}")
  if(suffix STREQUAL "stdout" OR suffix STREQUAL "stderr")
    set(got_file "${WORK}/${suffix}.txt")
  endif()
  set(expected_file "${SOURCE}/expected/${NAME}.${suffix}")
  if(NOT EXISTS "${got_file}")
    message(FATAL_ERROR "${got_file} was not written\n${out}\n${err}")
  endif()
  if(UPDATE)
    normalised("${got_file}" text)
    file(WRITE "${expected_file}" "${text}")
    continue()
  endif()
  normalised("${got_file}" got)
  normalised("${expected_file}" expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${base}.${suffix} differs from expected/${NAME}.${suffix}\n"
                        "--- expected\n${expected}\n--- got\n${got}")
  endif()
endforeach()
