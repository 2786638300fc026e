# The two packages of the program, each made by cpack in its build folder: on Windows
# era-probe-<version>-win32.zip, elsewhere the Debian package era-probe_<version>_<arch>.deb. Both
# are the same bytes from every build of the same source.

# The release's date: the changelog's, or SOURCE_DATE_EPOCH where that is set. The manual page
# shows it, and every file in a package carries it.
include(${PROJECT_SOURCE_DIR}/cmake/release-date.cmake)
release_date(${PROJECT_SOURCE_DIR}/packaging/changelog.in release_epoch ERA_PROBE_RELEASE_DATE)
# A Debian package made without dpkg-dev would have no Depends and none of Debian's hardening,
# and one built with CMake's own flags none of the hardening either: cpack refuses them
# (cpack-options.cmake.in).
set(debian_flags_missing OFF)
if(ERA_PROBE_DEBIAN_FLAGS AND NOT DPKG_BUILDFLAGS)
  set(debian_flags_missing ON)
endif()
set(debian_flags_off OFF)
if(NOT ERA_PROBE_DEBIAN_FLAGS)
  set(debian_flags_off ON)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-options.cmake.in cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-options.cmake)

if(WIN32)
  # As people on Windows take a program: one folder with it, its README and its copyright.
  install(TARGETS era-probe RUNTIME DESTINATION .)
  # Text files as Windows users open them: .txt, with CR LF line ends.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE copyright.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
  include(CPack)
  return()
endif()

install(TARGETS era-probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian keeps no .comment section (the compiler's name) in what it ships.
if(NOT ERA_PROBE_SANITIZE)
  add_custom_command(TARGET era-probe POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:era-probe> VERBATIM)
endif()
set(ERA_PROBE_MAINTAINER "The era-probe developers <era-probe@example.org>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")
# The manual page and the changelog compressed as Debian wants them (gzip -9n: no name, no time
# stamp), at configure time, so that every build can install them.
foreach(page IN ITEMS era-probe.1 changelog)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.in ${page} @ONLY)
  execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${page}.gz WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/era-probe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${ERA_PROBE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the era a date formatter names for a date before every era")
# CPack starts each line with a space and writes an empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "era-probe asks the platform's date formatter, GetDateFormatA, for the era
name and two-digit year of 1 January 1100 in the user's default locale under
its alternative calendar, and prints what came back: the last-error code, the
return value and the text. It shows how a platform treats a request for the
era of a date that lies before every era of an era calendar.

This build answers through a stand-in that keeps the formatter's contract and
answers from the host's own locale data: the user's setting for dates (LC_ALL,
else LC_TIME, else LANG) and the era calendar of that locale.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
