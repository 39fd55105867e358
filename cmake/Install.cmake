# What `cmake --install` lays down: the libraries, the servers, the public
# headers under include/ZeQxBaseLib/, a CMake package and a pkg-config file.
# Headers named *_p.h are private to their folder and stay in the tree.
include(CMakePackageConfigHelpers)

install(TARGETS ZeQxPlatform ZeQxBaseLib EXPORT ZeQxBaseLibTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(FILES ZeQxBaseLib.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZeQxBaseLib)
foreach(dir platform foundation datatree reports database)
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZeQxBaseLib/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
endforeach()

install(EXPORT ZeQxBaseLibTargets NAMESPACE ZeQxBaseLib::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZeQxBaseLib)
configure_package_config_file(cmake/ZeQxBaseLibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLibConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZeQxBaseLib)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLibConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLibConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLibConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ZeQxBaseLib)

# The .pc file finds its prefix from its own folder, so that an install
# with `cmake --install ... --prefix DIR`, or one moved elsewhere, names
# where it is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZEQX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH zeqx_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" zeqx_pc_up "${zeqx_pc_up}")
  set(ZEQX_PC_PREFIX "\${pcfiledir}/${zeqx_pc_up}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZEQX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZEQX_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZEQX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ZEQX_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
configure_file(cmake/ZeQxBaseLib.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLib.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZeQxBaseLib.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
