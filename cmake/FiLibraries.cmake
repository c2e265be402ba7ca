# How the two libraries are made. Each is compiled once, into position-
# independent objects whose symbols are hidden unless a public header marks
# them FI_API; the same objects then make the shared library (libNAME.so.0
# -> libNAME.so.0.1.0) and the archive (libNAME.a).
#
# Targets for NAME (fi or fi_host):
#   NAME_objects   the objects, for in-tree programs that test the internals
#   NAME_shared    libNAME.so, when BUILD_SHARED_LIBS is on
#   NAME_static    libNAME.a, when FI_BUILD_STATIC is on or shared libraries are off

# What a C++ library's archive needs from the toolchain when a program in
# another language does the linking: the C++ compiler's implicit libraries
# that the C compiler does not add (libstdc++ and libm with GCC).
set(FI_CXX_RUNTIME ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
if(CMAKE_C_IMPLICIT_LINK_LIBRARIES)
  list(REMOVE_ITEM FI_CXX_RUNTIME ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
endif()
list(REMOVE_DUPLICATES FI_CXX_RUNTIME)

# The linker keeps exactly the public names in the shared libraries' dynamic
# symbol tables; hidden visibility already keeps the library's own functions
# out, and the script also keeps out the C++ templates that the standard
# headers mark visible.
include(CheckLinkerFlag)
set(FI_EXPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/fi.exports)
check_linker_flag(CXX "-Wl,--version-script=${FI_EXPORTS_SCRIPT}" FI_HAVE_VERSION_SCRIPT)

function(fi_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXPORT_STEM" "SOURCES;PRIVATE_INCLUDES")
  set(public_includes
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${name}_objects
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> PRIVATE ${ARG_PRIVATE_INCLUDES})
  target_link_libraries(${name}_objects PUBLIC Threads::Threads)
  set_target_properties(${name}_objects PROPERTIES
    POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  if(BUILD_SHARED_LIBS)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${name}_shared INTERFACE ${public_includes})
    target_link_libraries(${name}_shared PRIVATE Threads::Threads)
    set_target_properties(${name}_shared PROPERTIES
      OUTPUT_NAME ${name} EXPORT_NAME ${ARG_EXPORT_STEM}_shared
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    if(FI_HAVE_VERSION_SCRIPT)
      target_link_options(${name}_shared PRIVATE "-Wl,--version-script=${FI_EXPORTS_SCRIPT}")
      set_property(TARGET ${name}_shared APPEND PROPERTY LINK_DEPENDS ${FI_EXPORTS_SCRIPT})
    endif()
  endif()

  if(FI_BUILD_STATIC OR NOT BUILD_SHARED_LIBS)
    add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${name}_static INTERFACE ${public_includes})
    target_link_libraries(${name}_static INTERFACE Threads::Threads
      "$<$<NOT:$<LINK_LANGUAGE:CXX>>:${FI_CXX_RUNTIME}>")
    set_target_properties(${name}_static PROPERTIES OUTPUT_NAME ${name} EXPORT_NAME ${ARG_EXPORT_STEM}_static)
  endif()
endfunction()
