# Shared CMake helpers of the Zivo JPEG system.

# zivo_glob_sources(VAR dir...): the C++ sources of the named folders. Each folder's files are
# picked up by globbing so that adding a file to a component does not touch a shared list.
function(zivo_glob_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# zivo_add_subdirectories(): add every direct subfolder of the current folder that has a
# CMakeLists.txt, in name order.
function(zivo_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

include(ZivoResources)
