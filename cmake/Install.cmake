# What `cmake --install` (make install PREFIX=..., make deb) puts in place:
#   bin/tessera                              the runner
#   lib/libtessera.so*                       the core, with its headers in include/tessera
#   lib/cmake/Tessera/                       find_package(Tessera) -> Tessera::core
#   lib/pkgconfig/tessera.pc                 pkg-config --cflags --libs tessera
#   share/tessera/                           the bridge script, the page typings and the
#                                            template of tessera new
#   share/man/man1/tessera.1, share/bash-completion/completions/tessera
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS tessera RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessera_core EXPORT TesseraTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessera)
foreach(floor util platform view widget bridge browser plugins)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${floor}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessera FILES_MATCHING PATTERN "*.h")
endforeach()

set(TESSERA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessera)
install(EXPORT TesseraTargets NAMESPACE Tessera:: DESTINATION ${TESSERA_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/install/TesseraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/TesseraConfig.cmake INSTALL_DESTINATION ${TESSERA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TesseraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/TesseraConfig.cmake ${CMAKE_BINARY_DIR}/TesseraConfigVersion.cmake
        DESTINATION ${TESSERA_CMAKE_DIR})

# The prefix is found from where the file lies, so an installation may be moved.
file(RELATIVE_PATH TESSERA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
if(TESSERA_DEV_LOGS)
  set(TESSERA_DEV_LOGS_VALUE 1)
else()
  set(TESSERA_DEV_LOGS_VALUE 0)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/install/tessera.pc.in ${CMAKE_BINARY_DIR}/tessera.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tessera.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${TESSERA_BRIDGE_SCRIPT} DESTINATION ${CMAKE_INSTALL_DATADIR}/tessera)
install(FILES ${TESSERA_PAGE_TYPES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tessera/types)
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/template DESTINATION ${CMAKE_INSTALL_DATADIR}/tessera)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tessera.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/tessera.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tessera)

# make deb: the runner's Debian package; its library dependencies come from
# dpkg-shlibdeps, the rest are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessera)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessera developers <tessera@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runner and packager of hybrid phone and tablet applications")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Runs hybrid applications (web pages with 25 native plug-in objects) on\n Linux with GTK 4, libadwaita and WebKitGTK; packs, packages and embeds them.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
