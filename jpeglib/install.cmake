# Installation of ZIVOJPEG for other programs: the shared library, its public header, a
# pkg-config file and a CMake package configuration (ZivoJpeg::zivojpeg).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set_target_properties(zivojpeg PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS zivojpeg EXPORT ZivoJpegTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/zivojpeg.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(ZIVOJPEG_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZivoJpeg)
install(EXPORT ZivoJpegTargets NAMESPACE ZivoJpeg:: DESTINATION ${ZIVOJPEG_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/ZivoJpegConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZivoJpegConfig.cmake INSTALL_DESTINATION ${ZIVOJPEG_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZivoJpegConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZivoJpegConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZivoJpegConfigVersion.cmake DESTINATION ${ZIVOJPEG_CMAKE_DIR})

# The pkg-config file finds its prefix from its own place, so an installed tree can be moved.
file(RELATIVE_PATH ZIVOJPEG_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/zivojpeg.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zivojpeg.pc
  @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zivojpeg.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
