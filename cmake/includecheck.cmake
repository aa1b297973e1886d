# Refuses an #include of a higher floor, in the order the libraries link: a file of a floor may
# include headers of its own floor and those below. The two tools include their own folder and
# base/errcode.h only; tests, benchmarks, examples and the build's own files include anything.
#
#   cmake -DVX_ROOT=<tree> [-DVX_STAMP=<file>] -P cmake/includecheck.cmake
#
# Prints one line per upward include (file:line, the header, the two floors) and fails when there
# is any; writes the stamp file when there is none.

cmake_minimum_required(VERSION 3.20)

# Lowest first; the device families in their link order.
set(vx_floors base kernel devices/elements devices/semiconductor devices/mosfet devices/common
              events input output frontend shell)
set(vx_tools katro retab)

# The floor of a path from the top of the tree, or -1 for a file no floor holds.
function(vx_floor_of path out)
  set(found -1)
  set(index 0)
  foreach(floor IN LISTS vx_floors)
    string(LENGTH "${floor}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${floor}/")
      set(found ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The included file as a path from the top of the tree: beside the including file first, then from
# the top; empty when neither exists (a system header).
function(vx_resolve root file name out)
  get_filename_component(dir "${file}" DIRECTORY)
  set(result "")
  foreach(candidate "${dir}/${name}" "${name}")
    if(result STREQUAL "" AND EXISTS "${root}/${candidate}" AND NOT IS_DIRECTORY "${root}/${candidate}")
      get_filename_component(full "${root}/${candidate}" ABSOLUTE)
      file(RELATIVE_PATH result "${root}" "${full}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The line number of the include of that name in the file.
function(vx_line_of path name out)
  file(STRINGS "${path}" lines)
  set(number 0)
  set(found 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(found EQUAL 0 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">]"
       AND CMAKE_MATCH_1 STREQUAL name)
      set(found ${number})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(NOT DEFINED VX_ROOT)
  message(FATAL_ERROR "includecheck: VX_ROOT names the tree to check")
endif()
get_filename_component(root "${VX_ROOT}" ABSOLUTE)

set(globs)
foreach(top IN LISTS vx_floors vx_tools)
  foreach(suffix h hpp c cpp inc rc)
    list(APPEND globs "${root}/${top}/*.${suffix}")
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" ${globs})
list(REMOVE_DUPLICATES files)
list(SORT files)

set(refusals 0)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" top "${file}")
  vx_floor_of("${file}" floor)
  file(STRINGS "${root}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">]")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    vx_resolve("${root}" "${file}" "${name}" header)
    if(header STREQUAL "")
      continue()
    endif()
    set(why "")
    if(top IN_LIST vx_tools)
      string(FIND "${header}" "${top}/" at)
      if(NOT at EQUAL 0 AND NOT header STREQUAL "base/errcode.h")
        set(why "outside the tool ${top} (its own folder and base/errcode.h only)")
      endif()
    elseif(floor GREATER_EQUAL 0)
      vx_floor_of("${header}" above)
      list(GET vx_floors ${floor} mine)
      if(above LESS 0)
        set(why "which no floor holds, from floor ${mine}")
      elseif(above GREATER floor)
        list(GET vx_floors ${above} theirs)
        set(why "of floor ${theirs}, above floor ${mine}")
      endif()
    endif()
    if(NOT why STREQUAL "")
      vx_line_of("${root}/${file}" "${name}" number)
      set(shown "\"${name}\"")
      if(NOT name STREQUAL header)
        set(shown "${shown} (${header})")
      endif()
      message("${file}:${number}: includes ${shown} ${why}")
      math(EXPR refusals "${refusals} + 1")
    endif()
  endforeach()
endforeach()

if(refusals GREATER 0)
  message(FATAL_ERROR "includecheck: ${refusals} include(s) of a higher floor; a lower floor reaches "
                      "up only through a table of routines it declares")
endif()
if(DEFINED VX_STAMP)
  file(TOUCH "${VX_STAMP}")
endif()
