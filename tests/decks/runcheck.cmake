# Checks shared by the runners of refused and hostile inputs: how the program ended.
# vx_check_ending(status expected text): a normal end with the expected status (zero or
# nonzero), and no report of a sanitizer in the text.
function(vx_check_ending rc status text)
  if(NOT rc MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the program did not end normally: ${rc}\n${text}")
  endif()
  if(status STREQUAL "zero" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "exit status ${rc}, expected 0\n${text}")
  elseif(status STREQUAL "nonzero" AND rc EQUAL 0)
    message(FATAL_ERROR "exit status 0, expected a failure\n${text}")
  endif()
  foreach(pattern "Sanitizer" "runtime error")
    string(FIND "${text}" "${pattern}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "a sanitizer reported\n${text}")
    endif()
  endforeach()
endfunction()
