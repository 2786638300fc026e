# The checks that scripts and other programs make, for tests/ and fuzz/ alike. A check whose tools
# are missing is left out, with a message naming the Debian package that has them, and named in
# left-out.txt at the top of the build folder, which scripts/test reports.
set_property(GLOBAL PROPERTY left_out_file ${CMAKE_BINARY_DIR}/left-out.txt)
file(WRITE ${CMAKE_BINARY_DIR}/left-out.txt "")

# Every test's temporary files, and its tools', go to one folder of the build: made anew before
# the tests and removed after them, so that what a test killed at its time limit leaves stays in
# the build, for the next run or rm -rf to find.
set(scratch_dir ${CMAKE_BINARY_DIR}/scratch)
set(scratch_properties FIXTURES_REQUIRED scratch ENVIRONMENT TMPDIR=${scratch_dir})
add_test(NAME scratch_made COMMAND sh -c "rm -rf \"$0\" && mkdir \"$0\"" ${scratch_dir})
add_test(NAME scratch_removed COMMAND ${CMAKE_COMMAND} -E rm -rf ${scratch_dir})
set_tests_properties(scratch_made PROPERTIES FIXTURES_SETUP scratch)
set_tests_properties(scratch_removed PROPERTIES FIXTURES_CLEANUP scratch)

# tool(VAR PACKAGE NAME...): finds the program VAR, one of the NAMEs, which PACKAGE installs.
function(tool var package)
  find_program(${var} NAMES ${ARGN})
  set_property(GLOBAL PROPERTY package_of_${var} ${package})
endfunction()

# script_test(NAME [TIMEOUT SECONDS] [SKIP_RETURN_CODE CODE] [RESOURCE_LOCK NAME] [NEEDS VAR...]
# COMMAND ...): the test NAME, in the scratch folder's fixture, where every tool it NEEDS was found.
function(script_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;SKIP_RETURN_CODE;RESOURCE_LOCK" "NEEDS;COMMAND")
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
  set_tests_properties(${name} PROPERTIES ${scratch_properties})
  foreach(property IN ITEMS TIMEOUT SKIP_RETURN_CODE RESOURCE_LOCK)
    if(arg_${property})
      set_tests_properties(${name} PROPERTIES ${property} ${arg_${property}})
    endif()
  endforeach()
endfunction()
