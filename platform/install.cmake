# Installation of the platform kernel library and the headers that callers of ZIVOJPEG need
# (basic types and the memory handles of the DIBs the library returns). The export set is
# completed and installed by jpeglib/install.cmake.
include(GNUInstallDirs)
install(TARGETS zivo_kernel EXPORT ZivoJpegTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/types.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/kernel.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform)
