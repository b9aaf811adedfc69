# Installation and packages.
#
# On Linux, `cmake --install` follows the usual layout: the program in bin/,
# the duct table and the example system in share/stormsewer/, the README, the
# description of the input files and the drawing the README shows (docs/
# beside the README, so that its links hold), the changelog and the copyright
# file in share/doc/stormsewer/ and the manual page, compressed, in
# share/man/man1/; `cpack -G DEB` makes the .deb from the same rules. The
# Windows program is handed out as a folder: stormsewer.exe with the duct
# table, the example, the README (a Windows section on top), the docs and the
# licence beside it, every text with CR LF line ends, which `cpack` packs into
# a .zip.
include(GNUInstallDirs)

# Who answers for the package: the maintainer of the .deb, the contact of its
# copyright file and the signature of its changelog. The README names it too.
set(STORMSEWER_CONTACT "The stormsewer developers <developers@stormsewer.org>" CACHE STRING
  "Name and address of the maintainers of the packages")
# The Debian revision of the package of this version.
set(stormsewer_debian_release 1)

set(stormsewer_package_dir ${PROJECT_BINARY_DIR}/package)
set(stormsewer_shipped_docs docs/input_formats.md docs/benchmark.md
  docs/swmm_check_of_the_example.md)
# The pictures the README shows, shipped as they are (no line ends to mend).
set(stormsewer_shipped_pictures docs/profile_of_the_example.svg
  docs/profile_of_the_example_with_levels.svg)
list(TRANSFORM stormsewer_shipped_pictures PREPEND ${PROJECT_SOURCE_DIR}/)

# Files read here to write others: a change to one configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/packaging/windows/readme_section.md)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE stormsewer_license)

if(WIN32)
  set(stormsewer_program_dir .)
  set(stormsewer_data_dir .)
  set(stormsewer_doc_dir .)
else()
  set(stormsewer_program_dir ${CMAKE_INSTALL_BINDIR})
  set(stormsewer_data_dir ${CMAKE_INSTALL_DATADIR}/stormsewer)
  set(stormsewer_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/stormsewer)
endif()

install(TARGETS stormsewer RUNTIME DESTINATION ${stormsewer_program_dir})
install(FILES
  ${PROJECT_SOURCE_DIR}/data/circular_duct.dat
  ${PROJECT_SOURCE_DIR}/data/ground_levels.csv
  ${PROJECT_SOURCE_DIR}/data/input_system.dat
  DESTINATION ${stormsewer_data_dir})

if(WIN32)
  # A text as Windows editors expect it: CR LF line ends.
  function(stormsewer_windows_text text output)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
  endfunction()

  # The Windows section is the first: it goes right after the introduction,
  # before the README's first section.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/readme_section.md windows_section)
  string(FIND "${readme}" "\n## " introduction_end)
  if(introduction_end EQUAL -1)
    message(FATAL_ERROR "README.md has no section (\"## ...\") to put the Windows one before")
  endif()
  math(EXPR introduction_end "${introduction_end} + 1")
  string(SUBSTRING "${readme}" 0 ${introduction_end} readme_introduction)
  string(SUBSTRING "${readme}" ${introduction_end} -1 readme_sections)
  stormsewer_windows_text("${readme_introduction}${windows_section}${readme_sections}"
    ${stormsewer_package_dir}/README.md)
  stormsewer_windows_text("${stormsewer_license}" ${stormsewer_package_dir}/LICENSE.txt)
  foreach(doc IN LISTS stormsewer_shipped_docs)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${doc})
    file(READ ${PROJECT_SOURCE_DIR}/${doc} text)
    stormsewer_windows_text("${text}" ${stormsewer_package_dir}/${doc})
  endforeach()

  install(FILES ${stormsewer_package_dir}/README.md ${stormsewer_package_dir}/LICENSE.txt
    DESTINATION .)
  list(TRANSFORM stormsewer_shipped_docs PREPEND ${stormsewer_package_dir}/
    OUTPUT_VARIABLE windows_docs)
  install(FILES ${windows_docs} ${stormsewer_shipped_pictures} DESTINATION docs)
else()
  # The copyright file in the machine-readable format, its licence text taken
  # from LICENSE: "Expat" is the name that format gives the MIT licence.
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${stormsewer_license}")
  if(NOT copyright_line)
    message(FATAL_ERROR "LICENSE holds no line \"Copyright (c) <year> <holders>\"")
  endif()
  set(stormsewer_copyright "${CMAKE_MATCH_1}")
  string(FIND "${stormsewer_license}" "Permission is hereby granted" grant_start)
  string(SUBSTRING "${stormsewer_license}" ${grant_start} -1 license_text)
  string(STRIP "${license_text}" license_text)
  string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
  string(REPLACE "\n" "\n " license_text "${license_text}")
  set(stormsewer_license_text " ${license_text}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
    ${stormsewer_package_dir}/copyright @ONLY)

  # The changelog's latest entry is the package being built.
  set(debian_version ${PROJECT_VERSION}-${stormsewer_debian_release})
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_head LIMIT_COUNT 1)
  if(NOT changelog_head MATCHES "^stormsewer \\(${debian_version}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog does not begin with an entry for "
      "${debian_version}: add one for this version")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    ${stormsewer_package_dir}/changelog.Debian @ONLY)

  # Compressed as Debian wants them: at the highest level, with no name or
  # time stamp inside, so the same sources give the same bytes.
  find_program(STORMSEWER_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${stormsewer_package_dir}/stormsewer.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/stormsewer.1
            ${stormsewer_package_dir}/stormsewer.1
    COMMAND ${STORMSEWER_GZIP} -9nf ${stormsewer_package_dir}/stormsewer.1
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/stormsewer.1
    VERBATIM)
  add_custom_command(OUTPUT ${stormsewer_package_dir}/changelog.Debian.gz
    COMMAND ${STORMSEWER_GZIP} -9nkf ${stormsewer_package_dir}/changelog.Debian
    DEPENDS ${stormsewer_package_dir}/changelog.Debian
    VERBATIM)
  add_custom_target(stormsewer_package_files ALL DEPENDS
    ${stormsewer_package_dir}/stormsewer.1.gz ${stormsewer_package_dir}/changelog.Debian.gz)

  install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${stormsewer_package_dir}/copyright
    ${stormsewer_package_dir}/changelog.Debian.gz
    DESTINATION ${stormsewer_doc_dir})
  list(TRANSFORM stormsewer_shipped_docs PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE docs)
  install(FILES ${docs} ${stormsewer_shipped_pictures} DESTINATION ${stormsewer_doc_dir}/docs)
  install(FILES ${stormsewer_package_dir}/stormsewer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME stormsewer)
endif()

set(CPACK_PACKAGE_NAME stormsewer)
set(CPACK_PACKAGE_VENDOR "stormsewer developers")
set(CPACK_PACKAGE_CONTACT "${STORMSEWER_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Storm sewer design by the linear reservoir model")
# Wrapped as the package's long description is shown.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "An interactive console program for the hydraulic design of a storm sewer"
  "system by the linear reservoir (storage) model. It reads the system from"
  "input_system.dat and the geometry of a partly filled circular duct from"
  "circular_duct.dat, designs the lines one after another at a fixed speed,"
  "shear stress or slope, and writes a report of every step with a final"
  "summary.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME stormsewer-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${stormsewer_debian_release})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  find_program(STORMSEWER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(STORMSEWER_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

include(CPack)
