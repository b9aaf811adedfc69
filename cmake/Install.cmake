# Installation and packages.
#
# On Linux, `cmake --install` follows the usual layout: the program in bin/,
# the duct table and the example system in share/stormsewer/, the README in
# share/doc/stormsewer/ and the manual page in share/man/man1/; `cpack -G DEB`
# makes the .deb from the same rules. The Windows program is handed out as a
# folder: stormsewer.exe with the duct table, the example and the README beside
# it, which `cpack` packs into a .zip.
include(GNUInstallDirs)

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
  ${PROJECT_SOURCE_DIR}/data/input_system.dat
  DESTINATION ${stormsewer_data_dir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${stormsewer_doc_dir})
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/stormsewer.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME stormsewer)
set(CPACK_PACKAGE_VENDOR "stormsewer developers")
set(CPACK_PACKAGE_CONTACT "stormsewer maintainers <maintainers@example.org>")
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
