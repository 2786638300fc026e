# The checks that scripts and other programs make, for tests/ and fuzz/ alike. A check whose tools
# are missing is left out, with a message naming the Debian package that has them, and named in
# left-out.txt at the top of the build folder, which scripts/test reports.
set_property(GLOBAL PROPERTY left_out_file ${CMAKE_BINARY_DIR}/left-out.txt)
file(WRITE ${CMAKE_BINARY_DIR}/left-out.txt "")

# tool(VAR PACKAGE NAME...): finds the program VAR, one of the NAMEs, which PACKAGE installs.
function(tool var package)
  find_program(${var} NAMES ${ARGN})
  set_property(GLOBAL PROPERTY package_of_${var} ${package})
endfunction()

# script_test(NAME [TIMEOUT SECONDS] [NEEDS VAR...] COMMAND ...): the test NAME, where every tool it
# NEEDS was found.
function(script_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "NEEDS;COMMAND")
  set(missing)
  foreach(var IN LISTS arg_NEEDS)
    if(NOT ${var})
      get_property(package GLOBAL PROPERTY package_of_${var})
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing " " packages)
    message(STATUS "Left out: the test ${name}, which needs the Debian packages ${packages}")
    get_property(left_out GLOBAL PROPERTY left_out_file)
    file(APPEND ${left_out} "${name}: apt-get install ${packages}\n")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()
