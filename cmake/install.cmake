include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS vornsdk EXPORT vornsdk INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/vornsdk TYPE INCLUDE)
install(DIRECTORY docs/ TYPE DOC)
# The examples as a host's own project: `cc minimal.c $(pkg-config --cflags --libs vornsdk)`, or CMake in that folder.
install(FILES examples/minimal.c examples/host.c examples/CMakeLists.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Both kinds of package find the library from their own place, so an installed tree may be moved.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vornsdk)
install(EXPORT vornsdk NAMESPACE vornsdk:: FILE vornsdk-config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(vornsdk-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornsdk-config-version.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH includedir_from_pkgconfig ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/vornsdk.pc.in vornsdk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornsdk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
