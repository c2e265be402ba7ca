# Install: headers, the libraries, fid and its man page, a CMake package
# (fiConfig.cmake) and two pkg-config files (fi.pc, fi-host.pc), in three
# components as a distribution splits them: runtime (lib*.so.0), development
# (headers, archives, lib*.so links, package files) and fid.
install(FILES include/fi/fi.h include/fi/fi_host.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fi
  COMPONENT development)

set(FI_INSTALLED_TARGETS fi fi_host)
foreach(variant ${FI_VARIANTS})
  list(APPEND FI_INSTALLED_TARGETS fi_${variant} fi_host_${variant} fi_hosted_${variant})
endforeach()
install(TARGETS ${FI_INSTALLED_TARGETS} EXPORT fiTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(TARGETS fid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT fid)
install(FILES docs/fid.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT fid)

include(CMakePackageConfigHelpers)
set(FI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/fi)
install(EXPORT fiTargets NAMESPACE fi:: DESTINATION ${FI_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/fiConfig.cmake.in ${PROJECT_BINARY_DIR}/fiConfig.cmake
  INSTALL_DESTINATION ${FI_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fiConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/fiConfig.cmake ${PROJECT_BINARY_DIR}/fiConfigVersion.cmake
  DESTINATION ${FI_CMAKE_DIR} COMPONENT development)

# The .pc files find their prefix from where they are installed, so that they
# stay right under `cmake --install --prefix` to any folder.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(FI_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH FI_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" FI_PC_TO_PREFIX "${FI_PC_TO_PREFIX}")
  set(FI_PC_PREFIX "\${pcfiledir}/${FI_PC_TO_PREFIX}")
endif()
# What a static link adds: the C++ runtime and POSIX threads (the option
# store and the caches are shared between threads).
set(FI_PC_LIBS_PRIVATE)
foreach(lib ${FI_CXX_RUNTIME})
  string(APPEND FI_PC_LIBS_PRIVATE " -l${lib}")
endforeach()
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND FI_PC_LIBS_PRIVATE " ${CMAKE_THREAD_LIBS_INIT}")
elseif(CMAKE_USE_PTHREADS_INIT)
  string(APPEND FI_PC_LIBS_PRIVATE " -pthread")  # in libc here, but the flag is the portable spelling
endif()
string(STRIP "${FI_PC_LIBS_PRIVATE}" FI_PC_LIBS_PRIVATE)
foreach(pc fi fi-host)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
endforeach()
