# cmake --install: the library, the public headers, the reference shaders,
# a CMake package (find_package(VoEng) -> VoEng::VoEng) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VOENG_INSTALL_INCDIR ${CMAKE_INSTALL_INCLUDEDIR}/VoEng)
set(VOENG_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/VoEng)
set(VOENG_INSTALL_SHADERDIR ${CMAKE_INSTALL_DATADIR}/VoEng/VoShader)

install(TARGETS VoEng EXPORT VoEngTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES inc/ctl.h inc/Vo3d.h inc/VoRenderAdp.h inc/VoEngJNI.h DESTINATION ${VOENG_INSTALL_INCDIR})
install(FILES inc/core/VoRenderAdpStd.h inc/core/VoRenderEng.h DESTINATION ${VOENG_INSTALL_INCDIR}/core)
install(FILES res/VoShader/VoShaderVert.vsh res/VoShader/VoShaderFrag.vsh DESTINATION ${VOENG_INSTALL_SHADERDIR})

install(EXPORT VoEngTargets NAMESPACE VoEng:: DESTINATION ${VOENG_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/VoEngConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfig.cmake
  INSTALL_DESTINATION ${VOENG_INSTALL_CMAKEDIR}
  PATH_VARS VOENG_INSTALL_SHADERDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VoEngConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfigVersion.cmake
  DESTINATION ${VOENG_INSTALL_CMAKEDIR})

# The .pc file finds its prefix relative to itself, so the install stays relocatable.
file(RELATIVE_PATH VOENG_PC_REL /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(cmake/VoEng.pc.in ${CMAKE_CURRENT_BINARY_DIR}/VoEng.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VoEng.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
